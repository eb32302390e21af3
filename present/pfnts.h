// Text in the raster fonts of the game's font file.
#pragma once

#include <string_view>

namespace present {

// Writes text with the character cells on rows y - h to y - 1 (h the font's
// pixel height) and x the left edge of the first character; no background.
// font is a font number of the file (wrapping past the last font, 0 or below
// meaning font 1); colour its absolute value, 16 and above drawn as 15.
void DrawFontText(int x, int y, int font, int colour, std::string_view text);

}  // namespace present
