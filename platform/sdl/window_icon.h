// The game's icon for the window: the 64-pixel image of data/icons/quorva.ico
// (the same pixels as quorva-64.png), built into the program by the build
// (cmake/embed.cmake), so the window has its icon wherever the program runs,
// data folder or none, and takes it without decoding a PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::sdl {

// The icon's bitmap as the ICO file holds it: a 40-byte header, then the
// rows of 32-bit pixels (blue, green, red, alpha) from the bottom row up,
// then the 1-bit mask.
extern const unsigned char kWindowIconBitmap[];
extern const std::size_t kWindowIconBitmapSize;

// The icon's pixels, red, green, blue and alpha from the top row down;
// false (and nothing) when the bitmap is not one of 32-bit pixels.
inline bool WindowIconPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
  const auto at = [](std::size_t i, int n) {
    std::uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = v << 8 | kWindowIconBitmap[i + static_cast<std::size_t>(k)];
    return v;
  };
  rgba.clear();
  if (kWindowIconBitmapSize < 40 || at(0, 4) != 40 || at(14, 2) != 32 || at(16, 4) != 0) return false;
  width = static_cast<int>(at(4, 4));
  height = static_cast<int>(at(8, 4)) / 2;  // the pixels' rows and the mask's
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  if (width <= 0 || height <= 0 || 40 + row * static_cast<std::size_t>(height) > kWindowIconBitmapSize) return false;
  rgba.resize(row * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const unsigned char* from = kWindowIconBitmap + 40 + row * static_cast<std::size_t>(height - 1 - y);
    std::uint8_t* to = rgba.data() + row * static_cast<std::size_t>(y);
    for (std::size_t x = 0; x < row; x += 4) {
      to[x] = from[x + 2];
      to[x + 1] = from[x + 1];
      to[x + 2] = from[x];
      to[x + 3] = from[x + 3];
    }
  }
  return true;
}

}  // namespace platform::sdl
