// Where the 100 spots lie and how one is painted.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace quorva {

// Bounds of every spot, indexed from 1: spot k's left and right edges at
// 2k - 1 and 2k of spotX, its top and bottom at the same places of spotY.
// Packed so because they are state filled by painting, not layout: DrawSpot
// stores a spot's bounds each time it paints it (start-up paints all 100)
// and the press test reads what was stored. Where the spots lie is in the
// layout table.
inline std::int16_t spotX[201];
inline std::int16_t spotY[201];

// Stores the spot's bounds, then paints it: raised when outer > 0, pressed
// otherwise.
void DrawSpot(int card, int number, int outer, int edge, int face);
// Writes the spot's number at its label place in font 4.
void DrawSpotLabel(int card, int number, int colour);

// A spot taken on or off a card: pressed, a one-second pause, raised again,
// and its number written in the given colour.
void AnimateSpot(int card, int number, int labelColour);

// The colour sets of the spot's two ordinary looks.
inline constexpr int kRaised[3] = {platform::colours::kLightGrey, platform::colours::kBlack,
                                   platform::colours::kDarkGrey};
inline constexpr int kPressed[3] = {platform::colours::kBlack, platform::colours::kLightGrey,
                                    platform::colours::kDarkGrey};

}  // namespace quorva
