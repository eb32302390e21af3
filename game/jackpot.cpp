// Money and the jackpot file.
#include "game/jackpot.h"

#include "game/quorva.h"
#include "platform/platform.h"

namespace quorva {

namespace {

using platform::File;
using platform::FileAccess;
using platform::FileError;
using platform::Folder;
using platform::LockMode;

constexpr const char* kModule = "jackpot";
constexpr const char* kMoneyModule = "quorva";

// The file's bytes that the game reads and writes: the eight of the jackpot
// and, for the locks, everything after them up to the run lock's byte.
constexpr std::uint64_t kDataBytes = 8;
// MendOneGamePerFolder: a game holds a write lock on this one byte, far past
// any data, for its whole run, so a second game in the same folder stops at
// start-up while no reader of the eight bytes ever meets the lock.
constexpr std::uint64_t kRunLockAt = std::uint64_t{1} << 40;

// The file that holds the run lock from the load to the end.
File runFile;

void ReleaseRun() {
  if (runFile.IsOpen() && platform::CloseFile(runFile) != FileError::kNone && runFile.IsOpen())
    platform::CloseFile(runFile);
  runFile = File{};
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

// Emulate this. QuirkMoneyOverflow: a result out of range stops the game.
Money operator+(Money a, Money b) {
  std::int64_t sum;
  if (__builtin_add_overflow(a.units, b.units, &sum)) platform::Fatal("Overflow", kMoneyModule);
  return Money{sum};
}

Money operator-(Money a, Money b) {
  std::int64_t difference;
  if (__builtin_sub_overflow(a.units, b.units, &difference))
    platform::Fatal("Overflow", kMoneyModule);
  return Money{difference};
}

namespace {

std::string Digits(std::uint64_t value) { return std::to_string(value); }

}  // namespace

// Emulate this. QuirkPlainAmounts: no separators, no filling up to two
// decimals.
std::string NumberText(Money amount) {
  const bool negative = amount.units < 0;
  // The magnitude as unsigned, so the smallest amount has one too.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(amount.units)
                                           : static_cast<std::uint64_t>(amount.units);
  const std::uint64_t whole = magnitude / 10000;
  std::uint64_t fraction = magnitude % 10000;
  std::string text(negative ? "-" : " ");
  if (fraction == 0) return text + Digits(whole);
  if (whole != 0) text += Digits(whole);
  std::string digits = Digits(fraction);
  digits.insert(0, 4 - digits.size(), '0');
  while (digits.back() == '0') digits.pop_back();
  return text + "." + digits;
}

std::string NumberText(std::int64_t whole) {
  std::string text = whole < 0 ? "-" : " ";
  const auto magnitude = whole < 0 ? 0 - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
  return text += Digits(magnitude);
}

void LoadJackpot() {
  ReleaseRun();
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
  if (error != FileError::kNone) platform::Fatal(platform::FileErrorName(error), kModule);
  jackpot = DecodeMoney(bytes);
}

const char* SaveJackpotQuietly() {
  // Not truncated; nobody else may read or write it meanwhile.
  File file;
  FileError error = platform::OpenFile(Folder::kSave, kJackpotFile, FileAccess::kReadWriteCreate, file);
  if (error == FileError::kNone) error = platform::LockBytes(file, LockMode::kExclusive, 0, kRunLockAt);
  // MendFailedSaveKeepsTheFile: what the file holds now, every byte the save
  // may change and its length, read under the lock, so that a save failing
  // at any step after it puts the file back exactly as it was.
  std::uint64_t sizeBefore = 0;
  std::uint8_t old[8] = {};
  std::size_t oldBytes = 0;
  if (error == FileError::kNone) error = platform::FileSize(file, sizeBefore);
  if (error == FileError::kNone) error = platform::ReadAt(file, 0, old, sizeof old, oldBytes);
  if (error != FileError::kNone) {
    CloseAnyway(file);
    return platform::FileErrorName(error);
  }

  std::uint8_t bytes[8];
  EncodeMoney(jackpot, bytes);
  std::size_t put = 0;
  error = platform::WriteAt(file, 0, bytes, sizeof bytes, put);
  if (error == FileError::kNone) error = platform::FlushFile(file);
  // A close that fails leaves the file open, and its lock held, for the
  // putting back.
  if (error == FileError::kNone) error = platform::CloseFile(file);
  if (error == FileError::kNone) return nullptr;  // the flushed, closed save stands
  platform::WriteAt(file, 0, old, oldBytes, put);
  if (sizeBefore < kDataBytes) platform::TruncateFile(file, sizeBefore);
  platform::FlushFile(file);
  CloseAnyway(file);
  return platform::FileErrorName(error);
}

void SaveJackpot() {
  if (const char* error = SaveJackpotQuietly()) platform::Fatal(error, kModule);
}

}  // namespace quorva
