// Writes Windows raster font files: version 2 .FNT font resources packed into
// a new-style (NE) executable, the form of the game's "*.fon" file. Used by
// mkfon and by the tests, which build their own small font files with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fon {

// One character cell: `width` columns by the font's pixel height rows, row by
// row, (width + 7) / 8 bytes a row, most significant bit leftmost.
struct RasterGlyph {
  int width = 0;
  std::vector<std::uint8_t> rows;
};

// A raster font as the .FNT header describes it. Character codes run from
// firstChar to lastChar, one glyph each; defaultChar and breakChar are codes
// (the file stores them counted from firstChar).
struct RasterFont {
  std::string faceName;
  std::string copyright;  // at most 60 bytes
  int points = 0;
  int verticalDpi = 96;
  int horizontalDpi = 96;
  int ascent = 0;
  int pixelHeight = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int weight = 400;
  bool italic = false;
  int charset = 0;    // 0: the Windows character set
  int family = 0x20;  // a sans serif face
  int firstChar = 32;
  int lastChar = 32;
  int defaultChar = 32;
  int breakChar = 32;
  std::vector<RasterGlyph> glyphs;  // lastChar - firstChar + 1 of them
};

// An empty glyph of the given width for a font of the given height.
RasterGlyph BlankGlyph(int width, int pixelHeight);
void SetPixel(RasterGlyph& glyph, int column, int row);

// The font as a version 2 .FNT resource. Throws std::invalid_argument when the
// font is inconsistent or does not fit the format's 16-bit offsets.
std::vector<std::uint8_t> EncodeFnt(const RasterFont& font);

// A small vector (stroke) font resource of the given cell height with the
// characters 32 to 126 and no strokes: a font the game cannot use.
std::vector<std::uint8_t> EncodeVectorFnt(const std::string& faceName, int pixelHeight);

// The new-style executable holding the given .FNT resources in this order,
// with its font directory. moduleName goes into the resident name table,
// description (such as "FONTRES 100,96,96 : Name") into the non-resident one.
std::vector<std::uint8_t> WriteFontFile(const std::vector<std::vector<std::uint8_t>>& fonts,
                                        const std::string& moduleName,
                                        const std::string& description);

}  // namespace fon
