// The game's icon for the window: 64 x 64 pixels, RGBA row by row.
#pragma once

namespace platform::sdl {

inline constexpr int kWindowIconSize = 64;
extern const unsigned char kWindowIcon[kWindowIconSize * kWindowIconSize * 4];

}  // namespace platform::sdl
