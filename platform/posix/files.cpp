// The file calls of a POSIX system: open without blocking, reads and writes
// at offsets, byte-range locks waited for briefly, the font search, and a
// watch of the font file's folder (inotify on Linux).
#include "platform/posix/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <set>
#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define QUORVA_INOTIFY 1
#include <pthread.h>
#include <sys/inotify.h>
#endif

namespace platform::posix {

namespace {

// MendLockWaits: a lock held by another program is waited for this long.
constexpr auto kLockPatience = std::chrono::seconds(2);
constexpr auto kLockPoll = std::chrono::milliseconds(10);

// The failure of a system call, as the error report names it.
FileError FromErrno(int error) {
  switch (error) {
    case 0: return FileError::kNone;
    case EACCES:
    case EPERM:
    case EROFS: return FileError::kAccessDenied;
    case EISDIR:
    case ETXTBSY:
    case ENXIO: return FileError::kNotOrdinary;
    case ENOENT: return FileError::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return FileError::kPathNotFound;
    case EMFILE:
    case ENFILE: return FileError::kTooManyFiles;
    // MendDeviceErrorName: only a full device or quota (the file size limit
    // of the process is one) is "Disk full"; EIO and the rest are device
    // errors.
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileError::kDiskFull;
    default: return FileError::kDeviceError;
  }
}

FileError Errno() { return FromErrno(errno); }

int Fd(File file) { return static_cast<int>(file.handle); }

// MendEintrRetried: a call that a signal interrupts is made again, in
// every file call, for as long as a lock is waited for; past that the call
// has failed. Returns the call's own result, with errno as it left it.
template <typename Call>
auto Retried(Call call) {
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
    if (std::chrono::steady_clock::now() >= deadline) {
      errno = EIO;
      return result;
    }
  }
}

// MendOrdinaryFilesOnly: opened without blocking, and anything but an
// ordinary file (a named pipe, a device) is refused, so the game never waits
// on a file's other end.
// MendCreateOnlyInTheFolder: a missing file is made only in its folder, never
// at the end of a link that leads nowhere, which is refused as access.
FileError Open(Folder, const char* path, FileAccess access, File& file) {
  file = File{};
  const int flags = (access == FileAccess::kRead ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC;
  const auto openAs = [path](int how) { return Retried([&] { return open(path, how, 0666); }); };
  int fd = openAs(flags);
  if (fd == -1 && errno == ENOENT && access == FileAccess::kReadWriteCreate) {
    // Made here, as a new file of the folder: a link in its place is never
    // followed to make its target.
    fd = openAs(flags | O_CREAT | O_EXCL);
    // A file that would have been created is missing its folder.
    if (fd == -1 && errno == ENOENT) return FileError::kPathNotFound;
    if (fd == -1 && errno == EEXIST) {
      fd = openAs(flags);  // made by another meanwhile, or a link to nowhere
      if (fd == -1 && errno == ENOENT) return FileError::kAccessDenied;
    }
  }
  if (fd == -1) return Errno();
  struct stat st {};
  const FileError error = Retried([&] { return fstat(fd, &st); }) == -1 ? Errno()
                          : S_ISREG(st.st_mode)                        ? FileError::kNone
                                                                       : FileError::kNotOrdinary;
  if (error != FileError::kNone) {
    close(fd);
    return error;
  }
  file.handle = fd;
  return FileError::kNone;
}

FileError Read(File file, std::uint64_t offset, void* into, std::size_t n, std::size_t& got) {
  got = 0;
  auto* bytes = static_cast<unsigned char*>(into);
  while (got < n) {
    const ssize_t r = Retried(
        [&] { return pread(Fd(file), bytes + got, n - got, static_cast<off_t>(offset + got)); });
    if (r == 0) break;  // a short file reads as far as it goes
    if (r < 0) return Errno();
    got += static_cast<std::size_t>(r);
  }
  return FileError::kNone;
}

FileError Write(File file, std::uint64_t offset, const void* from, std::size_t n,
                std::size_t& put) {
  put = 0;
  const auto* bytes = static_cast<const unsigned char*>(from);
  while (put < n) {
    const ssize_t w = Retried(
        [&] { return pwrite(Fd(file), bytes + put, n - put, static_cast<off_t>(offset + put)); });
    if (w < 0) return Errno();
    if (w == 0) return FileError::kDiskFull;
    put += static_cast<std::size_t>(w);
  }
  return FileError::kNone;
}

FileError Flush(File file) {
  if (Retried([&] { return fsync(Fd(file)); }) == 0) return FileError::kNone;
  // A file system that cannot flush a file keeps it as well as it can.
  return errno == EINVAL ? FileError::kNone : Errno();
}

FileError Size(File file, std::uint64_t& size) {
  struct stat st {};
  if (Retried([&] { return fstat(Fd(file), &st); }) == -1) return Errno();
  size = static_cast<std::uint64_t>(st.st_size);
  return FileError::kNone;
}

FileError Truncate(File file, std::uint64_t size) {
  if (Retried([&] { return ftruncate(Fd(file), static_cast<off_t>(size)); }) == 0) return FileError::kNone;
  return Errno();
}

// Whether a byte-range lock of the file also takes the whole-file lock of
// flock: on the desktop, where other programs (backup and sync tools) lock a
// file that way. Only a lock of the data does: one that begins at byte 0.
template <int kSetLock>
constexpr bool kWholeFileToo = kSetLock == F_OFD_SETLK;

// MendLockWaits: a lock held by another program is waited for, briefly.
// MendFlockLocksCount: on the desktop a lock of the data takes flock's lock of
// the whole file as well, so a program that locks with flock keeps the game
// out as one with byte-range locks does, within the same wait.
// MendEintrRetried: a signal during the wait does not lengthen it.
template <int kSetLock>
FileError Lock(File file, LockMode mode, std::uint64_t start, std::uint64_t length) {
  struct flock lock {};
  lock.l_type = mode == LockMode::kShared ? F_RDLCK : mode == LockMode::kExclusive ? F_WRLCK : F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(start);
  lock.l_len = static_cast<off_t>(length);
  const bool wholeFile = kWholeFileToo<kSetLock> && start == 0;
  const int whole = mode == LockMode::kShared ? LOCK_SH | LOCK_NB : mode == LockMode::kExclusive ? LOCK_EX | LOCK_NB : LOCK_UN;
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  bool ranged = false;
  for (;;) {
    int error = 0;
    if (!ranged) {
      if (fcntl(Fd(file), kSetLock, &lock) == 0) ranged = true;
      else error = errno;
    }
    if (ranged) {
      if (!wholeFile || flock(Fd(file), whole) == 0) return FileError::kNone;
      error = errno;
    }
    const bool busy = error == EACCES || error == EAGAIN || error == EWOULDBLOCK;
    if (!busy && error != EINTR) {
      if (ranged && mode != LockMode::kUnlock) {
        lock.l_type = F_UNLCK;
        fcntl(Fd(file), kSetLock, &lock);
      }
      return FromErrno(error);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      if (ranged && mode != LockMode::kUnlock) {
        lock.l_type = F_UNLCK;
        fcntl(Fd(file), kSetLock, &lock);
      }
      return busy ? FileError::kLocked : FileError::kDeviceError;
    }
    if (busy) std::this_thread::sleep_for(kLockPoll);
  }
}

// Descriptors kept open after a close that failed: their next close is the
// last.
std::set<int>& Retries() {
  static std::set<int> retries;
  return retries;
}

// A close that a signal interrupts has closed all the same (the descriptor
// is gone on this system), so it is no failure and never made again.
int CloseOnce(int fd) { return close(fd) == -1 && errno != EINTR ? -1 : 0; }

FileError Close(File& file) {
  const int fd = Fd(file);
  if (Retries().erase(fd) > 0) {
    file = File{};
    return CloseOnce(fd) == -1 ? Errno() : FileError::kNone;
  }
  // A second descriptor keeps the file and its locks if the close fails.
  const int keep = Retried([&] { return dup(fd); });
  if (keep == -1) {
    const FileError error = Errno();
    Retries().insert(fd);
    return error;
  }
  if (CloseOnce(fd) == -1) {
    const FileError error = Errno();
    file.handle = keep;
    Retries().insert(keep);
    return error;
  }
  CloseOnce(keep);
  file = File{};
  return FileError::kNone;
}

// MendOneGamePerFolderWhateverTheName: the folder itself is held, with
// flock's lock on the folder, so that a second game stays out however the
// jackpot file is removed, renamed or replaced meanwhile.
template <int kSetLock>
FileError HoldFolder(const char* folder, File& held) {
  held = File{};
  if constexpr (!kWholeFileToo<kSetLock>) {
    return FileError::kNone;  // no other program shares this system's folders
  }
  const int fd = Retried([&] { return open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd == -1) return errno == ENOENT ? FileError::kPathNotFound : Errno();
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      held.handle = fd;
      return FileError::kNone;
    }
    const int error = errno;
    const bool busy = error == EWOULDBLOCK || error == EAGAIN;
    if ((!busy && error != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      close(fd);
      return busy ? FileError::kLocked : FromErrno(error == EINTR ? EIO : error);
    }
    if (busy) std::this_thread::sleep_for(kLockPoll);
  }
}

FileError Remove(const char* path) { return unlink(path) == 0 ? FileError::kNone : Errno(); }

FileError FirstMatch(const char* folder, std::string_view pattern, std::string& name) {
  DIR* dir = opendir(folder);
  if (!dir) return errno == ENOENT ? FileError::kPathNotFound : Errno();
  const std::string prefix = std::string(folder) == "." ? "" : std::string(folder) + "/";
  FileError result = FileError::kFileNotFound;
  while (const dirent* entry = readdir(dir)) {
    const std::string found = entry->d_name;
    struct stat st {};
    if (!MatchesPattern(found, pattern) || stat((prefix + found).c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode))
      continue;
    name = found;
    result = FileError::kNone;
    break;
  }
  closedir(dir);
  return result;
}

// --- the stamp and the watch --------------------------------------------------

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Place, size and both times of a file (or folder) into six words.
void Words(const struct stat& st, std::uint64_t* words) {
  words[0] = static_cast<std::uint64_t>(st.st_dev);
  words[1] = static_cast<std::uint64_t>(st.st_ino);
  words[2] = static_cast<std::uint64_t>(st.st_size);
  words[3] = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1'000'000'000ull +
             static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
  words[4] = static_cast<std::uint64_t>(st.st_ctim.tv_sec) * 1'000'000'000ull +
             static_cast<std::uint64_t>(st.st_ctim.tv_nsec);
  words[5] = 1;  // a stamp of something that was there
}

#ifdef QUORVA_INOTIFY
// The folder's own report of its changes, so that a text costs no look at
// the file system while nothing changes: a watch on the folder the file was
// found in, for its entries, its files' contents and times, and itself moved
// or removed. It is taken to be the same folder as long as it reports
// nothing: the game never changes its folder, and a program that does is
// seen to when the folder it left changes or goes.
struct FolderWatch {
  int fd = -1;
  int folder = -1;
  std::string path;     // the folder watched
  bool broken = false;  // the system would not watch: stamp every time

  static constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                           IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE |
                                           IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

  // Empties the queue; true when anything was in it or the watch failed.
  bool Drain() {
    if (fd < 0) return true;
    bool any = false;
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        any = true;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return any;
      Close();
      broken = true;
      return true;
    }
  }
  // Watches the folder from now on; false when it cannot.
  bool Start(const std::string& at) {
    if (broken) return false;
    if (fd < 0) {
      fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (fd < 0) {
        broken = true;
        return false;
      }
    }
    Drain();
    const int now = inotify_add_watch(fd, at.c_str(), kEvents);
    if (folder >= 0 && folder != now) inotify_rm_watch(fd, folder);
    folder = now;
    path = at;
    return folder >= 0;
  }
  void Stop() {
    if (fd >= 0 && folder >= 0) inotify_rm_watch(fd, folder);
    folder = -1;
  }
  void Close() {
    if (fd >= 0) close(fd);
    fd = folder = -1;
  }
};

FolderWatch& TheWatch() {
  static FolderWatch watch;
  static const bool registered = [] {
    // A child would read the events the parent waits for: it watches anew.
    pthread_atfork(nullptr, nullptr, [] { TheWatch().Close(); });
    return true;
  }();
  (void)registered;
  return watch;
}

// Whether the file's changes reach its folder's watch: true for an ordinary
// file with one name; a link's target or a second name may change without a
// word to the folder.
bool ReportedByItsFolder(const char* path) {
  struct stat st {};
  return lstat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}
#endif

// The stamp of the file and its folder as they are now.
FileError StampNow(const char* path, FileStamp& stamp) {
  stamp = FileStamp{};
  stamp.path = path;
  struct stat folder {}, file {};
  if (stat(FolderOf(stamp.path).c_str(), &folder) != 0) return Errno();
  Words(folder, stamp.words);
  if (stat(path, &file) != 0) return Errno();
  if (!S_ISREG(file.st_mode)) return FileError::kNotOrdinary;
  Words(file, stamp.words + 6);
  return FileError::kNone;
}

FileError Stamp(const char* path, FileStamp& stamp) {
#ifdef QUORVA_INOTIFY
  // Watched before it is stamped, so that no change falls between the two.
  FolderWatch& watch = TheWatch();
  const bool watched = watch.Start(FolderOf(path));
#endif
  const FileError error = StampNow(path, stamp);
#ifdef QUORVA_INOTIFY
  // Only what the folder reports may be left to its watch.
  if (watched && (error != FileError::kNone || !ReportedByItsFolder(path))) watch.Stop();
#endif
  return error;
}

bool Changed(const FileStamp& stamp) {
#ifdef QUORVA_INOTIFY
  FolderWatch& watch = TheWatch();
  if (watch.folder >= 0 && watch.path == FolderOf(stamp.path) && !watch.Drain()) return false;
#endif
  FileStamp now;
  return StampNow(stamp.path.c_str(), now) != FileError::kNone || !(now == stamp);
}

template <int kSetLock>
constexpr Files kTable = {
    .open = Open,
    .read = Read,
    .write = Write,
    .flush = Flush,
    .size = Size,
    .truncate = Truncate,
    .lock = Lock<kSetLock>,
    .close = Close,
    .holdFolder = HoldFolder<kSetLock>,
    .remove = Remove,
    .firstMatch = FirstMatch,
    .stamp = Stamp,
    .changed = Changed,
};

}  // namespace

const Files kPosixFiles = kTable<F_OFD_SETLK>;
const Files kPosixClassicLockFiles = kTable<F_SETLK>;

}  // namespace platform::posix
