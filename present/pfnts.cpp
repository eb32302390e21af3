// Text in the raster fonts of the game's font file: the first "*.fon" of the
// data folder, its raster fonts numbered 1 to at most 10 in file order.
#include "present/pfnts.h"

#include <string>

#include "platform/platform.h"
#include "present/fontb.h"

namespace present {

namespace {

// The fonts of the file last read, kept while that file stays as it was.
struct Cache {
  bool loaded = false;
  platform::FileStamp stamp;
  fontb::FontList fonts;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// The font list as the font file of the data folder gives it now: the first
// ordinary file, in the folder's order, whose name ends in ".fon" in any
// case. The folder is searched again only when it may have changed.
const fontb::FontList& CurrentFonts() {
  Cache& cache = TheCache();
  if (cache.loaded && !platform::ChangedSince(cache.stamp)) return cache.fonts;
  std::string name;
  platform::FileStamp stamp;
  const bool found =
      platform::FirstMatch(platform::Folder::kData, "*.fon", name) == platform::FileError::kNone &&
      platform::StampFile(platform::Folder::kData, name, stamp) == platform::FileError::kNone;
  if (!found || !cache.loaded || !(stamp == cache.stamp)) {
    cache.loaded = false;
    cache.fonts.Reset();
    // MendFontFileOwnName: the file is opened by the name it was found under;
    // upper-casing the name first would fail on a case-sensitive file system.
    if (found && cache.fonts.AddFontFile(name) > 0) {
      cache.loaded = true;
      cache.stamp = stamp;
    }
  }
  return cache.fonts;
}

}  // namespace

void DrawFontText(int x, int y, int font, int colour, std::string_view text) {
  const fontb::FontList& fonts = CurrentFonts();
  if (fonts.Count() == 0) platform::Fatal("Illegal function call", "pfnts");
  fonts.DrawText(font, x, y - fonts.PixelHeight(font), colour, text);
}

}  // namespace present
