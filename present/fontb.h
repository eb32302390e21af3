// The font toolbox: the raster fonts of Windows font files ("*.fon") read
// through FreeType's Windows FNT driver, numbered, measured and drawn pixel
// by pixel onto the screen with a transparent background.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "present/glyphs.h"  // Glyph

namespace present::fontb {

// The list holds at most this many fonts; further fonts of a file are ignored.
inline constexpr int kMaxFonts = 10;

// What the game takes from a font's .FNT header.
struct FontInfo {
  int version = 0;      // 0x200 or 0x300
  int pixelHeight = 0;  // the rows of a character cell
  int ascent = 0;       // rows of the cell above the baseline
  int firstChar = 0;
  int lastChar = 0;
  int defaultChar = 0;  // a character code, drawn for codes outside the range
  int points = 0;
  std::string faceName;
};

// The list of available fonts. Font numbers run from 1 to Count(); a number
// above Count() wraps, ((n - 1) mod Count()) + 1, and 0 or below means font 1.
class FontList {
 public:
  FontList();
  ~FontList();
  FontList(FontList&&) noexcept;
  FontList& operator=(FontList&&) noexcept;
  FontList(const FontList&) = delete;
  FontList& operator=(const FontList&) = delete;

  // Empties the list and drops all glyph data.
  void Reset();
  // Adds the raster fonts of a font file, given as its bytes, in the order of
  // its font resources, while the list has room; fonts whose type field is
  // not 0 (vector fonts and others) and fonts that cannot be read are skipped
  // and take no number. Returns how many joined;
  // 0 for anything that is not a new-style executable holding raster fonts.
  int AddFonts(std::vector<std::uint8_t> file);
  // The same for a file of the game's data folder by name; 0 when it cannot
  // be read.
  int AddFontFile(const std::string& name);
  int Count() const;

  const FontInfo& Info(int font) const;
  int PixelHeight(int font) const;

  // The glyph that draws code (of the Windows character set) in the font:
  // the default character's for a code outside the font's range. False, and
  // an empty glyph, when the font's data for it cannot be read.
  bool GlyphOf(int font, int code, Glyph& glyph) const;
  // The width of text in the font, in pixels, as DrawText advances over it.
  int TextWidth(int font, std::string_view text) const;
  // Draws text in the font with the top left of its first character cell at
  // (x, top), characters advancing to the right: every set pixel of a glyph
  // in TextColour(colour), every other pixel left as it is, pixels off the
  // screen skipped. Codes 128 to 255 are PC codes (see PcToWindows). Returns
  // the width drawn.
  int DrawText(int font, int x, int top, int colour, std::string_view text) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The Windows character set code of a PC character set (code page 437) code:
// codes below 128 stay, codes 128 to 255 become their counterpart or '_'.
std::uint8_t PcToWindows(std::uint8_t code);

// The colour text is drawn in: the absolute value, 16 and above as 15.
int TextColour(int colour);

}  // namespace present::fontb
