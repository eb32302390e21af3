// The spot board: where each of the 100 spots lies, and its two looks.
#include "game/spots.h"

#include <string>

#include "game/layout.h"
#include "platform/platform.h"
#include "present/pfnts.h"

namespace quorva {

using namespace platform::colours;

// Card must be 1-4 and number 1-25, since both form indexes here: spot 3 of card 2 is k = 28,
// stored at entries 55 and 56.
void DrawSpot(int card, int number, int outer, int edge, int face) {
  const int k = 25 * (card - 1) + number;
  const layout::Box box = layout::SpotBox(card, number);
  const int left = box.x1, right = box.x2, top = box.y1, bottom = box.y2;
  spotX[2 * k - 1] = static_cast<std::int16_t>(left);
  spotX[2 * k] = static_cast<std::int16_t>(right);
  spotY[2 * k - 1] = static_cast<std::int16_t>(top);
  spotY[2 * k] = static_cast<std::int16_t>(bottom);

  // Each box covers part of the one before, leaving thin borders. Painting starts 4 pixels inside
  // the stored left edge, so neighbours that share two columns never paint over each other.
  if (outer > 0) {
    platform::FillBox(left + 4, top, right, bottom, outer);
    platform::FillBox(left + 5, top + 1, right, bottom, edge);
    platform::FillBox(left + 5, top + 2, right - 2, bottom - 2, face);
  } else {
    // The face sits one pixel further right and down than when raised.
    platform::FillBox(left + 4, top, right, bottom, outer);
    platform::FillBox(left + 6, top + 3, right, bottom, edge);
    platform::FillBox(left + 6, top + 3, right - 1, bottom - 1, face);
  }
}

// Out-of-range values write nothing. Spot 8 of card 2 takes row 1, column 2: point (395, 87).
void DrawSpotLabel(int card, int number, int colour) {
  if (card < 1 || card > 4 || number < 1 || number > 25) return;
  const layout::LabelRow& row = layout::spotLabels[card - 1][(number - 1) / 5];
  present::DrawFontText(row.x[(number - 1) % 5], row.y, layout::captionFont, colour,
                        std::to_string(number));
}

// The label comes last because painting the spot covers its number.
void AnimateSpot(int card, int number, int labelColour) {
  DrawSpot(card, number, kPressed[0], kPressed[1], kPressed[2]);
  platform::Pause(1);
  DrawSpot(card, number, kRaised[0], kRaised[1], kRaised[2]);
  DrawSpotLabel(card, number, labelColour);
}

}  // namespace quorva
