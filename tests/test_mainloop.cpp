// The main loop: where presses land, how many count, which keys end it.
#include "game_fixture.h"
#include "platform/core.h"
#include "present/pfnts.h"

namespace {

using namespace quorva_test;
using platform::headless::Now;
using platform::headless::ScriptKey;
using platform::headless::ScriptPress;

class MainLoop : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Start();
  }
};

TEST_F(MainLoop, ButtonRegionsHoldTheirBoundsInclusive) {
  const struct {
    int x, y;
    bool togglesCard1;
  } cases[] = {{21, 25, true}, {65, 67, true}, {20, 25, false}, {66, 67, false},
               {21, 24, false}, {65, 68, false}};
  for (const auto& c : cases) {
    const auto before = quorva::cardOn[1];
    Press(c.x, c.y);
    EXPECT_EQ(quorva::cardOn[1] != before, c.togglesCard1) << c.x << "," << c.y;
  }
}

TEST_F(MainLoop, QuirkUnevenRegionsEachStartTheirOwnAction) {
  // Cards 2 to 4 switch on at their On/Off regions' far corners.
  Press(311, 67);
  Press(23, 282);
  Press(312, 325);
  EXPECT_EQ(quorva::cardOn[2], -1);
  EXPECT_EQ(quorva::cardOn[3], -1);
  EXPECT_EQ(quorva::cardOn[4], -1);
  EXPECT_EQ(quorva::bet, quorva::Money::Cents(200));
  Press(312, 30);  // one past card 2's region
  Press(22, 282);  // one before card 3's
  EXPECT_EQ(quorva::cardOn[2], -1);
  EXPECT_EQ(quorva::cardOn[3], -1);
  // Quick Pick of card 3 reaches down to y 375, below its button.
  Press(21, 375);
  int picked = 0;
  for (int slot = 1; slot <= 6; ++slot) picked += quorva::picks[3][slot] > 0;
  EXPECT_EQ(picked, 6);
  // Wipe Card of card 3 starts at x 21.
  Press(21, 400);
  for (int slot = 1; slot <= 6; ++slot) EXPECT_EQ(quorva::picks[3][slot], 0);
}

TEST_F(MainLoop, PressesBetweenTwoPollsActAsOneAtThePolledPosition) {
  const double t = Now();
  ScriptPressAt("card1_on", t);
  ScriptPressAt("card2_on", t + 0.01);
  platform::headless::SetTime(t + 0.02);
  quorva::MainLoopTurn();
  EXPECT_EQ(quorva::cardOn[1], -1);  // untouched
  EXPECT_EQ(quorva::cardOn[2], -1);  // switched on
  EXPECT_EQ(platform::headless::NoteLetters(), "ab");
}

TEST_F(MainLoop, QuirkPressesActAsOneAtTheNextTurn) {
  const double t = Now();
  ScriptPressAt("card1_quick", t);    // about 9 s of notes and pauses
  ScriptPressAt("card2_on", t + 2.0);  // during the quick pick
  ScriptPressAt("card3_on", t + 3.0);  // during the quick pick
  quorva::MainLoopTurn();
  EXPECT_EQ(quorva::cardOn[2], 0);
  EXPECT_EQ(quorva::cardOn[3], 0);
  quorva::MainLoopTurn();
  EXPECT_EQ(quorva::cardOn[2], 0);   // only the last position counts
  EXPECT_EQ(quorva::cardOn[3], -1);
  EXPECT_EQ(quorva::leftPresses, 2);
}

TEST_F(MainLoop, QuirkRightButtonIgnoredNotEvenToClearTheBand) {
  present::DrawFontText(23, 255, 6, 14, "Six Spots Allready Selected !");
  const Picture before = Screen();
  ScriptPress(30, 30, Now(), platform::headless::Button::kRight);
  ScriptPress(300, 240, Now() + 0.1, platform::headless::Button::kRight);
  platform::headless::SetTime(Now() + 0.2);
  quorva::MainLoopTurn();
  EXPECT_EQ(Differences(before, Screen(), 0, 0, 639, 479), 0);
  EXPECT_EQ(quorva::cardOn[1], -1);
  EXPECT_EQ(quorva::leftPresses, 0);
}

TEST_F(MainLoop, QuirkEveryPressClearsTheBandEvenOnNothing) {
  present::DrawFontText(23, 255, 6, 14, "Six Spots Allready Selected !");
  ASSERT_LT(CountIn(1, 208, 490, 266, 1), 490 * 59);
  Press(600, 300);  // beside the cards, below the Play button
  EXPECT_EQ(CountIn(1, 208, 490, 266, 1), 490 * 59);  // the band, blue again
  EXPECT_EQ(platform::headless::CursorLog().size(), 2u);  // card 1's spot test only
}

TEST_F(MainLoop, EachTurnTakesOneKeyAndOnlyEscapeEnds) {
  ScriptKey('a', Now());
  ScriptKey('q', Now());
  ScriptKey(platform::kEscape, Now());
  EXPECT_TRUE(quorva::MainLoopTurn());
  EXPECT_TRUE(quorva::MainLoopTurn());
  EXPECT_FALSE(quorva::MainLoopTurn());
}

TEST_F(MainLoop, QuirkKeyCutsPausesEscapeDuringAnActionThenTheJackpotIsSaved) {
  const double t = Now();
  ScriptPressAt("card1_quick", t);
  ScriptKey(platform::kEscape, t + 4.0);    // during pass 2
  const auto ended = EndOf([] {
    quorva::MainLoop();
    quorva::QuitGame();
  });
  EXPECT_EQ(ended.status, 0);
  // Pass 1: six notes. Pass 2: the first pauses run their full second, the
  // rest are cut short by the key; the quick pick still completes.
  EXPECT_EQ(platform::headless::NoteLetters(), "cdefgccdefgc");
  for (int slot = 1; slot <= 6; ++slot) EXPECT_GT(quorva::picks[1][slot], 0);
  const double elapsed = platform::headless::Notes().back().start + 0.5 - t;
  EXPECT_LT(elapsed, 6 * 0.5 + 6 * 0.5 + 2 * 18 / 18.2 + 0.01);
  EXPECT_EQ(fs::file_size(quorva::kJackpotFile), 8u);
  EXPECT_FALSE(platform::headless::CursorLog().back().visible);
}

// A turn with nothing to do sleeps until the player does something: the one
// turn takes the press scripted far ahead.
TEST_F(MainLoop, MendIdleWaitOneTurnSleepsUntilTheNextPress) {
  const double t = Now();
  ScriptPressAt("card2_on", t + 100.0);
  EXPECT_TRUE(quorva::MainLoopTurn());
  EXPECT_EQ(quorva::cardOn[2], -1);
  EXPECT_GE(Now(), t + 100.0);
}

// Closing the window (or SIGINT, SIGTERM) in the middle of a quick pick: the
// quick pick completes without its remaining pauses and notes, the loop ends
// and the jackpot is saved.
TEST_F(MainLoop, MendCloseActsAsEscapeCutsTheActionAndSavesTheJackpot) {
  const double t = Now();
  int pauses = 0;
  platform::headless::OnWait([&pauses](platform::headless::Wait w, std::string_view) {
    if (w == platform::headless::Wait::kPause && ++pauses == 1) platform::core::Close();
  });
  ScriptPressAt("card1_quick", t);  // about 9 s of notes and pauses
  quorva::jackpot = quorva::Money{10000100};
  const auto ended = EndOf([] {
    quorva::MainLoop();
    quorva::QuitGame();
  });
  EXPECT_EQ(ended.status, 0);
  for (int slot = 1; slot <= 6; ++slot) EXPECT_GT(quorva::picks[1][slot], 0);
  EXPECT_LT(Now() - t, 6 * 0.5 + 1.0);  // the first pass's notes and no more than one pause
  EXPECT_EQ(ReadBytes(quorva::kJackpotFile),
            (std::vector<std::uint8_t>{0xE4, 0x96, 0x98, 0, 0, 0, 0, 0}));
}

TEST_F(MainLoop, QuitSavesTheJackpotAfterHidingTheCursor) {
  quorva::jackpot = quorva::Money{10000100};
  const auto ended = EndOf([] { quorva::QuitGame(); });
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ReadBytes(quorva::kJackpotFile),
            (std::vector<std::uint8_t>{0xE4, 0x96, 0x98, 0, 0, 0, 0, 0}));
  ASSERT_FALSE(platform::headless::CursorLog().empty());
  EXPECT_FALSE(platform::headless::CursorLog().back().show);
}

}  // namespace
