// quorva_files_check FOLDER: Windows' file calls (the table every backend of
// quorva.exe uses) held to what the game relies on, in FOLDER, run under
// Wine by files.sh. Prints one line a failed check and ends with status 1
// when any failed.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/windows/files.h"

namespace {

using platform::File;
using platform::FileAccess;
using platform::FileError;
using platform::Folder;
using platform::LockMode;

const platform::Files& files = platform::windows::kWindowsFiles;
int failures = 0;

void Check(bool ok, const std::string& what) {
  if (ok) return;
  std::printf("FAIL: %s\n", what.c_str());
  ++failures;
}

const char* Name(FileError e) { return platform::FileErrorName(e); }

void CheckError(FileError got, FileError want, const std::string& what) {
  Check(got == want, what + ": " + (got == FileError::kNone ? "no error" : Name(got)) + ", not " +
                         (want == FileError::kNone ? "no error" : Name(want)));
}

File Open(const std::string& path, FileAccess access) {
  File f;
  CheckError(files.open(Folder::kSave, path.c_str(), access, f), FileError::kNone, "open " + path);
  return f;
}

void Close(File& f) { CheckError(files.close(f), FileError::kNone, "close"); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quorva_files_check FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::string jackpot = dir + "/jackpot.odf";
  constexpr std::uint64_t kRunLockAt = std::uint64_t{1} << 40;

  // Opening: missing files and folders, creation, folders refused.
  {
    File f;
    CheckError(files.open(Folder::kSave, (dir + "/missing").c_str(), FileAccess::kRead, f),
               FileError::kFileNotFound, "a missing file");
    CheckError(files.open(Folder::kSave, (dir + "/no/such").c_str(), FileAccess::kReadWriteCreate, f),
               FileError::kPathNotFound, "a file in a missing folder");
    CheckError(files.open(Folder::kSave, dir.c_str(), FileAccess::kRead, f), FileError::kNotOrdinary,
               "a folder");
  }

  // Bytes in binary, whatever they are, at offsets; short at the end.
  {
    File f = Open(jackpot, FileAccess::kReadWriteCreate);
    const unsigned char bytes[] = {0x10, 0x1a, 0x0d, 0x0a, 0x00, 0x1a, 0xff, 0x0a};
    std::size_t put = 0, got = 0;
    CheckError(files.write(f, 0, bytes, sizeof bytes, put), FileError::kNone, "write");
    Check(put == sizeof bytes, "write put " + std::to_string(put));
    unsigned char back[16] = {};
    CheckError(files.read(f, 0, back, sizeof back, got), FileError::kNone, "read");
    Check(got == sizeof bytes && std::memcmp(back, bytes, sizeof bytes) == 0,
          "the bytes read back differ (" + std::to_string(got) + " came)");
    CheckError(files.read(f, 6, back, sizeof back, got), FileError::kNone, "read near the end");
    Check(got == 2 && back[0] == 0xff, "a read at offset 6 gave " + std::to_string(got) + " bytes");
    std::uint64_t size = 0;
    CheckError(files.truncate(f, 4), FileError::kNone, "truncate");
    CheckError(files.size(f, size), FileError::kNone, "size");
    Check(size == 4, "truncated to " + std::to_string(size) + " bytes, not 4");
    CheckError(files.flush(f), FileError::kNone, "flush");
    Close(f);
  }

  // Locks: a second open file meets the first one's lock as another program
  // would, also at the run lock's byte 2^40; after about 2 s it is told
  // "Permission denied"; a lock let go, or its file closed, frees the bytes.
  {
    File a = Open(jackpot, FileAccess::kReadWrite);
    File b = Open(jackpot, FileAccess::kReadWrite);
    CheckError(files.lock(a, LockMode::kExclusive, kRunLockAt, 1), FileError::kNone, "the run lock");
    const auto before = std::chrono::steady_clock::now();
    CheckError(files.lock(b, LockMode::kExclusive, kRunLockAt, 1), FileError::kLocked,
               "a second run lock");
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    Check(waited >= 1.5 && waited < 5, "the second run lock waited " + std::to_string(waited) + " s");
    // The data bytes below the run lock are free meanwhile, for readers.
    CheckError(files.lock(b, LockMode::kShared, 0, kRunLockAt), FileError::kNone, "a reader's lock");
    CheckError(files.lock(a, LockMode::kShared, 0, kRunLockAt), FileError::kNone, "a second reader's lock");
    unsigned char byte = 0;
    std::size_t got = 0;
    CheckError(files.read(b, 0, &byte, 1, got), FileError::kNone, "a read under shared locks");
    CheckError(files.lock(a, LockMode::kUnlock, 0, kRunLockAt), FileError::kNone, "unlock");
    // A shared lock made exclusive by its own file, as a writer's is.
    CheckError(files.lock(b, LockMode::kExclusive, 0, kRunLockAt), FileError::kNone,
               "a shared lock made exclusive");
    CheckError(files.lock(a, LockMode::kShared, 0, kRunLockAt), FileError::kLocked,
               "a reader's lock beside a writer's");
    CheckError(files.lock(b, LockMode::kUnlock, 0, kRunLockAt), FileError::kNone, "unlock");
    std::size_t put = 0;
    CheckError(files.write(a, 0, &byte, 1, put), FileError::kNone, "a write once the lock is gone");
    Close(a);
    CheckError(files.lock(b, LockMode::kExclusive, kRunLockAt, 1), FileError::kNone,
               "the run lock after its file closed");
    Close(b);
  }

  // The font search and the font file's stamp.
  {
    const std::string font = dir + "/Zeichen.FON";
    File f = Open(font, FileAccess::kReadWriteCreate);
    Close(f);
    std::string name;
    CheckError(files.firstMatch(dir.c_str(), "*.fon", name), FileError::kNone, "the font search");
    Check(name == "Zeichen.FON", "the font search found '" + name + "'");
    CheckError(files.firstMatch(dir.c_str(), "*.xyz", name), FileError::kFileNotFound, "a search for none");
    platform::FileStamp stamp;
    CheckError(files.stamp(font.c_str(), stamp), FileError::kNone, "stamp");
    Check(!files.changed(stamp), "an unchanged font file counts as changed");
    f = Open(font, FileAccess::kReadWrite);
    const char more[] = "more";
    std::size_t put = 0;
    CheckError(files.write(f, 0, more, 4, put), FileError::kNone, "write the font file");
    Close(f);
    // The folder's news may take a moment to come.
    auto seen = [&] {
      for (int i = 0; i < 100; ++i) {
        if (files.changed(stamp)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return false;
    };
    Check(seen(), "a font file written to does not count as changed");
    CheckError(files.stamp(font.c_str(), stamp), FileError::kNone, "stamp again");
    Check(!files.changed(stamp), "a font file stamped again counts as changed");
    CheckError(files.remove(font.c_str()), FileError::kNone, "remove");
    Check(seen(), "a removed font file does not count as changed");
  }

  // UTF-8 names through the wide calls.
  {
    const std::string name = dir + "/s\xc3\xa9" "ance-\xce\xb4.txt";  // séance-δ.txt
    File f = Open(name, FileAccess::kReadWriteCreate);
    Close(f);
    std::string found;
    CheckError(files.firstMatch(dir.c_str(), "s*.txt", found), FileError::kNone, "a UTF-8 name's search");
    Check(found == "s\xc3\xa9" "ance-\xce\xb4.txt", "the UTF-8 name came back as '" + found + "'");
  }

  if (failures == 0) std::printf("Windows file calls: every check holds\n");
  return failures == 0 ? 0 : 1;
}
