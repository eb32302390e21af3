// The pointer without a mouse: arrows step it between the places a press
// acts on, Shift and an arrow nudge it, Enter presses where it is, a pad's
// stick drives it; the game sees only a cursor position and presses.
#include <cstdint>
#include <filesystem>
#include <functional>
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
    quorva::TellPointerStops(quorva::cardOn);
    const Spot from = Named(c.from), to = Named(c.to);
    core::MoveMouse(from.x, from.y);
    Keys(c.keys);
    const Spot at = PointerNow();
    EXPECT_EQ(at.x, to.x) << "to " << c.to;
    EXPECT_EQ(at.y, to.y) << "to " << c.to;
  }
}

// What a run shows and sounds, wait by wait: the picture, the notes and
// the virtual time at every pause, note and frame.
struct Session {
  std::vector<std::string> waits;
  std::vector<std::uint8_t> last;
  std::vector<std::uint8_t> jackpot;
  int frames = 0;
};

class KeyboardPlay : public GameTest {
 protected:
  // From a fresh start with no jackpot file, the script, the game until its
  // end.
  Session Play(const std::function<void(double)>& script) {
    std::filesystem::remove(folder_.path() / "jackpot.odf");
    headless::Reset(kStartTime);
    quorva::ClearGameState();
    Session run;
    headless::OnWait([&run](platform::Wait kind, std::string_view notes) {
      const std::vector<std::uint8_t> now = Screen();
      run.waits.push_back(std::to_string(static_cast<int>(kind)) + " " + std::string(notes) + " " +
                          std::to_string(headless::Now()) + " " +
                          std::to_string(std::hash<std::string_view>{}(std::string_view(
                              reinterpret_cast<const char*>(now.data()), now.size()))));
    });
    script(kStartTime + 30);
    const auto ended = EndOf([] {
      quorva::StartGame();
      quorva::MainLoop();
      quorva::QuitGame();
    });
    EXPECT_EQ(ended.status, 0);
    run.last = Screen();
    run.jackpot = ReadBytes(folder_.path() / "jackpot.odf");
    run.frames = headless::FramesShown();
    return run;
  }
};

// A quick pick on card 1 and a play, once by mouse and once by the arrow
// keys and Enter alone: the same pictures at the same moments, the same
// notes, the same draw and jackpot file.
TEST_F(KeyboardPlay, AQuickPickAndAPlayByKeysDrawWhatTheMouseDraws) {
  const Session mouse = Play([](double t) {
    ScriptPressAt("card1_quick", t);
    ScriptPressAt("play_button", t + 20);
  });
  const Session keys = Play([](double t) {
    // From the start in the top left corner: to card 1's On/Off, then down
    // to its Quick Pick.
    headless::ScriptArrow(Arrow::kRight, t);
    headless::ScriptArrow(Arrow::kDown, t);
    headless::ScriptEnter(t);
    // Down the control columns of cards 1 and 3, across to card 4's Wipe
    // Card and on to Play.
    for (Arrow a : {Arrow::kDown, Arrow::kDown, Arrow::kDown, Arrow::kDown, Arrow::kRight, Arrow::kRight})
      headless::ScriptArrow(a, t + 20);
    headless::ScriptEnter(t + 20);
  });
  ASSERT_GT(mouse.frames, 0) << "no play was made: the balls never rolled";
  EXPECT_EQ(keys.frames, mouse.frames);
  ASSERT_EQ(keys.waits.size(), mouse.waits.size());
  for (std::size_t i = 0; i < mouse.waits.size(); ++i) ASSERT_EQ(keys.waits[i], mouse.waits[i]) << "wait " << i;
  EXPECT_EQ(Differences(keys.last, mouse.last, 0, 0, 639, 479), 0);
  EXPECT_EQ(keys.jackpot, mouse.jackpot);
}

// MendPointerKeysLeavePauses: arrows and Enter typed during a quick pick
// move the pointer at once but leave the pick's pauses whole, as the mouse
// does; Enter is a press, handled at the next turn where the pointer is then.
// A key of the game's own (here 'x') still cuts them.
TEST_F(Pointer, MendPointerKeysLeavePausesDuringAnAction) {
  // A quick pick on a card that holds six picks already, as every one after
  // the first: its whole time.
  ScriptPressAt("card1_quick", headless::Now());
  ASSERT_TRUE(quorva::MainLoopTurn());
  const double t = headless::Now();
  ScriptPressAt("card1_quick", t);
  ASSERT_TRUE(quorva::MainLoopTurn());
  const double whole = headless::Now() - t;

  ScriptPressAt("card1_quick", headless::Now());
  const double begun = headless::Now();
  headless::ScriptArrow(Arrow::kRight, begun + 3.2);
  headless::ScriptArrow(Arrow::kRight, begun + 4.2);
  headless::ScriptEnter(begun + 5.2);
  ASSERT_TRUE(quorva::MainLoopTurn());
  EXPECT_DOUBLE_EQ(headless::Now() - begun, whole);
  const Spot spot12 = Named("c1 s12");
  const Spot during = PointerNow();
  EXPECT_EQ(during.x, spot12.x);
  EXPECT_EQ(during.y, spot12.y);
  // The press typed during the pick, at the next turn: spot 12's notes.
  headless::ClearNotes();
  ASSERT_TRUE(quorva::MainLoopTurn());
  EXPECT_EQ(quorva::leftPresses, 1);
  EXPECT_EQ(quorva::mouseX, spot12.x);
  EXPECT_EQ(quorva::mouseY, spot12.y);
  EXPECT_EQ(headless::NoteLetters().substr(0, 2), "de");

  ScriptPressAt("card1_quick", headless::Now());
  const double cut = headless::Now();
  headless::ScriptKey('x', cut + 3.2);
  ASSERT_TRUE(quorva::MainLoopTurn());
  EXPECT_LT(headless::Now() - cut, whole - 1.0);
}

struct Lean {
  double x, y, seconds;
  const char* from;
  const char* to;
};

// A pad's stick drives the pointer, faster the further it leans, and not at
// all inside its dead zone; the pointer stays on the screen.
TEST_F(Pointer, TheStickDrivesThePointerFasterTheFurtherItLeans) {
  const Lean cases[] = {
      {1.0, 0.0, 0.5, "20,200", "320,200"},    // all the way: 600 pixels a second
      {0.6, 0.0, 1.0, "20,200", "170,200"},    // half beyond the dead zone: a quarter
      {-0.6, 0.0, 1.0, "200,200", "50,200"},
      {0.0, 1.0, 0.25, "20,100", "20,250"},
      {0.15, 0.1, 2.0, "20,200", "20,200"},    // inside the dead zone
      {0.0, -1.0, 2.0, "300,100", "300,0"},    // held against the edge
      {1.0, 1.0, 2.0, "300,100", "639,479"},
  };
  for (const Lean& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " leaning " + std::to_string(c.x) + "," + std::to_string(c.y));
    const Spot from = Named(c.from), to = Named(c.to);
    core::MoveMouse(from.x, from.y);
    const double t = headless::Now();
    headless::ScriptStick(c.x, c.y, t);
    headless::ScriptStick(0, 0, t + c.seconds);
    while (headless::ScriptPending()) ASSERT_TRUE(quorva::MainLoopTurn());
    const Spot at = PointerNow();
    EXPECT_NEAR(at.x, to.x, 1);
    EXPECT_NEAR(at.y, to.y, 1);
  }
}

}  // namespace
