// The pointer without a mouse: arrows step it between the places a press
// acts on, Shift and an arrow nudge it, Enter presses where it is, a pad's
// stick drives it; the game sees only a cursor position and presses.
#include <cstdint>
#include <string>
#include <vector>

#include "game/stops.h"
#include "game_fixture.h"
#include "platform/core.h"

namespace {

using namespace quorva_test;
namespace headless = platform::headless;
namespace layout = quorva::layout;
namespace core = platform::core;
using headless::Arrow;

// A stop by name: "c2 on", "c1 quick", "c4 wipe", "c3 s13", "play", or a
// free pixel "x,y".
struct Spot {
  int x, y;
};
Spot Middle(const layout::Box& b) { return {b.x1 + (b.x2 - b.x1) / 2, b.y1 + (b.y2 - b.y1) / 2}; }
Spot Named(const std::string& name) {
  if (name == "play") return Middle(layout::buttonRegions[layout::playRegion]);
  if (const auto comma = name.find(','); comma != std::string::npos)
    return {std::stoi(name.substr(0, comma)), std::stoi(name.substr(comma + 1))};
  const int card = name[1] - '0';
  const std::string what = name.substr(3);
  if (what == "on") return Middle(layout::buttonRegions[card - 1]);
  if (what == "quick") return Middle(layout::buttonRegions[4 + card - 1]);
  if (what == "wipe") return Middle(layout::buttonRegions[8 + card - 1]);
  return Middle(layout::SpotBox(card, std::stoi(what.substr(1))));
}

core::Arrow ArrowOf(char way) {
  switch (way) {
    case 'L': return core::Arrow::kLeft;
    case 'R': return core::Arrow::kRight;
    case 'U': return core::Arrow::kUp;
    default: return core::Arrow::kDown;
  }
}

Spot PointerNow() {
  Spot s{};
  headless::PointerAt(s.x, s.y);
  return s;
}

class Pointer : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Start();
  }
  // Arrows as the window hands them over: "R", "L", "U", "D", and "+R" with
  // Shift.
  static void Keys(const std::string& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == ' ') continue;
      if (keys[i] == '+') {
        core::NudgePointer(ArrowOf(keys[++i]));
      } else {
        core::StepPointer(ArrowOf(keys[i]));
      }
    }
  }
};

struct Steps {
  const char* from;
  std::vector<int> alsoOn;  // cards switched on besides card 1
  const char* keys;
  const char* to;
};

// Card 1 alone is on, as at the start, unless the case turns others on.
TEST_F(Pointer, ArrowsStepFromPlaceToPlaceAndStopAtTheEdges) {
  const Steps cases[] = {
      // From the start, the pointer on no place at all.
      {"0,0", {}, "R", "c1 on"},
      {"0,0", {}, "D", "c1 on"},
      {"0,0", {}, "L", "0,0"},
      {"0,0", {}, "U", "0,0"},
      // Along a card's rows and columns, one key one place.
      {"c1 on", {}, "R", "c1 s1"},
      {"c1 on", {}, "RRRRR", "c1 s5"},
      {"c1 s1", {}, "DDDD", "c1 s21"},
      {"c1 s21", {}, "UUUU RRRR", "c1 s5"},
      {"c1 s13", {}, "LURD", "c1 s13"},
      // The top left corner holds the pointer; so do the others.
      {"c1 on", {}, "U", "c1 on"},
      {"c1 on", {}, "L", "c1 on"},
      {"c1 s1", {}, "U", "c1 s1"},
      {"play", {}, "R", "play"},
      {"play", {}, "D", "play"},
      {"play", {}, "U", "play"},
      {"c3 wipe", {}, "L", "c3 wipe"},
      {"c3 wipe", {}, "D", "c3 wipe"},
      {"c2 s5", {2}, "R", "c2 s5"},
      {"c2 s5", {2}, "U", "c2 s5"},
      {"c4 s25", {4}, "D", "c4 s25"},
      // A control column between its spots and the next card's.
      {"c1 s5", {}, "R", "c2 on"},
      {"c1 s15", {}, "R", "c2 quick"},
      {"c1 s20", {}, "R", "c2 wipe"},
      {"c1 on", {}, "DD", "c1 wipe"},
      {"c1 s6", {}, "L", "c1 quick"},
      {"c1 s21", {}, "L", "c1 wipe"},
      {"c1 wipe", {}, "R", "c1 s16"},
      {"c2 on", {2}, "L", "c1 s5"},
      // Spots of a card that is off are no places: the pointer passes them.
      {"c2 on", {}, "R", "c2 on"},
      {"c2 on", {2}, "R", "c2 s1"},
      {"c1 wipe", {}, "D", "c3 on"},
      {"c1 s21", {}, "D", "c3 on"},
      {"c1 s21", {3}, "D", "c3 s1"},
      {"c3 wipe", {}, "RR", "play"},
      {"play", {}, "L", "c4 wipe"},
      {"play", {4}, "L", "c4 s25"},
      {"c4 s25", {4}, "R", "play"},
      // Shift moves a few pixels, anywhere, and the next arrow goes on
      // from the place the pointer is in.
      {"c1 on", {}, "+R +R +D", "51,50"},
      {"c1 on", {}, "+R +R +R R", "c1 s1"},
      {"0,0", {}, "+L +U", "0,0"},
      {"639,479", {}, "+R +D", "639,479"},
      // Off every place, the nearest that way.
      {"250,240", {}, "U", "c1 s25"},
      {"600,20", {}, "L", "c2 on"},
  };
  for (const Steps& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.keys);
    quorva::cardOn[2] = quorva::cardOn[3] = quorva::cardOn[4] = 0;
    for (int card : c.alsoOn) quorva::cardOn[card] = -1;
    quorva::TellPointerStops();
    const Spot from = Named(c.from), to = Named(c.to);
    core::MoveMouse(from.x, from.y);
    Keys(c.keys);
    const Spot at = PointerNow();
    EXPECT_EQ(at.x, to.x) << "to " << c.to;
    EXPECT_EQ(at.y, to.y) << "to " << c.to;
  }
}

}  // namespace
