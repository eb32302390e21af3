// The pointer's stops, from the layout table and the cards that are on.
#include "game/stops.h"

#include "game/layout.h"

namespace quorva {

namespace {

platform::Rect RectOf(const layout::Box& b) {
  return platform::Rect{b.x1, b.y1, b.x2 - b.x1 + 1, b.y2 - b.y1 + 1};
}

}  // namespace

std::vector<platform::Rect> PointerStops(const std::int16_t (&cardsOn)[5]) {
  std::vector<platform::Rect> stops;
  for (int card = 1; card <= 4; ++card) {
    // The regions run On/Off of cards 1-4, then Quick Pick, then Wipe Card.
    for (int button = 0; button < 3; ++button)
      stops.push_back(RectOf(layout::buttonRegions[4 * button + card - 1]));
    if (cardsOn[card] == -1)
      for (int number = 1; number <= 25; ++number)
        stops.push_back(RectOf(layout::SpotBox(card, number)));
  }
  stops.push_back(RectOf(layout::buttonRegions[layout::playRegion]));
  return stops;
}

void TellPointerStops(const std::int16_t (&cardsOn)[5]) {
  const std::vector<platform::Rect> stops = PointerStops(cardsOn);
  platform::SetPointerStops(stops);
}

}  // namespace quorva
