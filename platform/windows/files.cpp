// The file calls of Windows: files opened through the wide calls from UTF-8
// names (in binary, never text), reads and writes at 64-bit offsets through
// the handle, byte-range locks waited for briefly, the font search, and what
// tells a file from its later states.
#include "platform/windows/files.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform::windows {

namespace {

// MendLockWaits: a lock held by another program is waited for this long.
constexpr auto kLockPatience = std::chrono::seconds(2);
constexpr auto kLockPoll = std::chrono::milliseconds(10);
// The most one ReadFile or WriteFile call is given.
constexpr std::size_t kMostAtOnce = 1u << 30;

FileError FromError(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS: return FileError::kNone;
    case ERROR_FILE_NOT_FOUND: return FileError::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return FileError::kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD: return FileError::kAccessDenied;
    // Another program has the file open without sharing it, or holds a lock.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return FileError::kLocked;
    case ERROR_TOO_MANY_OPEN_FILES: return FileError::kTooManyFiles;
    // MendDeviceErrorName: only a full device or quota is "Disk full".
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE: return FileError::kDiskFull;
    default: return FileError::kDeviceError;
  }
}

FileError LastError() { return FromError(GetLastError()); }

HANDLE Handle(File file) { return reinterpret_cast<HANDLE>(file.handle); }

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// The locks each open file holds. Windows unlocks only exactly the range it
// locked, and a lock over a range the same handle holds is refused; so an
// unlock lets go of every lock inside its range, and a lock first lets go of
// the handle's own locks inside it (a shared lock made exclusive, as a POSIX
// lock is replaced). Closing lets go of all before the handle is closed: the
// system frees a closed handle's locks only when it comes to it.
struct Range {
  std::uint64_t start, length;
};
std::map<HANDLE, std::vector<Range>>& Held() {
  static std::map<HANDLE, std::vector<Range>> held;
  return held;
}

void LetGo(HANDLE h, std::uint64_t start, std::uint64_t length) {
  auto it = Held().find(h);
  if (it == Held().end()) return;
  std::vector<Range>& ranges = it->second;
  for (auto r = ranges.begin(); r != ranges.end();) {
    if (r->start >= start && r->start + r->length <= start + length) {
      OVERLAPPED at = At(r->start);
      UnlockFileEx(h, 0, static_cast<DWORD>(r->length), static_cast<DWORD>(r->length >> 32), &at);
      r = ranges.erase(r);
    } else {
      ++r;
    }
  }
  if (ranges.empty()) Held().erase(it);
}

// MendOrdinaryFilesOnly: anything but an ordinary file on a disk (a folder,
// a pipe, a device) is refused.
FileError Open(Folder folder, const char* path, FileAccess access, File& file) {
  file = File{};
  const DWORD rights = access == FileAccess::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  const DWORD how = access == FileAccess::kReadWriteCreate ? OPEN_ALWAYS : OPEN_EXISTING;
  // Shared as POSIX files are: other programs may open it; the byte-range
  // locks keep them apart.
  // MendRemovedJackpotNeverLost: but a save folder's file the game writes
  // is not given up to a removal or a rename while the game holds it open
  // (from its load to its end): Windows would only mark it, the game's next
  // save would write into the marked file and report success, and the file
  // would vanish with the game's last handle, its plays with it. So the
  // removal is refused while the game runs, as the move of its folder is.
  const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE |
                        (folder == Folder::kSave && access != FileAccess::kRead ? 0 : FILE_SHARE_DELETE);
  const HANDLE h = CreateFileW(Wide(path).c_str(), rights, sharing, nullptr, how, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A file that would have been created is missing its folder.
    if (error == ERROR_FILE_NOT_FOUND && access == FileAccess::kReadWriteCreate)
      return FileError::kPathNotFound;
    // A folder is refused as a folder, not as a refusal of access.
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return FileError::kNotOrdinary;
    return FromError(error);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  FileError error = FileError::kNone;
  if (GetFileType(h) != FILE_TYPE_DISK)
    error = FileError::kNotOrdinary;
  else if (!GetFileInformationByHandle(h, &info))
    error = LastError();
  else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    error = FileError::kNotOrdinary;
  if (error != FileError::kNone) {
    CloseHandle(h);
    return error;
  }
  file.handle = reinterpret_cast<std::intptr_t>(h);
  return FileError::kNone;
}

FileError Read(File file, std::uint64_t offset, void* into, std::size_t n, std::size_t& got) {
  got = 0;
  auto* bytes = static_cast<unsigned char*>(into);
  while (got < n) {
    OVERLAPPED at = At(offset + got);
    DWORD r = 0;
    const auto ask = static_cast<DWORD>(std::min(n - got, kMostAtOnce));
    if (!ReadFile(Handle(file), bytes + got, ask, &r, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return LastError();
    }
    if (r == 0) break;  // a short file reads as far as it goes
    got += r;
  }
  return FileError::kNone;
}

FileError Write(File file, std::uint64_t offset, const void* from, std::size_t n,
                std::size_t& put) {
  put = 0;
  const auto* bytes = static_cast<const unsigned char*>(from);
  while (put < n) {
    OVERLAPPED at = At(offset + put);
    DWORD w = 0;
    const auto ask = static_cast<DWORD>(std::min(n - put, kMostAtOnce));
    if (!WriteFile(Handle(file), bytes + put, ask, &w, &at)) return LastError();
    if (w == 0) return FileError::kDiskFull;
    put += w;
  }
  return FileError::kNone;
}

FileError Flush(File file) {
  if (FlushFileBuffers(Handle(file))) return FileError::kNone;
  // A file system that cannot flush a file keeps it as well as it can.
  return GetLastError() == ERROR_INVALID_FUNCTION ? FileError::kNone : LastError();
}

FileError Size(File file, std::uint64_t& size) {
  LARGE_INTEGER n{};
  if (!GetFileSizeEx(Handle(file), &n)) return LastError();
  size = static_cast<std::uint64_t>(n.QuadPart);
  return FileError::kNone;
}

FileError Truncate(File file, std::uint64_t size) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(Handle(file), at, nullptr, FILE_BEGIN) || !SetEndOfFile(Handle(file)))
    return LastError();
  return FileError::kNone;
}

FileError Lock(File file, LockMode mode, std::uint64_t start, std::uint64_t length) {
  const HANDLE h = Handle(file);
  LetGo(h, start, length);
  if (mode == LockMode::kUnlock) return FileError::kNone;
  const DWORD flags =
      LOCKFILE_FAIL_IMMEDIATELY | (mode == LockMode::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  for (;;) {
    OVERLAPPED at = At(start);
    if (LockFileEx(h, flags, 0, static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &at)) {
      Held()[h].push_back(Range{start, length});
      return FileError::kNone;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return FromError(error);
    if (std::chrono::steady_clock::now() >= deadline) return FileError::kLocked;
    std::this_thread::sleep_for(kLockPoll);
  }
}

// Handles kept open after a close that failed: their next close is the last.
std::set<HANDLE>& Retries() {
  static std::set<HANDLE> retries;
  return retries;
}

FileError Close(File& file) {
  const HANDLE h = Handle(file);
  if (Retries().erase(h) > 0) {
    LetGo(h, 0, ~std::uint64_t{0});
    file = File{};
    return CloseHandle(h) ? FileError::kNone : LastError();
  }
  // The locks go first, with the handle still whole; a close that fails
  // leaves the file open, so the caller can still put its bytes back.
  std::vector<Range> kept;
  if (auto it = Held().find(h); it != Held().end()) kept = it->second;
  LetGo(h, 0, ~std::uint64_t{0});
  if (!CloseHandle(h)) {
    const FileError error = LastError();
    for (const Range& r : kept) {
      OVERLAPPED at = At(r.start);
      if (LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY | LOCKFILE_EXCLUSIVE_LOCK, 0,
                     static_cast<DWORD>(r.length), static_cast<DWORD>(r.length >> 32), &at))
        Held()[h].push_back(r);
    }
    Retries().insert(h);
    return error;
  }
  file = File{};
  return FileError::kNone;
}

// MendOneGamePerFolderWhateverTheName: the folder itself is opened for the
// run, letting others read it and its files but not open it to add files, so
// a second game's hold of the same folder meets a sharing violation whatever
// becomes of the jackpot file's name. It is waited for as a lock is.
// MendReplacedSaveFolderLetsNoSecondGame: a folder held by its whole path
// (the save folder in %APPDATA%) is shared for no deletion either, so no one
// can rename it, move it away or remove it while the game runs, and a second
// game at that path meets the folder the first holds. The game's own folder
// (".") may still be renamed, as before.
FileError HoldFolder(const char* folder, File& held) {
  held = File{};
  const std::wstring wide = Wide(folder);
  const bool wholePath = std::string_view(folder) != ".";
  const DWORD sharing = FILE_SHARE_READ | (wholePath ? 0 : FILE_SHARE_DELETE);
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  for (;;) {
    const HANDLE h = CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_ADD_FILE, sharing, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      held = File{reinterpret_cast<std::intptr_t>(h)};
      return FileError::kNone;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION) return FromError(error);
    if (std::chrono::steady_clock::now() >= deadline) return FileError::kLocked;
    std::this_thread::sleep_for(kLockPoll);
  }
}

FileError Remove(const char* path) {
  return DeleteFileW(Wide(path).c_str()) ? FileError::kNone : LastError();
}

FileError FirstMatch(const char* folder, std::string_view pattern, std::string& name) {
  std::string all = folder;
  if (!all.empty() && all.back() != '/' && all.back() != '\\') all += '/';
  all += '*';
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(Wide(all).c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return FileError::kFileNotFound;
    return error == ERROR_PATH_NOT_FOUND ? FileError::kPathNotFound : FromError(error);
  }
  FileError result = FileError::kFileNotFound;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) continue;
    const std::string candidate = Utf8(found.cFileName);
    if (!MatchesPattern(candidate, pattern)) continue;
    name = candidate;
    result = FileError::kNone;
    break;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return result;
}

// --- what tells a file from its later states ---------------------------------

FileError Identify(const char* path, FileIdentity& identity) {
  identity = FileIdentity{};
  // Opened for no access at all, sharing everything, so that it disturbs no
  // other program's use of the file; a link is followed to its target.
  const HANDLE h = CreateFileW(Wide(path).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(h, &info);
  const FileError error = ok ? FileError::kNone : LastError();
  const bool ordinary = GetFileType(h) == FILE_TYPE_DISK;
  CloseHandle(h);
  if (!ok) return error;
  if (!ordinary) return FileError::kNotOrdinary;
  auto both = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
  identity.volume = info.dwVolumeSerialNumber;
  identity.number = both(info.nFileIndexHigh, info.nFileIndexLow);
  identity.size = both(info.nFileSizeHigh, info.nFileSizeLow);
  identity.written = both(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
  return FileError::kNone;
}

}  // namespace

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Utf8(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string utf8(static_cast<std::size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

const Files kWindowsFiles = {
    .open = Open,
    .read = Read,
    .write = Write,
    .flush = Flush,
    .size = Size,
    .truncate = Truncate,
    .lock = Lock,
    .close = Close,
    .holdFolder = HoldFolder,
    .remove = Remove,
    .firstMatch = FirstMatch,
    .identify = Identify,
};

}  // namespace platform::windows
