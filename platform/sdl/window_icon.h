// The game's icon for the window: data/icons/quorva-64.png, built into the
// program by the build (cmake/embed.cmake), so the window has its icon
// wherever the program runs, data folder or none.
#pragma once

#include <cstddef>

namespace platform::sdl {

extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPngSize;

}  // namespace platform::sdl
