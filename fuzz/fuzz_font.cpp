// Arbitrary bytes as the game's font file: the toolbox reads them as
// DrawFontText does, then every font it took draws every character code,
// partly off the screen, and the font numbers wrap over what was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "present/fontb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fontb = present::fontb;
  static const bool opened = [] {
    platform::headless::Reset();
    platform::OpenScreen();
    return true;
  }();
  (void)opened;
  static const std::string allCodes = [] {
    std::string s;
    for (int c = 0; c < 256; ++c) s += static_cast<char>(c);
    return s;
  }();

  fontb::FontList fonts;
  const int added = fonts.AddFonts(std::vector<std::uint8_t>(data, data + size));
  if (added < 0 || added > fontb::kMaxFonts || added != fonts.Count()) std::abort();
  for (int n = 1; n <= added; ++n) {
    const fontb::FontInfo& info = fonts.Info(n);
    if (info.pixelHeight <= 0 || info.firstChar > info.lastChar) std::abort();
    const int width = fonts.TextWidth(n, allCodes);
    if (fonts.DrawText(n, -7, 470 - info.pixelHeight / 2, n, allCodes) != width) std::abort();
    fontb::Glyph glyph;
    for (int code : {0, info.firstChar, info.defaultChar, info.lastChar, 255})
      if (fonts.GlyphOf(n, code, glyph) && glyph.rows > 0 && !glyph.bits) std::abort();
  }
  if (added > 0) {
    // A number out of range wraps onto one of the fonts added.
    for (int n : {0, -5, added + 1, 10, 32767})
      if (&fonts.Info(n) != &fonts.Info(n <= 0 ? 1 : (n - 1) % added + 1)) std::abort();
  }
  return 0;
}
