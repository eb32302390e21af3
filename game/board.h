// What every part of the table draws and plays with: a box of the layout
// filled, and the notes of the six pick slots.
#pragma once

#include <string_view>

#include "game/layout.h"
#include "platform/platform.h"

namespace quorva {

// The note strings of the six pick slots.
inline constexpr std::string_view pickNotes[7] = {"", "c", "d", "e", "f", "g", "c"};

// Fills a box of the layout.
inline void Fill(const layout::Box& box, int colour) {
  platform::FillBox(box.x1, box.y1, box.x2, box.y2, colour);
}

}  // namespace quorva
