// File calls over files held in memory, for a fuzzer that runs the whole
// game many times a second: no disk, and nothing left behind however the
// fuzzer stops. One program and one folder (the current one): a lock is
// always had and a folder's hold holds nothing, as the file calls allow
// where no other program shares the folder. A file may be made to fill up
// at a length, as a full disk does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace fuzzing::memory_files {

using platform::File;
using platform::FileAccess;
using platform::FileError;
using platform::FileIdentity;
using platform::Folder;
using platform::LockMode;

struct Stored {
  std::vector<std::uint8_t> bytes;
  std::uint64_t number = 0;   // its number in the folder, for its identity
  std::uint64_t written = 0;  // bumped by every change
  std::uint64_t fullAt = std::numeric_limits<std::uint64_t>::max();  // the disk is full there
  bool filled = false;  // a write met fullAt
};

inline std::map<std::string, Stored, std::less<>> stored;
// The path of each open file by its handle. Handles are never given twice,
// so a handle an earlier run left open finds nothing.
inline std::map<std::intptr_t, std::string> opened;
inline std::intptr_t handles = 0;
inline std::uint64_t numbers = 0;

// Called at the start of every call on a file while set, with the file's
// path: a fuzzer may let the machine close there, between two steps of the
// game.
inline void (*onCall)(std::string_view path) = nullptr;

inline bool IsFolder(std::string_view path) { return path.empty() || path == "." || path.back() == '/'; }

inline void Called(std::string_view path) {
  if (onCall) onCall(path);
}
inline void Called(File file) {
  if (const auto open = opened.find(file.handle); open != opened.end()) Called(open->second);
}

inline Stored* Find(std::intptr_t handle) {
  const auto open = opened.find(handle);
  if (open == opened.end()) return nullptr;
  const auto it = stored.find(open->second);
  return it == stored.end() ? nullptr : &it->second;
}

// The file's bytes from now on (made when missing).
inline Stored& Put(const std::string& path, std::vector<std::uint8_t> bytes) {
  Stored& s = stored[path];
  if (s.number == 0) s.number = ++numbers;
  s.bytes = std::move(bytes);
  ++s.written;
  s.fullAt = std::numeric_limits<std::uint64_t>::max();
  s.filled = false;
  return s;
}

inline void Remove(std::string_view path) {
  if (const auto it = stored.find(path); it != stored.end()) stored.erase(it);
}

inline FileError Open(Folder, const char* path, FileAccess access, File& file) {
  Called(path);
  if (IsFolder(path)) return FileError::kNotOrdinary;
  if (!stored.contains(path)) {
    if (access != FileAccess::kReadWriteCreate) return FileError::kFileNotFound;
    Put(path, {});
  }
  file.handle = handles++;
  opened.emplace(file.handle, path);
  return FileError::kNone;
}

inline FileError Read(File file, std::uint64_t offset, void* into, std::size_t n, std::size_t& got) {
  Called(file);
  got = 0;
  const Stored* s = Find(file.handle);
  if (!s) return FileError::kDeviceError;
  if (offset < s->bytes.size()) {
    got = static_cast<std::size_t>(std::min<std::uint64_t>(n, s->bytes.size() - offset));
    std::memcpy(into, s->bytes.data() + offset, got);
  }
  return FileError::kNone;
}

inline FileError Write(File file, std::uint64_t offset, const void* bytes, std::size_t n, std::size_t& put) {
  Called(file);
  put = 0;
  Stored* s = Find(file.handle);
  if (!s) return FileError::kDeviceError;
  const std::uint64_t room = offset < s->fullAt ? s->fullAt - offset : 0;
  put = static_cast<std::size_t>(std::min<std::uint64_t>(n, room));
  if (put > 0) {
    if (s->bytes.size() < offset + put) s->bytes.resize(static_cast<std::size_t>(offset + put));
    std::memcpy(s->bytes.data() + offset, bytes, put);
    ++s->written;
  }
  if (put == n) return FileError::kNone;
  s->filled = true;
  return FileError::kDiskFull;
}

inline FileError Flush(File file) {
  Called(file);
  return Find(file.handle) ? FileError::kNone : FileError::kDeviceError;
}

inline FileError Size(File file, std::uint64_t& size) {
  Called(file);
  const Stored* s = Find(file.handle);
  if (!s) return FileError::kDeviceError;
  size = s->bytes.size();
  return FileError::kNone;
}

inline FileError Truncate(File file, std::uint64_t size) {
  Called(file);
  Stored* s = Find(file.handle);
  if (!s) return FileError::kDeviceError;
  if (size > s->fullAt) {
    s->filled = true;
    return FileError::kDiskFull;
  }
  s->bytes.resize(static_cast<std::size_t>(size));
  ++s->written;
  return FileError::kNone;
}

inline FileError Lock(File file, LockMode, std::uint64_t, std::uint64_t) {
  Called(file);
  return Find(file.handle) ? FileError::kNone : FileError::kDeviceError;
}

inline FileError Close(File& file) {
  Called(file);
  opened.erase(file.handle);
  file = File{};
  return FileError::kNone;
}

inline FileError HoldFolder(const char*, File& held) {
  held = File{};
  return FileError::kNone;
}

inline FileError RemovePath(const char* path) {
  if (!stored.contains(path)) return FileError::kFileNotFound;
  Remove(path);
  return FileError::kNone;
}

inline FileError FirstMatch(const char* folder, std::string_view pattern, std::string& name) {
  if (!IsFolder(folder)) return FileError::kPathNotFound;
  for (const auto& [path, s] : stored)
    if (platform::MatchesPattern(path, pattern)) {
      name = path;
      return FileError::kNone;
    }
  return FileError::kFileNotFound;
}

inline FileError Identify(const char* path, FileIdentity& identity) {
  if (IsFolder(path)) {
    identity = FileIdentity{1, 0, 0, 0};
    return FileError::kNone;
  }
  const auto it = stored.find(std::string_view(path));
  if (it == stored.end()) return FileError::kFileNotFound;
  identity = FileIdentity{1, it->second.number, it->second.bytes.size(), it->second.written};
  return FileError::kNone;
}

inline const platform::Files& Table() {
  static const platform::Files table = {
      .open = Open, .read = Read, .write = Write, .flush = Flush, .size = Size, .truncate = Truncate,
      .lock = Lock, .close = Close, .holdFolder = HoldFolder, .remove = RemovePath, .firstMatch = FirstMatch,
      .identify = Identify};
  return table;
}

}  // namespace fuzzing::memory_files
