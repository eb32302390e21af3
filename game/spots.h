// Where the 100 spots lie and how one is painted.
#pragma once

#include <cstdint>

namespace quorva {

// Bounds of every spot, indexed from 1: spot k's left and right edges at
// 2k - 1 and 2k of spotX, its top and bottom at the same places of spotY.
inline std::int16_t spotX[201];
inline std::int16_t spotY[201];

// Stores the spot's bounds, then paints it: raised when outer > 0, pressed
// otherwise.
void DrawSpot(int card, int number, int outer, int edge, int face);
// Writes the spot's number at its label place in font 4.
void DrawSpotLabel(int card, int number, int colour);

// The three colour sets of the game's spot looks.
inline constexpr int kRaised[3] = {7, 0, 8};
inline constexpr int kPressed[3] = {0, 7, 8};

}  // namespace quorva
