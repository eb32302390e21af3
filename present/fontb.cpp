#include "present/fontb.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_MODULE_H
#include FT_WINFONTS_H

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/platform.h"

#ifndef QUORVA_FREETYPE_SHARED
// FreeType's Windows FNT driver, as its own list of modules names it.
extern "C" const FT_Module_Class winfnt_driver_class;
#endif

namespace present::fontb {

namespace {

// Code page 437 codes 128 to 255 in the Windows character set.
constexpr std::uint8_t kPcHigh[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x5F, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0x5F, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F,
    0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F,
    0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F,
    0x5F, 0xDF, 0x5F, 0x5F, 0x5F, 0x5F, 0xB5, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F,
    0x5F, 0xB1, 0x5F, 0x5F, 0x5F, 0x5F, 0xF7, 0x5F, 0xB0, 0x5F, 0xB7, 0x5F, 0x5F, 0xB2, 0x5F, 0xA0,
};

// A file is a new-style executable when its DOS header points to "NE".
bool IsNewStyleExecutable(const std::vector<std::uint8_t>& file) {
  if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z') return false;
  const std::size_t at =
      static_cast<std::size_t>(file[0x3C]) | static_cast<std::size_t>(file[0x3D]) << 8 |
      static_cast<std::size_t>(file[0x3E]) << 16 | static_cast<std::size_t>(file[0x3F]) << 24;
  return at < file.size() - 1 && file[at] == 'N' && file[at + 1] == 'E';
}

struct Font {
  FT_Face face = nullptr;
  FontInfo info;
  GlyphStore kept;  // the glyphs drawn so far
};

}  // namespace

struct FontList::Impl {
  FT_Library library = nullptr;
  // The files' bytes stay while their faces are open: FreeType reads from them.
  std::vector<std::unique_ptr<std::vector<std::uint8_t>>> files;
  std::vector<Font> fonts;

  FT_MemoryRec_ memory{nullptr, Allocate, Release, Reallocate};

  // A library of the Windows FNT driver alone: the font file holds nothing
  // else, and a library with every driver starts (and maps) all of them.
  Impl() {
    if (FT_New_Library(&memory, &library)) {
      library = nullptr;
      return;
    }
#ifdef QUORVA_FREETYPE_SHARED
    // The system's shared library keeps its drivers to itself: all of them.
    FT_Add_Default_Modules(library);
#else
    if (FT_Add_Module(library, &winfnt_driver_class)) {
      FT_Done_Library(library);
      library = nullptr;
    }
#endif
  }
  ~Impl() {
    Clear();
    if (library) FT_Done_Library(library);
  }
  static void* Allocate(FT_Memory, long size) { return std::malloc(static_cast<std::size_t>(size)); }
  static void Release(FT_Memory, void* block) { std::free(block); }
  static void* Reallocate(FT_Memory, long, long size, void* block) {
    return std::realloc(block, static_cast<std::size_t>(size));
  }
  void Clear() {
    for (Font& f : fonts) FT_Done_Face(f.face);
    fonts.clear();
    files.clear();
  }

  FT_Face OpenFace(const std::vector<std::uint8_t>& file, FT_Long index) const {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), index, &face))
      return nullptr;
    return face;
  }

  // Takes the face into the list when it is a usable raster font.
  // MendFontTypeNotZero: every font whose .FNT type field is not 0 is
  // skipped and takes no number, not only those with the vector bit set.
  bool Adopt(FT_Face face) {
    FT_WinFNT_HeaderRec header;
    const char* format = FT_Get_Font_Format(face);
    if (!format || std::strcmp(format, "Windows FNT") != 0 || FT_Get_WinFNT_Header(face, &header) ||
        header.file_type != 0 || header.pixel_height == 0 || face->num_fixed_sizes < 1 ||
        FT_Select_Size(face, 0) || face->num_charmaps < 1 ||
        FT_Set_Charmap(face, face->charmaps[0])) {
      FT_Done_Face(face);
      return false;
    }
    Font font;
    font.face = face;
    font.info.version = header.version;
    font.info.pixelHeight = header.pixel_height;
    font.info.ascent = header.ascent;
    font.info.firstChar = header.first_char;
    font.info.lastChar = header.last_char;
    font.info.defaultChar = header.first_char + header.default_char;
    font.info.points = header.nominal_point_size;
    font.info.faceName = face->family_name ? face->family_name : "";
    fonts.push_back(std::move(font));
    return true;
  }

  // Not const: a font keeps the glyphs it has drawn.
  Font& ByNumber(int n);
};

FontList::FontList() : impl_(std::make_unique<Impl>()) {}
FontList::~FontList() = default;
FontList::FontList(FontList&&) noexcept = default;
FontList& FontList::operator=(FontList&&) noexcept = default;

void FontList::Reset() { impl_->Clear(); }

int FontList::AddFonts(std::vector<std::uint8_t> bytes) {
  Impl& s = *impl_;
  if (!s.library || !IsNewStyleExecutable(bytes)) return 0;
  auto file = std::make_unique<std::vector<std::uint8_t>>(std::move(bytes));
  FT_Face probe = s.OpenFace(*file, -1);
  if (!probe) return 0;
  const FT_Long faces = probe->num_faces;
  FT_Done_Face(probe);

  int added = 0;
  for (FT_Long i = 0; i < faces && static_cast<int>(s.fonts.size()) < kMaxFonts; ++i)
    if (FT_Face face = s.OpenFace(*file, i); face && s.Adopt(face)) ++added;
  if (added > 0) s.files.push_back(std::move(file));
  return added;
}

int FontList::AddFontFile(const std::string& name) {
  // MendOrdinaryFilesOnly: opened without blocking, and only an ordinary
  // file is read, so a named pipe in its place adds nothing at once.
  std::vector<std::uint8_t> bytes;
  if (platform::ReadWholeFile(platform::Folder::kData, name, bytes) != platform::FileError::kNone)
    return 0;
  return AddFonts(std::move(bytes));
}

int FontList::Count() const { return static_cast<int>(impl_->fonts.size()); }

Font& FontList::Impl::ByNumber(int n) {
  const int k = static_cast<int>(fonts.size());
  return fonts[static_cast<std::size_t>(n <= 0 ? 0 : (n - 1) % k)];
}

const FontInfo& FontList::Info(int font) const { return impl_->ByNumber(font).info; }

int FontList::PixelHeight(int font) const { return Info(font).pixelHeight; }

namespace {

// The glyph as FreeType gives it now.
bool LoadGlyph(const Font& f, int code, Glyph& glyph) {
  glyph = Glyph{};
  // Glyph 0 is the default character.
  FT_UInt index = 0;
  if (code >= f.info.firstChar && code <= f.info.lastChar)
    index = FT_Get_Char_Index(f.face, static_cast<FT_ULong>(code));
  if (FT_Load_Glyph(f.face, index, FT_LOAD_DEFAULT)) return false;
  const FT_GlyphSlot slot = f.face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP || slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
    return false;
  glyph.advance = static_cast<int>(slot->advance.x >> 6);
  glyph.columns = static_cast<int>(slot->bitmap.width);
  glyph.rows = static_cast<int>(slot->bitmap.rows);
  glyph.pitch = slot->bitmap.pitch;
  glyph.bits = slot->bitmap.buffer;
  return glyph.pitch > 0 || glyph.rows == 0;
}

bool LoadFontGlyph(const void* font, int code, Glyph& glyph) {
  return LoadGlyph(*static_cast<const Font*>(font), code, glyph);
}

}  // namespace

bool FontList::GlyphOf(int font, int code, Glyph& glyph) const {
  Font& f = impl_->ByNumber(font);
  return f.kept.Get(&f, LoadFontGlyph, code, glyph);
}

int FontList::TextWidth(int font, std::string_view text) const {
  int width = 0;
  Glyph glyph;
  for (char ch : text) {
    GlyphOf(font, PcToWindows(static_cast<std::uint8_t>(ch)), glyph);
    width += glyph.advance;
  }
  return width;
}

int FontList::DrawText(int font, int x, int top, int colour, std::string_view text) const {
  const int c = TextColour(colour);
  long long pen = x;
  Glyph glyph;
  for (char ch : text) {
    GlyphOf(font, PcToWindows(static_cast<std::uint8_t>(ch)), glyph);
    if (glyph.bits && pen < platform::kScreenWidth && pen + glyph.columns > 0) {
      platform::PlotBits(static_cast<int>(pen), top, glyph.bits, glyph.columns, glyph.rows, glyph.pitch, c);
    }
    pen += glyph.advance;
  }
  return static_cast<int>(pen - x);
}

std::uint8_t PcToWindows(std::uint8_t code) { return code < 128 ? code : kPcHigh[code - 128]; }

int TextColour(int colour) {
  const long long c = colour < 0 ? -static_cast<long long>(colour) : colour;
  return c >= 16 ? 15 : static_cast<int>(c);
}

}  // namespace present::fontb
