// The file calls of the game, written once over the backend's Files table:
// the two folders, the report names of the failures and the font search's
// patterns.
#include <algorithm>
#include <cctype>

#include "platform/core.h"

namespace platform {

namespace {

// Holds the two folder paths that turn a folder and a name into something the backend can open,
// and passes file calls on to whichever backend is current. Calls naming a file go through
// FilePath, those about a folder itself pass its path, and calls on an open File need neither.
// ReadWholeFile is built from the open, size, read and close calls here and hands back either the
// whole contents or an error. Both paths start empty, which means the current directory, until
// SetFolders replaces them.
std::string dataFolder, saveFolder;

// Looked up afresh on each call, so a change of backend takes effect at once; a backend must be
// chosen before any call that reaches the table.
const Files& Table() { return *core::Current().files; }

// The cast matters: tolower is undefined for negative values, which a plain char above 127 can be.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

void SetFolders(std::string_view data, std::string_view save) {
  dataFolder = data;
  saveFolder = save;
}

// With the folder "saves" or "saves/", the name "a.dat" gives "saves/a.dat"; with an empty folder
// or "." it stays "a.dat".
std::string FilePath(Folder folder, std::string_view name) {
  const std::string& path = folder == Folder::kData ? dataFolder : saveFolder;
  if (path.empty() || path == ".") return std::string(name);
  std::string joined = path;
  if (joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

const char* FileErrorName(FileError error) {
  switch (error) {
    case FileError::kNone: return "";
    case FileError::kFileNotFound: return "File not found";
    case FileError::kPathNotFound: return "Path not found";
    case FileError::kAccessDenied:
    case FileError::kNotOrdinary: return "Path/File access error";
    case FileError::kLocked: return "Permission denied";
    case FileError::kTooManyFiles: return "Too many files";
    case FileError::kDiskFull: return "Disk full";
    case FileError::kDeviceError: return "Device I/O error";
  }
  // Reached only by a value outside the enumeration, since every case above returns.
  return "Device I/O error";
}

FileError OpenFile(Folder folder, std::string_view name, FileAccess access, File& file) {
  // The joined path is a temporary that lives until the call returns, so its pointer is good only
  // during the call.
  return Table().open(folder, FilePath(folder, name).c_str(), access, file);
}

FileError ReadAt(File file, std::uint64_t offset, void* into, std::size_t n, std::size_t& got) {
  return Table().read(file, offset, into, n, got);
}

FileError WriteAt(File file, std::uint64_t offset, const void* bytes, std::size_t n,
                  std::size_t& put) {
  return Table().write(file, offset, bytes, n, put);
}

FileError FlushFile(File file) { return Table().flush(file); }

FileError FileSize(File file, std::uint64_t& size) { return Table().size(file, size); }

FileError TruncateFile(File file, std::uint64_t size) { return Table().truncate(file, size); }

FileError LockBytes(File file, LockMode mode, std::uint64_t start, std::uint64_t length) {
  return Table().lock(file, mode, start, length);
}

FileError CloseFile(File& file) { return Table().close(file); }

FileError HoldFolder(Folder folder, File& held) {
  const std::string& path = folder == Folder::kData ? dataFolder : saveFolder;
  // An empty path names no directory, so "." stands in for it, in line with the bare names
  // FilePath gives.
  return Table().holdFolder(path.empty() ? "." : path.c_str(), held);
}

FileError FirstMatch(Folder folder, std::string_view pattern, std::string& name) {
  const std::string& path = folder == Folder::kData ? dataFolder : saveFolder;
  return Table().firstMatch(path.empty() ? "." : path.c_str(), pattern, name);
}

FileError IdentifyFile(Folder folder, std::string_view name, FileIdentity& identity) {
  return Table().identify(FilePath(folder, name).c_str(), identity);
}

FileError IdentifyFolder(Folder folder, FileIdentity& identity) {
  const std::string& path = folder == Folder::kData ? dataFolder : saveFolder;
  return Table().identify(path.empty() ? "." : path.c_str(), identity);
}

FileError ReadWholeFile(Folder folder, std::string_view name, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  File file;
  FileError error = OpenFile(folder, name, FileAccess::kRead, file);
  if (error != FileError::kNone) return error;
  // Straight into the bytes, sized by the file's length, one more byte asked
  // for to see its end; a file that grows meanwhile is read to its end all
  // the same.
  std::uint64_t size = 0;
  error = FileSize(file, size);
  constexpr std::uint64_t kMostAtOnce = std::uint64_t{1} << 30;
  // The cap keeps the cast and the added byte within a 32-bit size_t. A file of 1000 bytes gets
  // room for 1001, so a read of 1000 falls short and hints at the end.
  std::size_t room = static_cast<std::size_t>(std::min(size, kMostAtOnce)) + 1;
  for (std::size_t at = 0; error == FileError::kNone;) {
    if (bytes.size() < at + room) bytes.resize(at + room);
    std::size_t got = 0;
    error = ReadAt(file, at, bytes.data() + at, room, got);
    if (error != FileError::kNone) break;
    at += got;
    // Cuts off the part the read did not fill, so the size equals `at` again before anything is
    // appended.
    bytes.resize(at);
    if (got == 0) break;
    if (got < room) {
      // Most likely the end: a few bytes more asked for to see it, without
      // making the bytes room for as many again.
      std::uint8_t probe[256];
      std::size_t more = 0;
      error = ReadAt(file, at, probe, sizeof probe, more);
      if (error != FileError::kNone || more == 0) break;
      bytes.insert(bytes.end(), probe, probe + more);
      at += more;
    }
    // A short file that is still growing would otherwise be read on in tiny pieces: 10 bytes at
    // first give a room of only 11.
    room = std::max<std::size_t>(room, 4096);
  }
  // A failed read leaves no partial contents behind; if only the close fails, the bytes stay and
  // its error is returned.
  if (error != FileError::kNone) bytes.clear();
  bytes.shrink_to_fit();
  const FileError closed = CloseFile(file);
  if (file.IsOpen()) CloseFile(file);
  return error != FileError::kNone ? error : closed;
}

// The pattern must cover the whole name, ignoring case. For "aab" against "*ab", the star first
// takes nothing, "a" matches, then "b" fails against the second "a"; the star takes one character
// and "ab" matches to the end.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // The classic two-pointer match, going back to the last '*' on a mismatch.
  std::size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      // Each retry lets the last star take one more character, so the search moves forward and
      // ends.
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace platform
