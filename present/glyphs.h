// The glyphs a font has drawn: on the desktop each of the codes 0 to 255 is
// taken from FreeType once and kept (present/glyphs.cpp); the browser's
// download is kept small, and its build takes every glyph from FreeType each
// time (present/web/glyphs.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "present/fontb.h"

namespace present::fontb {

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
