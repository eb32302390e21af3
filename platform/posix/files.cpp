// The file calls of a POSIX system: open without blocking, reads and writes
// at offsets, byte-range locks waited for briefly, the font search, and what
// tells a file from its later states.
//
// Every call here is POSIX.1-2008 with flock beside it, but one: the
// desktop's byte-range locks belong to the open file (F_OFD_SETLK), which
// Linux has and the browser's C library names. A system without them (macOS,
// the BSDs) keeps the same contract with flock on the whole file for the
// data and the folder, and the classic record locks for the ranges with an
// in-process registry of which open file holds which range, as the Windows
// table keeps: a second open file of the game waits on the registry as on
// another program, and a close lets go of its own ranges alone.
#include "platform/posix/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#ifndef F_OFD_SETLK
#error "no locks of the open file here: give this system the registry of ranges described above"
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

// MendReplacedSaveFolderLetsNoSecondGame: a folder held by its whole path
// is held by its name as well, with flock's lock on a file beside it in its
// parent (the folder "quorva" is named by "quorva.lock"), taken before the
// folder is opened and let go, the file removed, when the hold ends: a
// folder renamed or replaced while a game holds it leaves its name held, so
// a second game at that path stops as one in the same folder does. The file
// is the player's alone: made with mode 0600, opened for reading only and
// never through a link, and one that is not the player's alone (a link,
// another user's file, one others may open) is left as it is and the
// folder held without it, so no one else can keep the game out by it.
struct NameLock {
  std::string path;
  int fd = -1;
  pid_t owner = 0;  // a child of the fork never removes its parent's file
};

// MendSaveFolderHeldByWhatItOpened: the folders this program holds, by the
// path it held them by, the descriptor it holds them with and the lock of
// their name (none for a folder by its name alone). A file of a
// held folder is opened in the folder the hold opened, never again by its
// path: a folder renamed or replaced meanwhile keeps the game's saves in the
// folder it holds, and a second game in a new folder of that name writes no
// file of the first.
struct Held {
  std::string path;
  int fd;
  NameLock name;
};

// Lets the name go: its file removed while it is still the one locked (so a
// game waiting on it looks again and makes its own), then closed.
void LetNameGo(NameLock& name) {
  if (name.fd == -1) return;
  struct stat mine {}, now {};
  if (name.owner == getpid() && fstat(name.fd, &mine) == 0 && lstat(name.path.c_str(), &now) == 0 &&
      now.st_dev == mine.st_dev && now.st_ino == mine.st_ino)
    unlink(name.path.c_str());
  close(name.fd);
  name.fd = -1;
}

// The held folders; the program's end lets their names go.
struct HeldList {
  std::vector<Held> held;
  ~HeldList() {
    for (Held& h : held) LetNameGo(h.name);
  }
};

std::vector<Held>& HeldFolders() {
  static HeldList list;
  return list.held;
}

// The folder's descriptor and the name in it, for a path in a folder held
// by its whole path; AT_FDCWD and the path else. A folder held by a path
// from the current one (the game's own folder, ".") is found by that path
// again, which moves with the current folder.
std::pair<int, const char*> Where(const char* path) {
  if (path[0] != '/') return {AT_FDCWD, path};
  const char* slash = std::strrchr(path, '/');
  const std::string_view folder = slash ? std::string_view(path, static_cast<std::size_t>(slash - path)) : ".";
  for (const Held& h : HeldFolders())
    if (h.path == folder) return {h.fd, slash ? slash + 1 : path};
  return {AT_FDCWD, path};
}

// MendSaveRefusesALinkThatAppeared: the save folder's files the game has
// opened for writing since the load's hold of the folder, each with whether
// it was a link then. One that was not is never opened through a link
// after: a link put in its place while the game runs is refused as the
// start refuses one, and never followed to write where it leads.
std::map<std::string, bool>& LinkedAtLoad() {
  static std::map<std::string, bool> linked;
  return linked;
}

// MendOrdinaryFilesOnly: opened without blocking, and anything but an
// ordinary file (a named pipe, a device) is refused, so the game never waits
// on a file's other end.
// MendCreateOnlyInTheFolder: a missing file is made only in its folder, never
// at the end of a link that leads nowhere, which is refused as access.
FileError Open(Folder folder, const char* path, FileAccess access, File& file) {
  file = File{};
  const int baseFlags = (access == FileAccess::kRead ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC;
  const std::pair<int, const char*> where = folder == Folder::kSave ? Where(path) : std::pair{AT_FDCWD, path};
  const int at = where.first;
  const char* const name = where.second;
  int flags = baseFlags;
  bool noLink = false;
  if (folder == Folder::kSave && access != FileAccess::kRead) {
    const auto [seen, first] = LinkedAtLoad().emplace(path, false);
    struct stat st {};
    if (first) seen->second = fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    noLink = !seen->second;
    if (noLink) flags |= O_NOFOLLOW;
  }
  const auto openAs = [at, name](int how) { return Retried([&] { return openat(at, name, how, 0666); }); };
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
  if (fd == -1 && noLink && errno == ELOOP) return FileError::kAccessDenied;  // a link now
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

FileError CloseKeepingLocks(File& file);

FileError Close(File& file) {
  const int fd = Fd(file);
  auto& held = HeldFolders();
  const auto hold = std::find_if(held.begin(), held.end(), [fd](const Held& h) { return h.fd == fd; });
  const FileError error = CloseKeepingLocks(file);
  if (hold != held.end()) {
    if (file.IsOpen()) {
      hold->fd = Fd(file);  // kept for the last close
    } else {
      LetNameGo(hold->name);
      held.erase(hold);
    }
  }
  return error;
}

FileError CloseKeepingLocks(File& file) {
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

// Whether the file of a folder's name is the player's alone: an ordinary
// file of the player's, of one name, that no one else may open.
bool NameLockIsThePlayers(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1 && (st.st_mode & 077) == 0;
}

// Takes the lock of the folder's name (see NameLock) by the deadline:
// kLocked while another holds it; kNone, holding it or, where there is no
// file of the player's alone to lock, holding nothing.
FileError LockName(const std::string& folder, std::chrono::steady_clock::time_point deadline, NameLock& name) {
  name = NameLock{};
  if (folder.size() < 2 || folder[0] != '/') return FileError::kNone;  // a folder by its name alone
  const std::string path = folder + ".lock";
  for (;;) {
    const int fd = Retried([&] {
      return open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    });
    if (fd == -1) return FileError::kNone;  // a link there, or a parent the game may not write
    struct stat st {};
    if (fstat(fd, &st) != 0 || !NameLockIsThePlayers(st)) {
      close(fd);
      return FileError::kNone;
    }
    int error = 0;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      struct stat now {};
      if (lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
        name = NameLock{path, fd, getpid()};
        return FileError::kNone;
      }
      // Removed, or replaced, by the hold that ended meanwhile: looked for again.
    } else {
      error = errno;
    }
    close(fd);
    const bool busy = error == EWOULDBLOCK || error == EAGAIN;
    if (error != 0 && !busy && error != EINTR) return FileError::kNone;
    if (std::chrono::steady_clock::now() >= deadline) return FileError::kLocked;
    if (busy) std::this_thread::sleep_for(kLockPoll);
  }
}

// MendOneGamePerFolderWhateverTheName: the folder itself is held, with
// flock's lock on the folder, so that a second game stays out however the
// jackpot file is removed, renamed or replaced meanwhile; and, by its whole
// path, its name too (MendReplacedSaveFolderLetsNoSecondGame).
template <int kSetLock>
FileError HoldFolder(const char* folder, File& held) {
  held = File{};
  LinkedAtLoad().clear();  // a game's load begins with its hold
  if constexpr (!kWholeFileToo<kSetLock>) {
    return FileError::kNone;  // no other program shares this system's folders
  }
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  NameLock name;
  if (const FileError error = LockName(path, deadline, name); error != FileError::kNone) return error;
  const int fd = Retried([&] { return open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd == -1) {
    const FileError error = errno == ENOENT ? FileError::kPathNotFound : Errno();
    LetNameGo(name);
    return error;
  }
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      held.handle = fd;
      HeldFolders().push_back({path, fd, std::move(name)});
      return FileError::kNone;
    }
    const int error = errno;
    const bool busy = error == EWOULDBLOCK || error == EAGAIN;
    if ((!busy && error != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      close(fd);
      LetNameGo(name);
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

// --- what tells a file from its later states ---------------------------------

// The time of the last write in nanoseconds, from the field that the system
// names it by: st_mtim (POSIX.1-2008, Linux and the BSDs), st_mtimespec
// (macOS), or the whole seconds alone.
template <typename Stat>
std::uint64_t WrittenAt(const Stat& st) {
  const auto nanoseconds = [](const auto& at) {
    return static_cast<std::uint64_t>(at.tv_sec) * 1'000'000'000ull +
           static_cast<std::uint64_t>(at.tv_nsec);
  };
  if constexpr (requires { st.st_mtim.tv_nsec; })
    return nanoseconds(st.st_mtim);
  else if constexpr (requires { st.st_mtimespec.tv_nsec; })
    return nanoseconds(st.st_mtimespec);
  else
    return static_cast<std::uint64_t>(st.st_mtime) * 1'000'000'000ull;
}

FileError Identify(const char* path, FileIdentity& identity) {
  identity = FileIdentity{};
#if defined(__linux__) && defined(STATX_INO)
  // Where the system has statx, only the fields asked for are worked out
  // and copied: the fonts ask this twice for every text.
  struct statx sx {};
  constexpr unsigned kFields = STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME;
  if (Retried([&] { return statx(AT_FDCWD, path, 0, kFields, &sx); }) == -1) return Errno();
  if ((sx.stx_mask & kFields) == kFields) {
    if (!S_ISREG(sx.stx_mode) && !S_ISDIR(sx.stx_mode)) return FileError::kNotOrdinary;
    identity.volume = static_cast<std::uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    identity.number = static_cast<std::uint64_t>(sx.stx_ino);
    identity.size = static_cast<std::uint64_t>(sx.stx_size);
    identity.written = static_cast<std::uint64_t>(sx.stx_mtime.tv_sec) * 1'000'000'000ull +
                       static_cast<std::uint64_t>(sx.stx_mtime.tv_nsec);
    return FileError::kNone;
  }
  // A file system that could not give them all: the whole stat below.
#endif
  struct stat st {};
  if (Retried([&] { return stat(path, &st); }) == -1) return Errno();
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return FileError::kNotOrdinary;
  identity.volume = static_cast<std::uint64_t>(st.st_dev);
  identity.number = static_cast<std::uint64_t>(st.st_ino);
  identity.size = static_cast<std::uint64_t>(st.st_size);
  identity.written = WrittenAt(st);
  return FileError::kNone;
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
    .identify = Identify,
};

}  // namespace

const Files kPosixFiles = kTable<F_OFD_SETLK>;
const Files kPosixClassicLockFiles = kTable<F_SETLK>;

}  // namespace platform::posix
