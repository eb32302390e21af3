// The spot board: where each of the 100 spots lies, and its two looks.
#include "game/spots.h"

#include <string>

#include "platform/platform.h"
#include "present/pfnts.h"

namespace quorva {

namespace {

struct LabelRow {
  int y;
  int x[5];
};

// Label places per card and row: the point handed to DrawFontText. Two-digit
// numbers start further left than one-digit ones.
constexpr LabelRow kLabels[4][5] = {
    {{51, {86, 118, 150, 182, 214}},
     {87, {86, 118, 150, 182, 209}},
     {122, {81, 113, 145, 177, 209}},
     {157, {81, 113, 145, 177, 209}},
     {192, {81, 113, 145, 177, 209}}},
    {{51, {331, 364, 395, 426, 457}},
     {87, {331, 364, 395, 426, 454}},
     {122, {326, 358, 390, 422, 454}},
     {157, {326, 358, 390, 422, 454}},
     {192, {327, 359, 390, 423, 454}}},
    {{309, {86, 118, 149, 182, 213}},
     {344, {86, 118, 150, 182, 209}},
     {379, {81, 113, 144, 177, 209}},
     {414, {81, 113, 144, 177, 210}},
     {449, {82, 114, 145, 177, 209}}},
    {{309, {331, 363, 395, 427, 459}},
     {344, {331, 363, 395, 427, 454}},
     {379, {326, 358, 390, 422, 454}},
     {414, {326, 358, 390, 422, 454}},
     {449, {327, 358, 390, 423, 454}}},
};

}  // namespace

void DrawSpot(int card, int number, int outer, int edge, int face) {
  const int k = 25 * (card - 1) + number;
  const int row = (number - 1) / 5 + 1;
  const int column = (number - 1) % 5 + 1;
  const int l = (card == 1 || card == 3) ? 72 : 317;
  const int t = (card == 1 || card == 2) ? 24 : 281;
  const int left = l + 32 * (column - 1);
  const int right = left + 33;
  const int top = t + 35 * (row - 1);
  // Card 1's bottom row ends one pixel higher than the others.
  const int bottom = (card == 1 && row == 5) ? 195 : top + 32;
  spotX[2 * k - 1] = static_cast<std::int16_t>(left);
  spotX[2 * k] = static_cast<std::int16_t>(right);
  spotY[2 * k - 1] = static_cast<std::int16_t>(top);
  spotY[2 * k] = static_cast<std::int16_t>(bottom);

  if (outer > 0) {
    platform::FillBox(left + 4, top, right, bottom, outer);
    platform::FillBox(left + 5, top + 1, right, bottom, edge);
    platform::FillBox(left + 5, top + 2, right - 2, bottom - 2, face);
  } else {
    platform::FillBox(left + 4, top, right, bottom, outer);
    platform::FillBox(left + 6, top + 3, right, bottom, edge);
    platform::FillBox(left + 6, top + 3, right - 1, bottom - 1, face);
  }
}

void DrawSpotLabel(int card, int number, int colour) {
  if (card < 1 || card > 4 || number < 1 || number > 25) return;
  const LabelRow& row = kLabels[card - 1][(number - 1) / 5];
  present::DrawFontText(row.x[(number - 1) % 5], row.y, 4, colour, std::to_string(number));
}

void AnimateSpot(int card, int number, int labelColour) {
  DrawSpot(card, number, 0, 7, 8);
  platform::Pause(1);
  DrawSpot(card, number, 7, 0, 8);
  DrawSpotLabel(card, number, labelColour);
}

}  // namespace quorva
