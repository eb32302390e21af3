// The glyphs a font has drawn, each of the codes 0 to 255 taken from
// FreeType once.
#include "present/glyphs.h"

namespace present::fontb {

// A glyph as FreeType gave it, kept with a copy of its bits.
struct GlyphStore::Kept {
  Glyph glyph;
  std::vector<std::uint8_t> bits;
};

GlyphStore::GlyphStore() = default;
GlyphStore::~GlyphStore() = default;
GlyphStore::GlyphStore(GlyphStore&&) noexcept = default;
GlyphStore& GlyphStore::operator=(GlyphStore&&) noexcept = default;

bool GlyphStore::Get(const void* font, Load load, int code, Glyph& glyph) {
  if (code < 0 || code > 255) return load(font, code, glyph);
  if (!keptAt_) keptAt_ = std::make_unique<std::uint16_t[]>(256);
  if (const std::uint16_t at = keptAt_[code]; at != 0) {
    glyph = glyphs_[at - 1u]->glyph;
    return true;
  }
  // Only a glyph that draws is kept; one that FreeType refuses is asked for
  // again each time, as ever.
  const bool drawn = load(font, code, glyph);
  if (!drawn || glyph.pitch <= 0) return drawn;
  auto kept = std::make_unique<Kept>();
  kept->glyph = glyph;
  if (glyph.bits) {
    const auto bytes = static_cast<std::size_t>(glyph.rows) * static_cast<std::size_t>(glyph.pitch);
    kept->bits.assign(glyph.bits, glyph.bits + bytes);
    kept->glyph.bits = kept->bits.data();
  }
  glyphs_.push_back(std::move(kept));
  keptAt_[code] = static_cast<std::uint16_t>(glyphs_.size());
  glyph = glyphs_.back()->glyph;
  return true;
}

}  // namespace present::fontb
