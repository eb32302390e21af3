// Money and the jackpot file.
#include "game/jackpot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "game/quorva.h"
#include "platform/platform.h"

namespace quorva {

namespace {

constexpr const char* kModule = "jackpot";
constexpr const char* kMoneyModule = "quorva";

// The file's bytes that the game reads and writes: the eight of the jackpot
// and, for the locks, everything after them up to the run lock's byte.
constexpr off_t kDataBytes = 8;
// MendOneGamePerFolder: a game holds a write lock on this one byte, far past
// any data, for its whole run, so a second game in the same folder stops at
// start-up while no reader of the eight bytes ever meets the lock.
constexpr off_t kRunLockAt = off_t{1} << 40;
// MendLockWaits: a lock held by another program is waited for this long.
constexpr auto kLockPatience = std::chrono::seconds(2);
constexpr auto kLockPoll = std::chrono::milliseconds(10);

// Failures of our own making, beside the system's error numbers.
constexpr int kNotOrdinary = -1;  // not an ordinary file
constexpr int kNoRoom = -2;       // a write that no longer gets anything written
constexpr int kLocked = -3;       // another program holds the lock

// The error report's name for a failure.
const char* ErrorName(int error) {
  switch (error) {
    case kLocked:
      return "Permission denied";
    case kNotOrdinary:
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case ENXIO:
      return "Path/File access error";
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return "Path not found";
    case EMFILE:
    case ENFILE:
      return "Too many files";
    // MendDeviceErrorName: only a full device or quota (the file size limit
    // of the process is one) is "Disk full"; EIO and the rest are device
    // errors.
    case kNoRoom:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "Disk full";
    default:
      return "Device I/O error";
  }
}

// The descriptor that holds the run lock from the load to the end.
int runFd = -1;

void ReleaseRun() {
  if (runFd != -1) close(runFd);
  runFd = -1;
}

// MendOrdinaryFilesOnly: opened without blocking, and anything but an
// ordinary file (a named pipe, a device) is refused, so the game never waits
// on a file's other end. Returns 0 or the failure.
int Open(int flags, int& fd) {
  fd = open(kJackpotFile, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd == -1) return errno;
  struct stat st {};
  int error = fstat(fd, &st) == -1 ? errno : S_ISREG(st.st_mode) ? 0 : kNotOrdinary;
  if (error != 0) {
    close(fd);
    fd = -1;
  }
  return error;
}

// Locks bytes [start, start + length) for this open file. The lock belongs to
// the open file, so closing another descriptor of the file (a load's, a
// save's) never drops it. Another program's lock is waited for, briefly.
int Lock(int fd, short type, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  for (;;) {
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return 0;
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EACCES && error != EAGAIN) return error;
    if (std::chrono::steady_clock::now() >= deadline) return kLocked;
    std::this_thread::sleep_for(kLockPoll);
  }
}

// Reads up to n bytes at offset 0; got tells how many the file had.
int ReadStart(int fd, unsigned char* into, std::size_t n, std::size_t& got) {
  got = 0;
  while (got < n) {
    const ssize_t r = pread(fd, into + got, n - got, static_cast<off_t>(got));
    if (r == 0) break;  // a short file reads as far as it goes
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    got += static_cast<std::size_t>(r);
  }
  return 0;
}

// Writes n bytes at offset 0. A short write goes on with the rest; a write
// that gets nothing written is a full disk.
int WriteStart(int fd, const unsigned char* bytes, std::size_t n) {
  std::size_t put = 0;
  while (put < n) {
    const ssize_t w = pwrite(fd, bytes + put, n - put, static_cast<off_t>(put));
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return errno;
    if (w == 0) return kNoRoom;
    put += static_cast<std::size_t>(w);
  }
  return 0;
}

int Flush(int fd) {
  for (;;) {
    if (fsync(fd) == 0) return 0;
    if (errno == EINTR) continue;
    // A file system that cannot flush a file keeps it as well as it can.
    return errno == EINVAL ? 0 : errno;
  }
}

// Money as the file's eight bytes, little-endian two's complement.
// Emulate this. QuirkJackpotFileFormat: eight bytes at offset 0, no header;
// any value loads.
void Encode(Money amount, unsigned char (&bytes)[8]) {
  const auto value = static_cast<std::uint64_t>(amount.units);
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

Money Decode(const unsigned char (&bytes)[8]) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  return Money{static_cast<std::int64_t>(value)};
}

}  // namespace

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
  if (whole < 0) return "-" + Digits(0 - static_cast<std::uint64_t>(whole));
  return " " + Digits(static_cast<std::uint64_t>(whole));
}

void LoadJackpot() {
  ReleaseRun();
  // Created empty when missing. Opened for reading and writing, so that the
  // descriptor can hold the run lock; a file the game may only read loads
  // all the same (and its first save fails).
  int fd = -1;
  int error = Open(O_RDWR | O_CREAT, fd);
  const bool writable = error == 0;
  if (error == EACCES || error == EPERM || error == EROFS) {
    const int readOnly = Open(O_RDONLY, fd);
    if (readOnly != ENOENT) error = readOnly;
  }
  if (error == 0 && writable) error = Lock(fd, F_WRLCK, kRunLockAt, 1);
  // Others may read the file meanwhile, not write it.
  unsigned char bytes[8] = {};
  std::size_t got = 0;
  if (error == 0) error = Lock(fd, F_RDLCK, 0, kRunLockAt);
  if (error == 0) error = ReadStart(fd, bytes, sizeof bytes, got);
  if (error == 0) error = Lock(fd, F_UNLCK, 0, kRunLockAt);
  if (error == 0 && writable) {
    runFd = fd;
  } else if (fd != -1 && close(fd) == -1 && error == 0) {
    error = errno;
  }
  if (error != 0) platform::Fatal(ErrorName(error), kModule);
  jackpot = Decode(bytes);
}

const char* SaveJackpotQuietly() {
  // Not truncated; nobody else may read or write it meanwhile.
  int fd = -1;
  int error = Open(O_RDWR | O_CREAT, fd);
  if (error == 0) error = Lock(fd, F_WRLCK, 0, kRunLockAt);
  // MendFailedSaveKeepsTheFile: what the file holds now, every byte the save
  // may change and its length, read under the lock, so that a save failing
  // at any step after it puts the file back exactly as it was.
  struct stat before {};
  unsigned char old[8] = {};
  std::size_t oldBytes = 0;
  if (error == 0 && fstat(fd, &before) == -1) error = errno;
  if (error == 0) error = ReadStart(fd, old, sizeof old, oldBytes);
  if (error != 0) {
    if (fd != -1) close(fd);
    return ErrorName(error);
  }

  unsigned char bytes[8];
  Encode(jackpot, bytes);
  error = WriteStart(fd, bytes, sizeof bytes);
  if (error == 0) error = Flush(fd);
  if (error == 0) {
    // A second descriptor keeps the file and its lock if the close fails.
    const int keep = dup(fd);
    if (keep == -1) {
      error = errno;
    } else {
      if (close(fd) == -1) error = errno;
      fd = keep;
    }
  }
  if (error == 0) {
    close(fd);  // the flushed, closed save stands
    platform::FileKept(kJackpotFile);
    return nullptr;
  }
  WriteStart(fd, old, oldBytes);
  if (before.st_size < kDataBytes && ftruncate(fd, before.st_size) == -1) {
    // Nothing more to try: the report follows.
  }
  Flush(fd);
  close(fd);
  return ErrorName(error);
}

void SaveJackpot() {
  if (const char* error = SaveJackpotQuietly()) platform::Fatal(error, kModule);
}

}  // namespace quorva
