// Text in the raster fonts of the game's font file: the first "*.fon" of the
// data folder, its raster fonts numbered 1 to at most 10 in file order.
#include "present/pfnts.h"

#include <string>

#include "platform/platform.h"
#include "present/file_names.h"
#include "present/fontb.h"
#include "present/report_names.h"

namespace present {

namespace {

// The fonts of the file last read, kept while that file stays as it was.
// The rule for looking again: every text asks the file system who the data
// folder and the file read last are now. While both are as they were, the
// fonts stay; when the folder's names changed (a file added, removed or
// renamed), the folder is searched again, and the file is read again when
// the name found or the file's identity (its volume and number, its length,
// its last write) differs from the one read last. Nothing of the check
// outlives the question, so a child of the game checks as its parent does,
// and a link is judged by the file it leads to.
struct Cache {
  bool loaded = false;
  platform::FileIdentity folder;
  std::string name;
  platform::FileIdentity identity;
  fontb::FontList fonts;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

bool Identified(const std::string& name, platform::FileIdentity& identity) {
  return platform::IdentifyFile(platform::Folder::kData, name, identity) == platform::FileError::kNone;
}

// The font list as the font file of the data folder gives it now: the first
// ordinary file, in the folder's order, whose name ends in ".fon" in any
// case.
const fontb::FontList& CurrentFonts() {
  Cache& cache = TheCache();
  // Asked before the file is read, so that a change while it is read is seen
  // at the next text.
  platform::FileIdentity folder, identity;
  const bool folderSeen = platform::IdentifyFolder(platform::Folder::kData, folder) == platform::FileError::kNone;
  if (cache.loaded && folderSeen && folder == cache.folder && Identified(cache.name, identity) &&
      identity == cache.identity)
    return cache.fonts;
  std::string name;
  const bool found =
      platform::FirstMatch(platform::Folder::kData, quorva::kFontPattern, name) == platform::FileError::kNone &&
      Identified(name, identity);
  if (found && cache.loaded && name == cache.name && identity == cache.identity) {
    cache.folder = folder;
    return cache.fonts;
  }
  cache.loaded = false;
  cache.fonts.Reset();
  // MendFontFileOwnName: the file is opened by the name it was found under;
  // upper-casing the name first would fail on a case-sensitive file system.
  if (found && cache.fonts.AddFontFile(name) > 0) {
    cache.loaded = folderSeen;
    cache.folder = folder;
    cache.name = name;
    cache.identity = identity;
  }
  return cache.fonts;
}

}  // namespace

void DrawFontText(int x, int y, int font, int colour, std::string_view text) {
  const fontb::FontList& fonts = CurrentFonts();
  if (fonts.Count() == 0) platform::Fatal(quorva::kIllegalFunctionCall, quorva::kFontsModule);
  fonts.DrawText(font, x, y - fonts.PixelHeight(font), colour, text);
}

}  // namespace present
