// Text in the raster fonts of the game's font file: the first "*.fon" of the
// current folder, its raster fonts numbered 1 to at most 10 in file order.
#include "present/pfnts.h"

#include <dirent.h>
#include <sys/stat.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define QUORVA_INOTIFY 1
#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#endif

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

#ifdef QUORVA_INOTIFY
// The folder's own report of its changes, so that a text costs no look at
// the file system while nothing changes: a watch on the folder the fonts
// were found in, for its entries, its files' contents and times, and itself
// moved or removed. It is taken to be the current folder as long as it
// reports nothing: the game never changes its folder, and a program that
// does is seen to when the folder it left changes or goes.
struct Watch {
  int fd = -1;
  int folder = -1;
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
  // Watches the current folder from now on; false when it cannot.
  bool Start() {
    if (broken) return false;
    if (fd < 0) {
      fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (fd < 0) {
        broken = true;
        return false;
      }
    }
    Drain();
    const int now = inotify_add_watch(fd, ".", kEvents);
    if (folder >= 0 && folder != now) inotify_rm_watch(fd, folder);
    folder = now;
    return folder >= 0;
  }
  void Close() {
    if (fd >= 0) close(fd);
    fd = folder = -1;
  }
};

// Whether the file's changes reach its folder's watch: true for an ordinary
// file with one name; a link's target or a second name may change without a
// word to the folder.
bool ReportedByItsFolder(const std::string& name) {
  struct stat st;
  return lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

Watch& TheWatch() {
  static Watch watch;
  static const bool registered = [] {
    // A child would read the events the parent waits for: it watches anew.
    pthread_atfork(nullptr, nullptr, [] { TheWatch().Close(); });
    return true;
  }();
  (void)registered;
  return watch;
}
#endif

// The font list as the font file of the current folder gives it now. The
// folder is searched again only when its entries may have changed.
const fontb::FontList& CurrentFonts() {
  Cache& cache = TheCache();
#ifdef QUORVA_INOTIFY
  Watch& watch = TheWatch();
  if (cache.stamp && watch.folder >= 0 && !watch.Drain()) return cache.fonts;
  const bool watched = watch.Start();
#endif
  const std::optional<FolderStamp> folder = StampFolder();
  std::optional<FileStamp> stamp;
  if (folder && cache.folder && *folder == *cache.folder && cache.stamp)
    stamp = Restamp(*cache.stamp);
  else
    stamp = FindFontFile();
  if (!stamp || !cache.stamp || !(*stamp == *cache.stamp)) {
    cache.stamp.reset();
    cache.fonts.Reset();
    // MendFontFileOwnName: the file is opened by the name it was found under;
    // upper-casing the name first would fail on a case-sensitive file system.
    if (stamp && cache.fonts.AddFontFile(stamp->name) > 0) cache.stamp = stamp;
  }
  cache.folder = folder;
#ifdef QUORVA_INOTIFY
  // Only what the folder reports may be left to its watch.
  if (watched && !(cache.stamp && ReportedByItsFolder(cache.stamp->name))) {
    inotify_rm_watch(watch.fd, watch.folder);
    watch.folder = -1;
  }
#endif
  return cache.fonts;
}

}  // namespace

void DrawFontText(int x, int y, int font, int colour, std::string_view text) {
  const fontb::FontList& fonts = CurrentFonts();
  if (fonts.Count() == 0) platform::Fatal("Illegal function call", "pfnts");
  fonts.DrawText(font, x, y - fonts.PixelHeight(font), colour, text);
}

}  // namespace present
