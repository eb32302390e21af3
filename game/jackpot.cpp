// Money and the jackpot file.
#include "game/jackpot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "game/quorva.h"
#include "platform/platform.h"

namespace quorva {

namespace {

constexpr const char* kModule = "jackpot";
constexpr const char* kMoneyModule = "quorva";

[[noreturn]] void FileError(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      platform::Fatal("Path/File access error", kModule);
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      platform::Fatal("Path not found", kModule);
    case EMFILE:
    case ENFILE:
      platform::Fatal("Too many files", kModule);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      platform::Fatal("Disk full", kModule);
    default:
      platform::Fatal("Device I/O error", kModule);
  }
}

// Another program holding the file locked is refused at once.
void Lock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // the whole file
  if (fcntl(fd, F_SETLK, &lock) == -1) {
    const int error = errno;
    close(fd);
    if (error == EACCES || error == EAGAIN) platform::Fatal("Permission denied", kModule);
    FileError(error);
  }
}

int Open(int flags) {
  const int fd = open(kJackpotFile, flags | O_CREAT | O_CLOEXEC, 0666);
  if (fd == -1) FileError(errno);
  return fd;
}

}  // namespace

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
  // Created empty when missing; others may read it meanwhile, not write.
  const int fd = Open(O_RDONLY);
  Lock(fd, F_RDLCK);
  unsigned char bytes[8] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = pread(fd, bytes + got, sizeof bytes - got, static_cast<off_t>(got));
    if (n == 0) break;  // a short file reads as far as it goes
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      FileError(error);
    }
    got += static_cast<std::size_t>(n);
  }
  if (close(fd) == -1) FileError(errno);
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  jackpot = Money{static_cast<std::int64_t>(value)};
}

void SaveJackpot() {
  // Not truncated; nobody else may read or write it meanwhile.
  const int fd = Open(O_WRONLY);
  Lock(fd, F_WRLCK);
  struct stat before {};
  const bool sized = fstat(fd, &before) == 0;
  unsigned char bytes[8];
  const auto value = static_cast<std::uint64_t>(jackpot.units);
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  std::size_t put = 0;
  int error = 0;
  while (put < sizeof bytes) {
    const ssize_t n = pwrite(fd, bytes + put, sizeof bytes - put, static_cast<off_t>(put));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    put += static_cast<std::size_t>(n);
  }
  if (error == 0 && fsync(fd) == -1 && errno != EINVAL && errno != EROFS) error = errno;
  if (error != 0) {
    // Leave the file as it was: a short file keeps its old length.
    if (sized && S_ISREG(before.st_mode) && before.st_size < 8 &&
        ftruncate(fd, before.st_size) == 0) {
      fsync(fd);
    }
    close(fd);
    if (put < sizeof bytes || error == ENOSPC || error == EDQUOT)
      platform::Fatal("Disk full", kModule);
    FileError(error);
  }
  if (close(fd) == -1) FileError(errno);
}

}  // namespace quorva
