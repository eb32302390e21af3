// The cases of the file tables' contract: what the jackpot file, the font
// search and the font cache rely on, each in a folder of its own.
#include "tests/files_contract/contract.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace files_contract {

using platform::File;
using platform::FileAccess;
using platform::FileError;
using platform::FileIdentity;
using platform::Folder;
using platform::LockMode;

namespace fs = std::filesystem;

namespace {

std::string Named(FileError e) {
  return e == FileError::kNone ? "no failure" : platform::FileErrorName(e);
}

// The run lock's byte, far beyond any data, and the data's bytes below it.
constexpr std::uint64_t kRunLockAt = std::uint64_t{1} << 40;

// Opens a file of the case's folder, as the game does; closed at the end of
// its scope (a close that fails is tried once more, as the game does).
class Opened {
 public:
  Opened(Context& c, const std::string& name, FileAccess access) : c_(c) {
    c.Gives(c.files().open(Folder::kSave, c.Path(name).c_str(), access, file_), FileError::kNone,
            "open " + name);
  }
  ~Opened() { Close(); }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  void Close() {
    if (!file_.IsOpen()) return;
    c_.Gives(c_.files().close(file_), FileError::kNone, "close");
    if (file_.IsOpen()) c_.files().close(file_);
  }
  File file() const { return file_; }

 private:
  Context& c_;
  File file_;
};

// A whole-file write at offset 0 through the table.
void Put(Context& c, const std::string& name, const std::string& bytes) {
  Opened f(c, name, FileAccess::kReadWriteCreate);
  std::size_t put = 0;
  c.Gives(c.files().truncate(f.file(), 0), FileError::kNone, "truncate " + name);
  c.Gives(c.files().write(f.file(), 0, bytes.data(), bytes.size(), put), FileError::kNone, "write " + name);
}

// How long a call took, in seconds.
template <typename Call>
double Timed(Call call) {
  const auto before = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
}

// A lock of another open file is waited for about 2 s, then refused.
void RefusedAfterItsWait(Context& c, FileError got, double waited, const std::string& what) {
  c.Gives(got, FileError::kLocked, what);
  c.Check(waited >= 1.5 && waited < 5, what + " waited " + std::to_string(waited) + " s, not about 2");
}

// An open that is refused with that failure and leaves no file open.
void Refused(Context& c, const std::string& name, FileAccess access, FileError want, const std::string& what,
             int line = __builtin_LINE()) {
  File f;
  c.Gives(c.files().open(Folder::kSave, c.Path(name).c_str(), access, f), want, what, line);
  c.Check(!f.IsOpen(), what + " left a file open", line);
  if (f.IsOpen()) c.files().close(f);
}

void Opening(Context& c) {
  const platform::Files& files = c.files();
  Refused(c, "missing", FileAccess::kRead, FileError::kFileNotFound, "a missing file read");
  Refused(c, "missing", FileAccess::kReadWrite, FileError::kFileNotFound,
          "a missing file opened to write without creating it");
  Refused(c, "no/such", FileAccess::kReadWriteCreate, FileError::kPathNotFound, "a file made in a missing folder");
  {
    Opened made(c, "made", FileAccess::kReadWriteCreate);
    std::uint64_t size = 1;
    c.Gives(files.size(made.file(), size), FileError::kNone, "size");
    c.Check(size == 0, "a file made by opening is not empty");
  }
  // Made once, then opened as it is: its bytes stay.
  Put(c, "kept", "abc");
  Opened again(c, "kept", FileAccess::kReadWriteCreate);
  std::uint64_t size = 0;
  c.Gives(files.size(again.file(), size), FileError::kNone, "size");
  c.Check(size == 3, "opening an existing file to create it cut it to " + std::to_string(size));
}

// Every byte as it is (no text mode), at any offset; a read at the end is
// short, a write past the end leaves zeros between.
void BytesAtOffsets(Context& c) {
  const platform::Files& files = c.files();
  Opened f(c, "jackpot.odf", FileAccess::kReadWriteCreate);
  const unsigned char bytes[] = {0x10, 0x1a, 0x0d, 0x0a, 0x00, 0x1a, 0xff, 0x0a};
  std::size_t put = 0, got = 0;
  c.Gives(files.write(f.file(), 0, bytes, sizeof bytes, put), FileError::kNone, "write");
  c.Check(put == sizeof bytes, "the write put " + std::to_string(put) + " bytes");
  unsigned char back[32] = {};
  c.Gives(files.read(f.file(), 0, back, sizeof back, got), FileError::kNone, "read");
  c.Check(got == sizeof bytes && std::memcmp(back, bytes, sizeof bytes) == 0,
          "the bytes read back differ (" + std::to_string(got) + " came)");
  c.Gives(files.read(f.file(), 6, back, sizeof back, got), FileError::kNone, "a read near the end");
  c.Check(got == 2 && back[0] == 0xff && back[1] == 0x0a,
          "a read of 32 at offset 6 of 8 gave " + std::to_string(got) + " bytes");
  c.Gives(files.read(f.file(), 100, back, sizeof back, got), FileError::kNone, "a read past the end");
  c.Check(got == 0, "a read past the end gave " + std::to_string(got) + " bytes");

  const unsigned char far[] = {'x', 'y'};
  c.Gives(files.write(f.file(), 20, far, sizeof far, put), FileError::kNone, "a write past the end");
  std::uint64_t size = 0;
  c.Gives(files.size(f.file(), size), FileError::kNone, "size");
  c.Check(size == 22, "after a write at 20 the file holds " + std::to_string(size) + " bytes, not 22");
  c.Gives(files.read(f.file(), 6, back, 16, got), FileError::kNone, "a read across the gap");
  c.Check(got == 16 && back[1] == 0x0a && back[2] == 0 && back[13] == 0 && back[14] == 'x',
          "the gap does not read as zeros up to the bytes written past it");

  c.Gives(files.truncate(f.file(), 4), FileError::kNone, "a cut");
  c.Gives(files.size(f.file(), size), FileError::kNone, "size");
  c.Check(size == 4, "cut to " + std::to_string(size) + " bytes, not 4");
  c.Gives(files.truncate(f.file(), 8), FileError::kNone, "an extension");
  c.Gives(files.read(f.file(), 0, back, sizeof back, got), FileError::kNone, "read");
  c.Check(got == 8 && std::memcmp(back, bytes, 4) == 0 && back[4] == 0 && back[7] == 0,
          "a file cut to 4 and extended to 8 does not read as its 4 bytes and zeros");
  c.Gives(files.flush(f.file()), FileError::kNone, "flush");
}

// The game's run lock at byte 2^40: a second open file waits for it about
// 2 s and is refused; the data bytes below it stay free for readers; the
// run lock is free again once its file is closed.
void RunLock(Context& c) {
  const platform::Files& files = c.files();
  Put(c, "jackpot.odf", "12345678");
  Opened a(c, "jackpot.odf", FileAccess::kReadWrite);
  Opened b(c, "jackpot.odf", FileAccess::kReadWrite);
  c.Gives(files.lock(a.file(), LockMode::kExclusive, kRunLockAt, 1), FileError::kNone, "the run lock");
  if (c.machine().opensMeetLocks) {
    FileError got{};
    const double waited = Timed([&] { got = files.lock(b.file(), LockMode::kExclusive, kRunLockAt, 1); });
    RefusedAfterItsWait(c, got, waited, "a second run lock");
  }
  c.Gives(files.lock(b.file(), LockMode::kShared, 0, kRunLockAt), FileError::kNone, "a reader's lock");
  c.Gives(files.lock(a.file(), LockMode::kShared, 0, kRunLockAt), FileError::kNone,
          "a second reader's lock");
  unsigned char byte = 0;
  std::size_t got = 0;
  c.Gives(files.read(b.file(), 0, &byte, 1, got), FileError::kNone, "a read under shared locks");
  c.Check(got == 1 && byte == '1', "a read under shared locks gave another byte");
  a.Close();
  c.Gives(files.lock(b.file(), LockMode::kExclusive, kRunLockAt, 1), FileError::kNone,
          "the run lock once its file is closed");
}

// A lock belongs to its open file: a shared lock is made exclusive by its
// own file; another open file of the same program meets it as another
// program would; unlocking or closing one file never lets go of another's.
void LockOfItsOpenFile(Context& c) {
  const platform::Files& files = c.files();
  Put(c, "jackpot.odf", "12345678");
  Opened a(c, "jackpot.odf", FileAccess::kReadWrite);
  Opened b(c, "jackpot.odf", FileAccess::kReadWrite);
  c.Gives(files.lock(b.file(), LockMode::kShared, 0, kRunLockAt), FileError::kNone, "a reader's lock");
  c.Gives(files.lock(b.file(), LockMode::kExclusive, 0, kRunLockAt), FileError::kNone,
          "the reader's lock made a writer's");
  if (c.machine().opensMeetLocks) {
    FileError got{};
    const double waited = Timed([&] { got = files.lock(a.file(), LockMode::kShared, 0, kRunLockAt); });
    RefusedAfterItsWait(c, got, waited, "a reader's lock beside another open file's writer's");
    // The other file's unlock and its close leave the writer's lock alone.
    c.Gives(files.lock(a.file(), LockMode::kUnlock, 0, kRunLockAt), FileError::kNone,
            "an unlock of bytes this file does not hold");
    a.Close();
    Opened third(c, "jackpot.odf", FileAccess::kReadWrite);
    c.Gives(files.lock(third.file(), LockMode::kExclusive, 0, 8), FileError::kLocked,
            "a lock after another open file closed, beside the writer's");
  }
  c.Gives(files.lock(b.file(), LockMode::kUnlock, 0, kRunLockAt), FileError::kNone, "unlock");
  Opened fourth(c, "jackpot.odf", FileAccess::kReadWrite);
  c.Gives(files.lock(fourth.file(), LockMode::kExclusive, 0, kRunLockAt), FileError::kNone,
          "a writer's lock once the other is let go");
  std::size_t put = 0;
  const unsigned char byte = 'x';
  c.Gives(files.write(fourth.file(), 0, &byte, 1, put), FileError::kNone, "a write under its own lock");
}

// Only ordinary files are opened, at once, whatever else bears the name;
// the font search passes everything else by.
void OrdinaryFilesOnly(Context& c) {
  const platform::Files& files = c.files();
  std::error_code error;
  fs::create_directory(c.Path("folder.fon"), error);
  c.Check(!error, "the folder could not be made");
  struct Other {
    std::string name, what;
    FileError identity;  // what identify gives: a folder has one
  };
  std::vector<Other> others = {{"folder.fon", "a folder", FileError::kNone}};
  if (c.machine().makePipe) {
    c.Check(c.machine().makePipe(c.Path("pipe.fon")), "the named pipe could not be made");
    others.push_back({"pipe.fon", "a named pipe", FileError::kNotOrdinary});
  }
  for (const Other& other : others) {
    for (const FileAccess access : {FileAccess::kRead, FileAccess::kReadWrite, FileAccess::kReadWriteCreate}) {
      const double took =
          Timed([&] { Refused(c, other.name, access, FileError::kNotOrdinary, other.what + " opened"); });
      c.Check(took < 1, other.what + " took " + std::to_string(took) + " s to refuse");
    }
    FileIdentity identity;
    c.Gives(files.identify(c.Path(other.name).c_str(), identity), other.identity, other.what + "'s identity");
  }
  std::string name;
  c.Gives(files.firstMatch(c.folder().c_str(), "*.fon", name), FileError::kFileNotFound,
          "the font search among no ordinary file");
  Put(c, "Game.FON", "fonts");
  c.Gives(files.firstMatch(c.folder().c_str(), "*.fon", name), FileError::kNone, "the font search");
  c.Check(name == "Game.FON", "the font search found '" + name + "', not Game.FON");
}

// A link that leads nowhere is no file: reading it finds nothing, and
// creating through it is refused instead of making its target.
void DanglingLink(Context& c) {
  if (!c.machine().links) return;
  std::error_code error;
  fs::create_symlink(c.Path("nowhere"), c.Path("jackpot.odf"), error);
  c.Check(!error, "the link could not be made");
  const platform::Files& files = c.files();
  Refused(c, "jackpot.odf", FileAccess::kRead, FileError::kFileNotFound, "a read through a dangling link");
  Refused(c, "jackpot.odf", FileAccess::kReadWriteCreate, FileError::kAccessDenied,
          "a file made through a dangling link");
  c.Check(!fs::exists(c.Path("nowhere"), error), "the link's target was made");
  FileIdentity identity;
  c.Gives(files.identify(c.Path("jackpot.odf").c_str(), identity), FileError::kFileNotFound,
          "a dangling link's identity");
}

// Names in UTF-8 are the files' own, made, found, read and removed by them.
void Utf8Names(Context& c) {
  const platform::Files& files = c.files();
  const std::string name = "s\xc3\xa9" "ance-\xce\xb4\xcf\x8c.fon";  // séance-δό.fon
  Put(c, name, "bytes");
  std::string found;
  c.Gives(files.firstMatch(c.folder().c_str(), "S*.FON", found), FileError::kNone, "the search");
  c.Check(found == name, "the UTF-8 name came back as '" + found + "'");
  Opened f(c, found, FileAccess::kRead);
  char back[8] = {};
  std::size_t got = 0;
  c.Gives(files.read(f.file(), 0, back, sizeof back, got), FileError::kNone, "read");
  c.Check(got == 5 && std::memcmp(back, "bytes", 5) == 0, "the file of the UTF-8 name reads otherwise");
  f.Close();
  FileIdentity identity;
  c.Gives(files.identify(c.Path(name).c_str(), identity), FileError::kNone, "its identity");
  c.Gives(files.remove(c.Path(name).c_str()), FileError::kNone, "remove");
  c.Gives(files.firstMatch(c.folder().c_str(), "*.fon", found), FileError::kFileNotFound,
          "the search once it is removed");
}

// The folder held for the run: a second hold waits as a lock does and is
// refused, whatever becomes of the files in it; the hold ends with its file.
void HoldFolder(Context& c) {
  const platform::Files& files = c.files();
  File held;
  c.Gives(files.holdFolder(c.folder().c_str(), held), FileError::kNone, "the hold");
  if (!c.machine().opensMeetLocks) {
    if (held.IsOpen()) c.Gives(files.close(held), FileError::kNone, "the hold's close");
    return;
  }
  c.Check(held.IsOpen(), "the folder is held by no file");
  File missing;
  c.Check(files.holdFolder(c.Path("no-such").c_str(), missing) != FileError::kNone && !missing.IsOpen(),
          "a missing folder was held");
  Put(c, "jackpot.odf", "12345678");
  c.Gives(files.remove(c.Path("jackpot.odf").c_str()), FileError::kNone, "remove");
  File second;
  FileError got{};
  const double waited = Timed([&] { got = files.holdFolder(c.folder().c_str(), second); });
  RefusedAfterItsWait(c, got, waited, "a second hold");
  c.Check(!second.IsOpen(), "the refused hold left a file open");
  c.Gives(files.close(held), FileError::kNone, "the hold's close");
  c.Gives(files.holdFolder(c.folder().c_str(), second), FileError::kNone, "a hold once the first ended");
  if (second.IsOpen()) c.Gives(files.close(second), FileError::kNone, "the second hold's close");
}

// MendReplacedSaveFolderLetsNoSecondGame: a folder held by its whole path,
// renamed away and a new one made in its place (or its rename refused, as
// Windows refuses it), is still held by that path: a second hold waits and
// is refused, the first hold's files go on in the folder it holds. Once the
// hold ends the path is held again, and the hold leaves nothing behind
// beside the folder.
void HeldFolderReplaced(Context& c) {
  const platform::Files& files = c.files();
  if (!c.machine().opensMeetLocks) return;
  std::error_code error;
  const std::string save = c.Path("save");
  fs::create_directory(save, error);
  File held;
  c.Gives(files.holdFolder(save.c_str(), held), FileError::kNone, "the hold");
  fs::rename(save, c.Path("moved"), error);
  const bool renamed = !error;
  if (renamed) fs::create_directory(save, error);
  File second;
  FileError got{};
  const double waited = Timed([&] { got = files.holdFolder(save.c_str(), second); });
  RefusedAfterItsWait(c, got, waited, renamed ? "a second hold of the replaced folder's path" : "a second hold");
  c.Check(!second.IsOpen(), "the refused hold left a file open");
  File file;
  c.Gives(files.open(Folder::kSave, (save + "/jackpot.odf").c_str(), FileAccess::kReadWriteCreate, file),
          FileError::kNone, "the held folder's file");
  if (file.IsOpen()) c.Gives(files.close(file), FileError::kNone, "its close");
  if (renamed) {
    c.Check(fs::exists(c.Path("moved/jackpot.odf"), error), "the file was not made in the folder held");
    c.Check(!fs::exists(save + "/jackpot.odf", error), "the file was made in the folder put in its place");
  }
  c.Gives(files.close(held), FileError::kNone, "the hold's close");
  c.Gives(files.holdFolder(save.c_str(), second), FileError::kNone, "a hold once the first ended");
  if (second.IsOpen()) c.Gives(files.close(second), FileError::kNone, "the second hold's close");
  int names = 0;
  for (fs::directory_iterator it(c.folder(), error), end; !error && it != end; it.increment(error)) ++names;
  c.Check(names == (renamed ? 2 : 1), "the holds left " + std::to_string(names - (renamed ? 2 : 1)) +
                                          " names beside the folder");
}

// A file removed while the game holds it open (the load keeps its open file
// to the end) is made again by the next open that may make it, as a file
// made afresh; or, where the system would only mark it for removal and let
// the game write into it until it vanished with the game's last open file
// (Windows), its removal is refused while the game holds it. Either way the
// save's bytes are in a file of that name once every open file of it is
// closed. The browser's files are the page's alone: nothing removes one the
// game holds.
void RemovedWhileHeld(Context& c) {
  if (!c.machine().opensMeetLocks) return;
  Put(c, "jackpot.odf", "old!old!old!");
  {
    Opened held(c, "jackpot.odf", FileAccess::kReadWrite);
    const FileError removed = c.files().remove(c.Path("jackpot.odf").c_str());
    c.Check(removed == FileError::kNone || removed == FileError::kLocked,
            "the remove of a held file: " + Named(removed));
    Opened save(c, "jackpot.odf", FileAccess::kReadWriteCreate);
    std::uint64_t size = 1;
    c.Gives(c.files().size(save.file(), size), FileError::kNone, "the size");
    c.Check(size == (removed == FileError::kNone ? 0 : 12),
            "the file opened after the remove holds " + std::to_string(size) + " bytes");
    std::size_t put = 0;
    c.Gives(c.files().write(save.file(), 0, "new!new!", 8, put), FileError::kNone, "the save's write");
  }
  File after;
  c.Gives(c.files().open(Folder::kSave, c.Path("jackpot.odf").c_str(), FileAccess::kRead, after), FileError::kNone,
          "the file after every close");
  char bytes[16] = {};
  std::size_t got = 0;
  if (after.IsOpen()) {
    c.Gives(c.files().read(after, 0, bytes, sizeof bytes, got), FileError::kNone, "its read");
    c.files().close(after);
  }
  c.Check(got >= 8 && std::memcmp(bytes, "new!new!", 8) == 0,
          "the file after every close does not begin with the save's 8 bytes (" + std::to_string(got) + " bytes)");
}

// A file's identity stays while the file does and changes with a write, a
// file put in its place (of the same length and time) or its removal: what
// the font cache reads the font file again by. A folder has one of its own.
void Identity(Context& c) {
  const platform::Files& files = c.files();
  Put(c, "game.fon", "fonts");
  FileIdentity folder, again;
  c.Gives(files.identify(c.folder().c_str(), folder), FileError::kNone, "the folder's identity");
  c.Gives(files.identify(c.folder().c_str(), again), FileError::kNone, "the folder's identity again");
  c.Check(again == folder, "the identity of an unchanged folder changed");
  FileIdentity first, now;
  c.Gives(files.identify(c.Path("game.fon").c_str(), first), FileError::kNone, "identity");
  c.Gives(files.identify(c.Path("game.fon").c_str(), now), FileError::kNone, "identity again");
  c.Check(now == first, "the identity of an unchanged file changed");
  c.Check(!(now == folder), "a file has its folder's identity");
  {
    Opened f(c, "game.fon", FileAccess::kRead);  // reading changes nothing
    char byte;
    std::size_t got = 0;
    files.read(f.file(), 0, &byte, 1, got);
  }
  c.Gives(files.identify(c.Path("game.fon").c_str(), now), FileError::kNone, "identity after a read");
  c.Check(now == first, "a read changed the file's identity");

  Put(c, "game.fon", "fonts, more");
  c.Gives(files.identify(c.Path("game.fon").c_str(), now), FileError::kNone, "identity after a write");
  c.Check(!(now == first), "a file written longer kept its identity");

  // Another file of the same length and time of writing put in its place.
  const FileIdentity written = now;
  Put(c, "next.tmp", "FONTS, MORE");
  std::error_code error;
  fs::last_write_time(c.Path("next.tmp"), fs::last_write_time(c.Path("game.fon"), error), error);
  // Removed first: the browser's file system would still find the old file
  // by its name after a rename over it.
  c.Gives(files.remove(c.Path("game.fon").c_str()), FileError::kNone, "remove");
  fs::rename(c.Path("next.tmp"), c.Path("game.fon"), error);
  c.Check(!error, "the file could not be put in the other's place");
  c.Gives(files.identify(c.Path("game.fon").c_str(), now), FileError::kNone, "identity after a replace");
  c.Check(now.size == written.size, "the file put in its place has another length");
  c.Check(!(now == written), "a file put in another's place took its identity");

  c.Gives(files.remove(c.Path("game.fon").c_str()), FileError::kNone, "remove");
  c.Gives(files.identify(c.Path("game.fon").c_str(), now), FileError::kFileNotFound,
          "a removed file's identity");
  c.Gives(files.remove(c.Path("game.fon").c_str()), FileError::kFileNotFound, "a second remove");
}

// The font search: the first ordinary file whose name matches, letters in
// either case; none, or no folder, is told apart.
void FirstMatch(Context& c) {
  const platform::Files& files = c.files();
  std::string name = "untouched";
  c.Gives(files.firstMatch(c.folder().c_str(), "*.fon", name), FileError::kFileNotFound,
          "a search of an empty folder");
  c.Check(name == "untouched", "a search that found nothing gave a name");
  c.Gives(files.firstMatch(c.Path("no-such").c_str(), "*.fon", name), FileError::kPathNotFound,
          "a search of a missing folder");
  Put(c, "notes.fonts", "x");
  Put(c, "Zeichen.FoN", "x");
  c.Gives(files.firstMatch(c.folder().c_str(), "*.fon", name), FileError::kNone, "the font search");
  c.Check(name == "Zeichen.FoN", "the font search found '" + name + "'");
  c.Gives(files.firstMatch(c.folder().c_str(), "z?ICHEN.*", name), FileError::kNone, "a search with '?'");
  c.Check(name == "Zeichen.FoN", "the search with '?' found '" + name + "'");
}

constexpr Case kCases[] = {
    {"Opening", Opening},
    {"BytesAtOffsets", BytesAtOffsets},
    {"RunLockAtTwoToTheFortyWaitedForAndRefused", RunLock},
    {"ALockBelongsToItsOpenFile", LockOfItsOpenFile},
    {"OrdinaryFilesOnly", OrdinaryFilesOnly},
    {"ADanglingLinkIsNoFile", DanglingLink},
    {"Utf8Names", Utf8Names},
    {"HoldFolder", HoldFolder},
    {"MendReplacedSaveFolderLetsNoSecondGame", HeldFolderReplaced},
    {"MendRemovedJackpotNeverLost", RemovedWhileHeld},
    {"AFileIsToldByItsIdentity", Identity},
    {"FirstMatch", FirstMatch},
};

}  // namespace

void Context::Check(bool ok, const std::string& what, int line) {
  if (!ok) failures_.push_back("contract.cpp:" + std::to_string(line) + ": " + what);
}

void Context::Gives(FileError got, FileError want, const std::string& what, int line) {
  Check(got == want, what + ": " + Named(got) + ", not " + Named(want), line);
}

std::span<const Case> Cases() { return kCases; }

}  // namespace files_contract
