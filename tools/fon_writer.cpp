#include "tools/fon_writer.h"

#include <algorithm>
#include <stdexcept>

namespace fon {

namespace {

constexpr int kFntHeaderBytes = 118;       // a version 2 header
constexpr int kDirEntryHeaderBytes = 113;  // the header fields a font directory repeats
constexpr int kAlignShift = 4;             // resources start on 16-byte boundaries
constexpr int kMzBytes = 0x80;             // the DOS header and its stub program
constexpr int kNeHeaderBytes = 0x40;

class Bytes {
 public:
  void U8(int v) { data_.push_back(static_cast<std::uint8_t>(v & 0xFF)); }
  void U16(int v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(std::uint32_t v) {
    U16(static_cast<int>(v & 0xFFFF));
    U16(static_cast<int>(v >> 16));
  }
  void Text(const std::string& s) {
    for (char c : s) U8(static_cast<unsigned char>(c));
  }
  void Fill(std::size_t size, int v = 0) {
    while (data_.size() < size) U8(v);
  }
  void Align(int shift) { Fill((data_.size() + (1u << shift) - 1) >> shift << shift); }
  void PutU16(std::size_t at, int v) {
    data_.at(at) = static_cast<std::uint8_t>(v & 0xFF);
    data_.at(at + 1) = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  }
  void PutU32(std::size_t at, std::uint32_t v) {
    PutU16(at, static_cast<int>(v & 0xFFFF));
    PutU16(at + 2, static_cast<int>(v >> 16));
  }
  void Append(const std::vector<std::uint8_t>& more) {
    data_.insert(data_.end(), more.begin(), more.end());
  }
  std::size_t size() const { return data_.size(); }
  std::vector<std::uint8_t>& data() { return data_; }

 private:
  std::vector<std::uint8_t> data_;
};

void Require(bool ok, const char* what) {
  if (!ok) throw std::invalid_argument(what);
}

int Get16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b.at(at) | b.at(at + 1) << 8;
}

std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(Get16(b, at)) | static_cast<std::uint32_t>(Get16(b, at + 2))
                                                        << 16;
}

// The header fields up to the character table; the caller patches the size,
// the offsets and the widths.
void WriteHeader(Bytes& out, const RasterFont& f, int type, int avgWidth, int maxWidth,
                 int widthBytes) {
  Require(f.copyright.size() <= 60, "copyright longer than 60 bytes");
  out.U16(0x200);
  out.U32(0);  // size, patched
  out.Text(f.copyright);
  out.Fill(6 + 60);
  out.U16(type);
  out.U16(f.points);
  out.U16(f.verticalDpi);
  out.U16(f.horizontalDpi);
  out.U16(f.ascent);
  out.U16(f.internalLeading);
  out.U16(f.externalLeading);
  out.U8(f.italic ? 1 : 0);
  out.U8(0);  // underline
  out.U8(0);  // strike-out
  out.U16(f.weight);
  out.U8(f.charset);
  out.U16(0);  // pixel width: variable pitch
  out.U16(f.pixelHeight);
  out.U8(f.family | 1);  // low bit: variable pitch
  out.U16(avgWidth);
  out.U16(maxWidth);
  out.U8(f.firstChar);
  out.U8(f.lastChar);
  out.U8(f.defaultChar - f.firstChar);
  out.U8(f.breakChar - f.firstChar);
  out.U16(widthBytes);
  out.U32(0);  // no device name
  out.U32(0);  // face name offset, patched
  out.U32(0);  // bits pointer, filled in when loaded
  out.U32(0);  // bits offset, patched
  out.U8(0);
}

void CheckCodes(const RasterFont& f) {
  Require(f.firstChar >= 0 && f.firstChar <= f.lastChar && f.lastChar <= 255,
          "bad character range");
  Require(f.defaultChar >= f.firstChar && f.defaultChar <= f.lastChar,
          "default char outside the range");
  Require(f.breakChar >= f.firstChar && f.breakChar <= f.lastChar, "break char outside the range");
  Require(f.pixelHeight > 0 && f.ascent >= 0 && f.ascent <= f.pixelHeight, "bad cell height");
}

}  // namespace

RasterGlyph BlankGlyph(int width, int pixelHeight) {
  RasterGlyph g;
  g.width = width;
  g.rows.assign(static_cast<std::size_t>((width + 7) / 8 * pixelHeight), 0);
  return g;
}

void SetPixel(RasterGlyph& glyph, int column, int row) {
  const int pitch = (glyph.width + 7) / 8;
  glyph.rows.at(static_cast<std::size_t>(row * pitch + column / 8)) |=
      static_cast<std::uint8_t>(0x80 >> (column % 8));
}

std::vector<std::uint8_t> EncodeFnt(const RasterFont& f) {
  CheckCodes(f);
  const int count = f.lastChar - f.firstChar + 1;
  Require(static_cast<int>(f.glyphs.size()) == count, "one glyph per character needed");
  int maxWidth = 0;
  int widthBytes = 0;
  for (const RasterGlyph& g : f.glyphs) {
    Require(g.width >= 0 &&
                g.rows.size() == static_cast<std::size_t>((g.width + 7) / 8 * f.pixelHeight),
            "glyph rows do not match its width and the font's height");
    maxWidth = std::max(maxWidth, g.width);
    widthBytes += (g.width + 7) / 8;
  }
  widthBytes += widthBytes & 1;
  int avgWidth = maxWidth;
  if ('x' >= f.firstChar && 'x' <= f.lastChar)
    avgWidth = f.glyphs[static_cast<std::size_t>('x' - f.firstChar)].width;

  Bytes out;
  WriteHeader(out, f, 0, avgWidth, maxWidth, widthBytes);
  // The character table: width and offset of every glyph, and one entry more
  // for the break character's cell, as version 2 fonts carry it.
  const std::size_t table = out.size();
  for (int i = 0; i <= count; ++i) {
    out.U16(0);
    out.U16(0);
  }
  const std::size_t bits = out.size();
  std::vector<int> offsets;
  for (const RasterGlyph& g : f.glyphs) {
    offsets.push_back(static_cast<int>(out.size()));
    const int pitch = (g.width + 7) / 8;
    // Column strips of 8 pixels, left to right, each strip all its rows.
    for (int strip = 0; strip < pitch; ++strip)
      for (int row = 0; row < f.pixelHeight; ++row)
        out.U8(g.rows[static_cast<std::size_t>(row * pitch + strip)]);
  }
  const std::size_t face = out.size();
  out.Text(f.faceName);
  out.U8(0);
  Require(out.size() <= 0xFFFF, "font too large for 16-bit glyph offsets");

  for (int i = 0; i <= count; ++i) {
    const int glyph = i < count ? i : f.breakChar - f.firstChar;
    out.PutU16(table + static_cast<std::size_t>(4 * i),
               f.glyphs[static_cast<std::size_t>(glyph)].width);
    out.PutU16(table + static_cast<std::size_t>(4 * i + 2),
               offsets[static_cast<std::size_t>(glyph)]);
  }
  out.PutU32(2, static_cast<std::uint32_t>(out.size()));
  out.PutU32(105, static_cast<std::uint32_t>(face));
  out.PutU32(113, static_cast<std::uint32_t>(bits));
  return out.data();
}

std::vector<std::uint8_t> EncodeVectorFnt(const std::string& faceName, int pixelHeight) {
  RasterFont f;
  f.faceName = faceName;
  f.copyright = "No strokes";
  f.points = pixelHeight * 72 / 96;
  f.ascent = pixelHeight * 4 / 5;
  f.pixelHeight = pixelHeight;
  f.firstChar = 32;
  f.lastChar = 126;
  f.defaultChar = '?';
  f.breakChar = ' ';
  const int count = f.lastChar - f.firstChar + 1;
  const int width = pixelHeight / 2;

  Bytes out;
  WriteHeader(out, f, 1, width, width, 0);
  // A stroke font's table: offset of its strokes and width, per character.
  const std::size_t table = out.size();
  for (int i = 0; i <= count; ++i) {
    out.U16(0);
    out.U16(width);
  }
  const std::size_t strokes = out.size();
  out.U8(0x80);  // every character shares one empty stroke list: pen up, end
  const std::size_t face = out.size();
  out.Text(faceName);
  out.U8(0);
  for (int i = 0; i <= count; ++i)
    out.PutU16(table + static_cast<std::size_t>(4 * i), static_cast<int>(strokes));
  out.PutU32(2, static_cast<std::uint32_t>(out.size()));
  out.PutU32(105, static_cast<std::uint32_t>(face));
  out.PutU32(113, static_cast<std::uint32_t>(strokes));
  return out.data();
}

std::vector<std::uint8_t> WriteFontFile(const std::vector<std::vector<std::uint8_t>>& fonts,
                                        const std::string& moduleName,
                                        const std::string& description) {
  Require(!fonts.empty() && fonts.size() < 0x7FFF, "no fonts");
  Require(!moduleName.empty() && moduleName.size() < 256 && description.size() < 256, "bad names");

  // The font directory: for every font its ordinal, the header fields up to
  // the face name offset, an empty device name and the face name.
  Bytes dir;
  dir.U16(static_cast<int>(fonts.size()));
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    const std::vector<std::uint8_t>& fnt = fonts[i];
    Require(fnt.size() >= kFntHeaderBytes && Get32(fnt, 2) == fnt.size(), "not a .FNT resource");
    dir.U16(static_cast<int>(i + 1));
    for (int b = 0; b < kDirEntryHeaderBytes; ++b) dir.U8(fnt[static_cast<std::size_t>(b)]);
    dir.U8(0);
    for (std::size_t at = Get32(fnt, 105); at < fnt.size() && fnt[at] != 0; ++at) dir.U8(fnt[at]);
    dir.U8(0);
  }

  // The tables that follow the NE header, offsets counted from it.
  Bytes tables;
  const int resourceTable = kNeHeaderBytes;  // no segments: the segment table is empty
  tables.U16(kAlignShift);
  const std::size_t dirInfo = tables.size() + 8;
  tables.U16(0x8007);  // the font directory
  tables.U16(1);
  tables.U32(0);
  tables.Fill(tables.size() + 12);
  const std::size_t fontInfo = tables.size() + 8;
  tables.U16(0x8008);  // the fonts
  tables.U16(static_cast<int>(fonts.size()));
  tables.U32(0);
  tables.Fill(tables.size() + 12 * fonts.size());
  tables.U16(0);  // end of the resource types
  const int dirName = static_cast<int>(tables.size());
  tables.U8(7);
  tables.Text("FONTDIR");
  tables.U8(0);  // end of the resource names
  const int residentNames = kNeHeaderBytes + static_cast<int>(tables.size());
  tables.U8(static_cast<int>(moduleName.size()));
  tables.Text(moduleName);
  tables.U16(0);
  tables.U8(0);
  const int moduleRefs = kNeHeaderBytes + static_cast<int>(tables.size());
  const int importedNames = moduleRefs;  // no module references
  tables.U8(0);
  const int entryTable = kNeHeaderBytes + static_cast<int>(tables.size());
  tables.U16(0);  // no entry points
  const int entryBytes = 2;
  const int nonResidentNames = kMzBytes + kNeHeaderBytes + static_cast<int>(tables.size());
  tables.U8(static_cast<int>(description.size()));
  tables.Text(description);
  tables.U16(0);
  tables.U8(0);
  const int nonResidentBytes =
      kMzBytes + kNeHeaderBytes + static_cast<int>(tables.size()) - nonResidentNames;

  Bytes out;
  // The DOS header and a stub that says what this file is and ends.
  out.Text("MZ");
  out.U16(kMzBytes);  // bytes in the last page
  out.U16(1);         // pages
  out.U16(0);         // relocations
  out.U16(4);         // header paragraphs
  out.U16(0);         // minimum extra paragraphs
  out.U16(0xFFFF);    // maximum extra paragraphs
  out.U16(0);         // SS
  out.U16(0xB8);      // SP
  out.U16(0);         // checksum
  out.U16(0);         // IP
  out.U16(0);         // CS
  out.U16(0x40);      // relocation table
  out.U16(0);         // overlay
  out.Fill(0x3C);
  out.U32(kMzBytes);  // the new header
  // push cs; pop ds; mov dx, message; mov ah, 9; int 21h; mov ax, 4C01h; int 21h
  for (int b : {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21})
    out.U8(b);
  out.Text("This is a font file, not a DOS program.\r\n$");
  Require(out.size() <= kMzBytes, "stub too long");
  out.Fill(kMzBytes);

  // The new-style header.
  out.Text("NE");
  out.U8(5);  // linker version
  out.U8(10);
  out.U16(entryTable);
  out.U16(entryBytes);
  out.U32(0);       // checksum
  out.U16(0x8000);  // a library module
  out.U16(0);       // automatic data segment
  out.U16(0);       // heap
  out.U16(0);       // stack
  out.U32(0);       // CS:IP
  out.U32(0);       // SS:SP
  out.U16(0);       // segments
  out.U16(0);       // module references
  out.U16(nonResidentBytes);
  out.U16(resourceTable);  // segment table
  out.U16(resourceTable);
  out.U16(residentNames);
  out.U16(moduleRefs);
  out.U16(importedNames);
  out.U32(static_cast<std::uint32_t>(nonResidentNames));
  out.U16(0);  // movable entry points
  out.U16(kAlignShift);
  out.U16(0);  // resource segments
  out.U8(2);   // for Windows
  out.U8(0);
  out.U16(0);  // fast-load area
  out.U16(0);
  out.U16(0);      // code swap area
  out.U16(0x30A);  // Windows 3.10
  const std::size_t tablesAt = out.size();
  out.Append(tables.data());

  // The resources, each on an alignment boundary, and their entries.
  auto place = [&](std::size_t info, const std::vector<std::uint8_t>& data, int id) {
    out.Align(kAlignShift);
    const std::size_t at = out.size();
    Require((at >> kAlignShift) <= 0xFFFF, "font file too large");
    out.Append(data);
    out.Align(kAlignShift);
    const std::size_t entry = tablesAt + info;
    out.PutU16(entry, static_cast<int>(at >> kAlignShift));
    out.PutU16(entry + 2, static_cast<int>((out.size() - at) >> kAlignShift));
    out.PutU16(entry + 4, 0x1C30);  // moveable, pure, discardable
    out.PutU16(entry + 6, id);
  };
  place(dirInfo, dir.data(), dirName);
  for (std::size_t i = 0; i < fonts.size(); ++i)
    place(fontInfo + 12 * i, fonts[i], 0x8000 | static_cast<int>(i + 1));
  return out.data();
}

}  // namespace fon
