// Text in the raster fonts of the game's font file: the first "*.fon" of the
// current folder, its raster fonts numbered 1 to at most 10 in file order.
#include "present/pfnts.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/platform.h"
#include "present/fontb.h"

namespace present {

namespace {

// What tells one font file from another, or from itself changed: a file
// whose name, place, size and times are as before is taken to be as before.
struct FileStamp {
  std::string name;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified = {};
  struct timespec changed = {};

  static bool Same(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }
  bool operator==(const FileStamp& o) const {
    return name == o.name && device == o.device && inode == o.inode && size == o.size &&
           Same(modified, o.modified) && Same(changed, o.changed);
  }
};

bool EndsInFon(const std::string& name) {
  if (name.size() < 4) return false;
  const std::string end = name.substr(name.size() - 4);
  return end[0] == '.' && (end[1] == 'f' || end[1] == 'F') && (end[2] == 'o' || end[2] == 'O') &&
         (end[3] == 'n' || end[3] == 'N');
}

// The first ordinary file of the current folder, in directory order, whose
// name ends in ".fon" in any case.
std::optional<FileStamp> FindFontFile() {
  DIR* dir = opendir(".");
  if (!dir) return std::nullopt;
  std::optional<FileStamp> found;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat st;
    if (!EndsInFon(name) || stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    found = FileStamp{name, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    break;
  }
  closedir(dir);
  return found;
}

// The current folder as it stands: while it keeps its entries, the first
// font file in it keeps its name.
struct FolderStamp {
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec modified = {};
  struct timespec changed = {};
  bool operator==(const FolderStamp& o) const {
    return device == o.device && inode == o.inode && FileStamp::Same(modified, o.modified) &&
           FileStamp::Same(changed, o.changed);
  }
};

std::optional<FolderStamp> StampFolder() {
  struct stat st;
  if (stat(".", &st) != 0) return std::nullopt;
  return FolderStamp{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
}

// The font file found last time, if the folder still holds it unchanged.
std::optional<FileStamp> Restamp(const FileStamp& before) {
  struct stat st;
  if (stat(before.name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileStamp{before.name, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// The fonts of the file last read, kept while that file stays as it was.
struct Cache {
  std::optional<FolderStamp> folder;
  std::optional<FileStamp> stamp;
  fontb::FontList fonts;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// The font list as the font file of the current folder gives it now. The
// folder is searched again only when its entries may have changed.
const fontb::FontList& CurrentFonts() {
  Cache& cache = TheCache();
  const std::optional<FolderStamp> folder = StampFolder();
  std::optional<FileStamp> stamp;
  if (folder && cache.folder && *folder == *cache.folder && cache.stamp)
    stamp = Restamp(*cache.stamp);
  else
    stamp = FindFontFile();
  if (!stamp || !cache.stamp || !(*stamp == *cache.stamp)) {
    cache.stamp.reset();
    cache.fonts.Reset();
    // The file is opened by the name it was found under: upper-casing the
    // name first would fail on a case-sensitive file system.
    if (stamp && cache.fonts.AddFontFile(stamp->name) > 0) cache.stamp = stamp;
  }
  cache.folder = folder;
  return cache.fonts;
}

}  // namespace

void DrawFontText(int x, int y, int font, int colour, std::string_view text) {
  const fontb::FontList& fonts = CurrentFonts();
  if (fonts.Count() == 0) platform::Fatal("Illegal function call", "pfnts");
  fonts.DrawText(font, x, y - fonts.PixelHeight(font), colour, text);
}

}  // namespace present
