#include "tools/fon_source.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace fon {

namespace {

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryCloser>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

// A bitmap face opened at its one size.
struct OpenFace {
  Library library;
  Face face;
};

OpenFace Open(const std::string& path) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) throw std::runtime_error("cannot start FreeType");
  OpenFace open{Library(library), nullptr};
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face)) throw std::runtime_error("cannot read " + path);
  open.face.reset(face);
  if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0))
    throw std::runtime_error(path + " is not a bitmap font");
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE))
    throw std::runtime_error(path + " has no Unicode character map");
  return open;
}

int IntegerProperty(FT_Face face, const char* name, int fallback) {
  BDF_PropertyRec p;
  if (FT_Get_BDF_Property(face, name, &p)) return fallback;
  if (p.type == BDF_PROPERTY_TYPE_INTEGER) return static_cast<int>(p.u.integer);
  if (p.type == BDF_PROPERTY_TYPE_CARDINAL) return static_cast<int>(p.u.cardinal);
  return fallback;
}

std::string AtomProperty(FT_Face face, const char* name) {
  BDF_PropertyRec p;
  if (FT_Get_BDF_Property(face, name, &p) || p.type != BDF_PROPERTY_TYPE_ATOM || !p.u.atom)
    return {};
  return p.u.atom;
}

// A glyph's ink as pixels relative to its origin on the baseline: x to the
// right, up counted in rows, 1 for the row just above the baseline.
struct Ink {
  int advance = 0;
  std::vector<std::pair<int, int>> pixels;  // (x, up)
};

Ink LoadInk(FT_Face face, FT_UInt index) {
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
    throw std::runtime_error("cannot load a glyph");
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  Ink ink;
  ink.advance = static_cast<int>(slot->advance.x >> 6);
  for (unsigned r = 0; r < bitmap.rows; ++r) {
    const unsigned char* row = bitmap.buffer + static_cast<long>(r) * bitmap.pitch;
    for (unsigned c = 0; c < bitmap.width; ++c) {
      const bool set = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                           ? (row[c / 8] & (0x80 >> (c % 8))) != 0
                           : row[c] >= 128;
      if (set)
        ink.pixels.emplace_back(slot->bitmap_left + static_cast<int>(c),
                                slot->bitmap_top - static_cast<int>(r));
    }
  }
  return ink;
}

}  // namespace

std::uint32_t WindowsToUnicode(int code) {
  static const std::uint32_t k128To159[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (code < 32 || code == 127 || code > 255) return 0;
  if (code >= 128 && code < 160) return k128To159[code - 128];
  return static_cast<std::uint32_t>(code);
}

RasterFont ReadRasterFont(const SourceFace& source) {
  const OpenFace open = Open(source.path);
  const FT_Face face = open.face.get();

  RasterFont font;
  font.faceName = source.faceName;
  font.copyright = source.copyright;
  font.firstChar = 32;
  font.lastChar = 255;
  font.defaultChar = '?';
  font.breakChar = ' ';
  font.charset = 0;
  font.points = (IntegerProperty(face, "POINT_SIZE", 0) + 5) / 10;
  font.verticalDpi = IntegerProperty(face, "RESOLUTION_Y", 96);
  font.horizontalDpi = IntegerProperty(face, "RESOLUTION_X", font.verticalDpi);
  const std::string weight = AtomProperty(face, "WEIGHT_NAME");
  font.weight = weight == "Bold" || weight == "bold" ? 700 : 400;
  const std::string slant = AtomProperty(face, "SLANT");
  font.italic = slant == "I" || slant == "O" || slant == "i" || slant == "o";

  const FT_UInt fallback = FT_Get_Char_Index(face, '?');
  if (!fallback) throw std::runtime_error(source.path + " has no '?'");
  std::vector<Ink> inks;
  int top = INT_MIN;
  int bottom = INT_MAX;
  for (int code = font.firstChar; code <= font.lastChar; ++code) {
    const std::uint32_t u = WindowsToUnicode(code);
    FT_UInt index = u ? FT_Get_Char_Index(face, u) : 0;
    if (!index) index = fallback;
    inks.push_back(LoadInk(face, index));
    for (const auto& [x, up] : inks.back().pixels) {
      top = std::max(top, up);
      bottom = std::min(bottom, up);
    }
  }
  const FT_Size_Metrics& metrics = face->size->metrics;
  int ascent = IntegerProperty(face, "FONT_ASCENT", static_cast<int>(metrics.ascender >> 6));
  int descent = IntegerProperty(face, "FONT_DESCENT", static_cast<int>(-(metrics.descender >> 6)));
  if (top != INT_MIN) {
    ascent = std::max(ascent, top);
    descent = std::max(descent, 1 - bottom);
  }
  font.ascent = ascent;
  font.pixelHeight = ascent + descent;
  font.internalLeading =
      std::max(0, font.pixelHeight - IntegerProperty(face, "PIXEL_SIZE", font.pixelHeight));

  for (const Ink& ink : inks) {
    int left = INT_MAX;
    int right = INT_MIN;
    for (const auto& [x, up] : ink.pixels) {
      left = std::min(left, x);
      right = std::max(right, x);
    }
    int width = std::max(ink.advance, 0);
    int shift = 0;
    if (!ink.pixels.empty()) {
      const int inkWidth = right - left + 1;
      width = std::max(width, inkWidth);
      shift = std::clamp(left, 0, width - inkWidth) - left;
    }
    RasterGlyph glyph = BlankGlyph(width, font.pixelHeight);
    for (const auto& [x, up] : ink.pixels) SetPixel(glyph, x + shift, ascent - up);
    font.glyphs.push_back(std::move(glyph));
  }
  return font;
}

ReportFace ReadReportFace(const std::string& path) {
  const OpenFace open = Open(path);
  const FT_Face face = open.face.get();
  const FT_Size_Metrics& metrics = face->size->metrics;
  const int ascent = IntegerProperty(face, "FONT_ASCENT", static_cast<int>(metrics.ascender >> 6));
  const int descent =
      IntegerProperty(face, "FONT_DESCENT", static_cast<int>(-(metrics.descender >> 6)));
  ReportFace report;
  report.height = ascent + descent;
  for (int code = 32; code <= 126; ++code) {
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    if (!index) throw std::runtime_error(path + " lacks a printable ASCII character");
    const Ink ink = LoadInk(face, index);
    if (code == 32) report.width = ink.advance;
    if (ink.advance != report.width || report.width < 1 || report.width > 8)
      throw std::runtime_error(path + " is not a fixed face at most 8 pixels wide");
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(report.height), 0);
    for (const auto& [x, up] : ink.pixels) {
      const int row = ascent - up;
      if (x < 0 || x >= report.width || row < 0 || row >= report.height)
        throw std::runtime_error(path + " has ink outside its cells");
      rows[static_cast<std::size_t>(row)] |= static_cast<std::uint8_t>(0x80 >> x);
    }
    report.rows.insert(report.rows.end(), rows.begin(), rows.end());
  }
  return report;
}

std::string ReportFontSource(const ReportFace& face, const std::string& origin) {
  std::string s;
  s += "// The built-in face of the error report: characters 32 to 126, one byte a\n";
  s += "// row, most significant bit leftmost.\n";
  s += "// Made by tools/mkfon from " + origin + "; do not edit.\n";
  s += "#include \"platform/core.h\"\n\n";
  s += "namespace platform::core {\n\n";
  s += "const int kReportGlyphWidth = " + std::to_string(face.width) + ";\n";
  s += "const int kReportGlyphHeight = " + std::to_string(face.height) + ";\n";
  s += "const std::uint8_t kReportFont[95 * " + std::to_string(face.height) + "] = {\n";
  for (int code = 32; code <= 126; ++code) {
    char name[16];
    if (code == '\\')
      std::snprintf(name, sizeof name, "backslash");
    else
      std::snprintf(name, sizeof name, "'%c'", code);
    s += "    /* " + std::string(name) + " */";
    for (int row = 0; row < face.height; ++row) {
      char byte[8];
      std::snprintf(byte, sizeof byte, " 0x%02X,",
                    face.rows[static_cast<std::size_t>((code - 32) * face.height + row)]);
      s += byte;
    }
    s += "\n";
  }
  s += "};\n\n}  // namespace platform::core\n";
  return s;
}

}  // namespace fon
