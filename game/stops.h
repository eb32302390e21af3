// Where the arrow keys and a pad's D-pad stop the pointer: the places a
// press acts on.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace quorva {

// For each card in turn its three buttons (On/Off, Quick Pick, Wipe Card)
// and, when it is on (-1 in `cardsOn`, indexed from 1), its 25 spots; then
// Play. Each is its press region.
std::vector<platform::Rect> PointerStops(const std::int16_t (&cardsOn)[5]);
// Hands them to the platform; called whenever a card goes on or off.
void TellPointerStops(const std::int16_t (&cardsOn)[5]);

}  // namespace quorva
