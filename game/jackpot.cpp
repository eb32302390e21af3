// The jackpot file: its load with the run lock, and its save and restore.
#include "game/jackpot.h"

#include "platform/platform.h"
#include "present/report_names.h"

namespace quorva {

namespace {

using platform::File;
using platform::FileAccess;
using platform::FileError;
using platform::Folder;
using platform::LockMode;

constexpr const char* kModule = kJackpotModule;

// MendOneGamePerFolder: a game holds a write lock on this one byte, far past
// any data, for its whole run, so a second game in the same folder stops at
// start-up while no reader of the eight bytes ever meets the lock.
constexpr std::uint64_t kRunLockAt = std::uint64_t{1} << 40;

// The file that holds the run lock from the load to the end.
File runFile;
// MendOneGamePerFolderWhateverTheName: the hold of the save folder, from the
// load to the end, so that one game runs in a folder however its jackpot
// file is removed or renamed meanwhile (a save then makes a new file of
// that name).
File runFolder;

void ReleaseRun() {
  for (File* held : {&runFile, &runFolder}) {
    if (held->IsOpen() && platform::CloseFile(*held) != FileError::kNone && held->IsOpen())
      platform::CloseFile(*held);
    *held = File{};
  }
}

// Closes a file however the save went: a close that fails is tried once more.
void CloseAnyway(File& file) {
  if (file.IsOpen() && platform::CloseFile(file) != FileError::kNone && file.IsOpen())
    platform::CloseFile(file);
}

}  // namespace

// Emulate this. QuirkJackpotFileFormat: eight bytes at offset 0, no header;
// any value loads.
void EncodeMoney(Money amount, std::uint8_t (&bytes)[8]) {
  const auto value = static_cast<std::uint64_t>(amount.units);
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

Money DecodeMoney(const std::uint8_t (&bytes)[8]) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  return Money{static_cast<std::int64_t>(value)};
}

Money LoadJackpot() {
  ReleaseRun();
  // Another game's hold stops this one; a folder that cannot be held (one
  // the game may not list) still has the run lock of its file.
  if (platform::HoldFolder(Folder::kSave, runFolder) == FileError::kLocked)
    platform::Fatal(platform::FileErrorName(FileError::kLocked), kModule);
  // Created empty when missing. Opened for reading and writing, so that the
  // file can hold the run lock; a file the game may only read loads all the
  // same (and its first save fails).
  File file;
  FileError error = platform::OpenFile(Folder::kSave, kJackpotFile, FileAccess::kReadWriteCreate, file);
  const bool writable = error == FileError::kNone;
  if (error == FileError::kAccessDenied) {
    const FileError readOnly = platform::OpenFile(Folder::kSave, kJackpotFile, FileAccess::kRead, file);
    if (readOnly != FileError::kFileNotFound) error = readOnly;
  }
  if (error == FileError::kNone && writable)
    error = platform::LockBytes(file, LockMode::kExclusive, kRunLockAt, 1);
  // Others may read the file meanwhile, not write it.
  std::uint8_t bytes[8] = {};
  std::size_t got = 0;
  if (error == FileError::kNone) error = platform::LockBytes(file, LockMode::kShared, 0, kRunLockAt);
  if (error == FileError::kNone) error = platform::ReadAt(file, 0, bytes, sizeof bytes, got);
  if (error == FileError::kNone) error = platform::LockBytes(file, LockMode::kUnlock, 0, kRunLockAt);
  if (error == FileError::kNone && writable) {
    runFile = file;
  } else if (file.IsOpen()) {
    const FileError closed = platform::CloseFile(file);
    if (error == FileError::kNone) error = closed;
    CloseAnyway(file);
  }
  if (error != FileError::kNone) {
    ReleaseRun();  // a game that does not start holds nothing
    platform::Fatal(platform::FileErrorName(error), kModule);
  }
  return DecodeMoney(bytes);
}

namespace {

// MendRestoreNeverMixes: the save and its restore as one small machine over
// the file calls. It knows at every step what the file's first eight bytes
// and its length are, from what each write reports as written:
//
//   write the new bytes -> flush -> close: the new jackpot stands
//   any of them failing  -> restore: write the old bytes (where they differ),
//                           truncate to the old length (where it differs),
//                           flush (where anything was written); a restore
//                           step failing starts the restore again, a few
//                           times
//   the old put back     -> the old file, byte for byte, and the first error
//                           (also when the restore's flush keeps failing)
//   the old not put back -> the new bytes written whole if they are not
//                           there already, flushed, and the first error with
//                           the words that the save may have been kept
//
// So whatever fails, the file holds the old bytes and length or the new
// value, never a mix; only where every write keeps failing can a mix stay,
// and that report says so.
enum class Kept { kNew, kOld, kUnsure, kNeither };

struct SaveOutcome {
  Kept kept = Kept::kNew;
  FileError error = FileError::kNone;
};

// What the file holds at the front: its first eight bytes (as far as its
// length goes) and its length.
struct Front {
  std::uint8_t bytes[8] = {};
  std::uint64_t length = 0;

  void Wrote(const std::uint8_t* from, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) bytes[i] = from[i];
    if (n > length) length = n;
  }
  // The other's bytes, as far as its length goes.
  bool HoldsBytesOf(const Front& other) const {
    const std::uint64_t n = other.length < 8 ? other.length : 8;
    for (std::uint64_t i = 0; i < n; ++i)
      if (bytes[i] != other.bytes[i]) return false;
    return true;
  }
  bool Holds(const Front& other) const { return length == other.length && HoldsBytesOf(other); }
};

constexpr int kRestoreTries = 3;

// The new bytes written whole where they are not there already, and flushed:
// what a save that cannot put the old back leaves.
// MendNeitherValueSaysSo: where they cannot be written whole either, the
// file holds neither value, and the report says so; where nothing was ever
// written (touched false), it holds the old one.
SaveOutcome KeepTheNew(File& file, Front& now, const Front& wanted, const std::uint8_t (&fresh)[8],
                       FileError error, bool touched) {
  for (int attempt = 0; attempt < kRestoreTries && !now.Holds(wanted); ++attempt) {
    std::size_t put = 0;
    platform::WriteAt(file, 0, fresh, sizeof fresh, put);
    now.Wrote(fresh, put);
    touched = touched || put != 0;
  }
  platform::FlushFile(file);
  if (now.Holds(wanted)) return {Kept::kUnsure, error};
  return {touched ? Kept::kNeither : Kept::kOld, error};
}

// MendPutBackOnlyWhatWasRead: a restore writes only old bytes that were
// read in full; where the read of them came up short, the old is unknown and
// a failing save keeps the new value whole, with the words that it may have
// been kept.
SaveOutcome RunSave(File& file, const Front& old, bool oldRead, const std::uint8_t (&fresh)[8]) {
  Front now = old;
  Front wanted = old;
  wanted.Wrote(fresh, sizeof fresh);
  std::size_t written = 0;
  FileError error = platform::WriteAt(file, 0, fresh, sizeof fresh, written);
  now.Wrote(fresh, written);
  if (error == FileError::kNone) error = platform::FlushFile(file);
  // A close that fails leaves the file open, and its lock held, for the
  // restore.
  if (error == FileError::kNone) error = platform::CloseFile(file);
  if (error == FileError::kNone) return {Kept::kNew, error};

  bool dirty = written != 0;
  if (!oldRead) return KeepTheNew(file, now, wanted, fresh, error, dirty);
  const std::size_t oldBytes = old.length < 8 ? static_cast<std::size_t>(old.length) : 8;
  for (int attempt = 0; attempt < kRestoreTries; ++attempt) {
    if (!now.HoldsBytesOf(old)) {
      std::size_t put = 0;
      const FileError failed = platform::WriteAt(file, 0, old.bytes, oldBytes, put);
      now.Wrote(old.bytes, put);
      dirty = dirty || put != 0;
      if (failed != FileError::kNone) continue;
    }
    if (now.length != old.length) {
      if (platform::TruncateFile(file, old.length) != FileError::kNone) continue;
      now.length = old.length;
      dirty = true;
    }
    if (dirty && platform::FlushFile(file) != FileError::kNone) continue;
    return {Kept::kOld, error};
  }
  // The old is back, though its flush keeps failing.
  if (now.Holds(old)) return {Kept::kOld, error};
  // The old could not be put back: the new, whole.
  return KeepTheNew(file, now, wanted, fresh, error, dirty);
}

// The report of a save that may have been kept.
std::string unsureReport;

}  // namespace

const char* SaveJackpotQuietly(Money jackpot) {
  // Not truncated; nobody else may read or write it meanwhile.
  File file;
  FileError error = platform::OpenFile(Folder::kSave, kJackpotFile, FileAccess::kReadWriteCreate, file);
  if (error == FileError::kNone) error = platform::LockBytes(file, LockMode::kExclusive, 0, kRunLockAt);
  // MendFailedSaveKeepsTheFile: what the file holds now, every byte the save
  // may change and its length, read under the lock, so that a save failing
  // at any step after it puts the file back exactly as it was.
  Front old;
  std::size_t oldBytes = 0;
  if (error == FileError::kNone) error = platform::FileSize(file, old.length);
  if (error == FileError::kNone) error = platform::ReadAt(file, 0, old.bytes, sizeof old.bytes, oldBytes);
  if (error != FileError::kNone) {
    CloseAnyway(file);
    return platform::FileErrorName(error);
  }

  std::uint8_t bytes[8];
  EncodeMoney(jackpot, bytes);
  // A read that ends before the file does (the system gave fewer bytes than
  // its length holds) leaves the old unknown.
  const bool oldRead = oldBytes == (old.length < 8 ? old.length : 8);
  const SaveOutcome outcome = RunSave(file, old, oldRead, bytes);
  CloseAnyway(file);
  switch (outcome.kept) {
    case Kept::kNew:
      return nullptr;  // the flushed, closed save stands
    case Kept::kOld:
      return platform::FileErrorName(outcome.error);
    case Kept::kUnsure:
    case Kept::kNeither:
      break;
  }
  unsureReport = std::string(platform::FileErrorName(outcome.error)) +
                 (outcome.kept == Kept::kUnsure ? " (the save may have been kept)" : " (the jackpot file is left damaged)");
  return unsureReport.c_str();
}

void SaveJackpot(Money jackpot) {
  if (const char* error = SaveJackpotQuietly(jackpot)) platform::Fatal(error, kModule);
}

}  // namespace quorva
