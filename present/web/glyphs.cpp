// The browser's glyphs: none kept, so that its download stays small; every
// glyph is taken from FreeType each time it is drawn.
#include "present/glyphs.h"

namespace present::fontb {

struct GlyphStore::Kept {};

GlyphStore::GlyphStore() = default;
GlyphStore::~GlyphStore() = default;
GlyphStore::GlyphStore(GlyphStore&&) noexcept = default;
GlyphStore& GlyphStore::operator=(GlyphStore&&) noexcept = default;

bool GlyphStore::Get(const void* font, Load load, int code, Glyph& glyph) { return load(font, code, glyph); }

}  // namespace present::fontb
