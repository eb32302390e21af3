// The glyphs a font has drawn: on the desktop each of the codes 0 to 255 is
// taken from FreeType once and kept (present/glyphs.cpp); the browser's
// download is kept small, and its build takes every glyph from FreeType each
// time (present/web/glyphs.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace present::fontb {

// One glyph as drawn: `rows` rows (the font's pixel height) of `pitch` bytes,
// most significant bit leftmost; the pen then moves `advance` pixels right.
// `bits` stays valid until the next glyph is taken from the same list.
struct Glyph {
  int advance = 0;
  int columns = 0;
  int rows = 0;
  int pitch = 0;
  const std::uint8_t* bits = nullptr;
};

class GlyphStore {
 public:
  // Gives a glyph as FreeType draws it now: false when it refuses it.
  using Load = bool (*)(const void* font, int code, Glyph& glyph);

  GlyphStore();
  ~GlyphStore();
  GlyphStore(GlyphStore&&) noexcept;
  GlyphStore& operator=(GlyphStore&&) noexcept;

  // The glyph of `code` in `font`: the one kept, or the one `load` gives.
  bool Get(const void* font, Load load, int code, Glyph& glyph);

 private:
  struct Kept;
  // By code, 1 + its place in `glyphs_`, 0 while not taken.
  std::unique_ptr<std::uint16_t[]> keptAt_;
  std::vector<std::unique_ptr<Kept>> glyphs_;
};

}  // namespace present::fontb
