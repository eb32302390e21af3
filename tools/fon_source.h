// Reads the bitmap faces that mkfon converts: X11 bitmap fonts (PCF, also
// gzipped) through FreeType, into the raster fonts of the game's font file and
// into the built-in face of the error report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fon_writer.h"

namespace fon {

// Where a face comes from and what its .FNT header says about it.
struct SourceFace {
  std::string path;       // a bitmap font file FreeType reads
  std::string faceName;   // the .FNT face name
  std::string copyright;  // the .FNT copyright field, at most 60 bytes
};

// The Unicode character that a code of the Windows character set stands for,
// or 0 for the five codes it leaves undefined (and for 127).
std::uint32_t WindowsToUnicode(int code);

// The face as a raster font of the codes 32 to 255 of the Windows character
// set, default character '?'. The cell holds every glyph's ink: its ascent and
// descent are the face's, grown where a glyph reaches further, and a glyph
// whose ink lies outside its advance is moved into it or, when wider, gets a
// wider cell. Codes the face lacks draw as '?'. Throws std::runtime_error
// when the face cannot be read.
RasterFont ReadRasterFont(const SourceFace& source);

// A fixed-width face as the error report's built-in font: the characters 32
// to 126, each `height` bytes, one a row, most significant bit leftmost.
struct ReportFace {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rows;  // 95 * height bytes
};
ReportFace ReadReportFace(const std::string& path);

// The C++ source of platform/report_font.cpp for that face.
std::string ReportFontSource(const ReportFace& face, const std::string& origin);

}  // namespace fon
