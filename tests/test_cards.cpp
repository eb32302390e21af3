// Playing the cards: picking spots, the stake, quick pick and wipe, and the
// card controls.
#include <array>
#include <map>

#include "game/concoff.h"
#include "game/spots.h"
#include "game_fixture.h"
#include "present/pfnts.h"

namespace {

using namespace quorva_test;
using platform::headless::NoteLetters;
using platform::headless::Notes;
using platform::headless::Now;
namespace layout = quorva::layout;
using namespace platform::colours;

constexpr double kPause = 18.0 / 18.2;

// Where the player sees the stake and the refusal, written out here so that
// a moved box or text shows as a fault: the bet box, blanked black and
// written in red in font 4 from (521, 100); the message band, blue, with
// "Six Spots Allready Selected !" in yellow in font 6 from (23, 255).
constexpr layout::Box kBetBox{518, 78, 598, 97};
constexpr layout::Box kBand{1, 208, 490, 266};
// Card 1's Quick Pick button.
constexpr layout::Box kQuickPickOne{20, 72, 67, 115};

class Cards : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Start();
  }
  static void SetPicks(int card, std::array<int, 6> numbers) {
    for (int slot = 1; slot <= 6; ++slot)
      quorva::picks[card][slot] = static_cast<std::int16_t>(numbers[slot - 1]);
  }
  static std::array<int, 6> PicksOf(int card) {
    std::array<int, 6> out{};
    for (int slot = 1; slot <= 6; ++slot) out[slot - 1] = quorva::picks[card][slot];
    return out;
  }
  // The label colour a spot shows: 14 when its number is yellow, 0 when black.
  static int LabelColour(int card, int number) {
    const int k = 25 * (card - 1) + number;
    const int yellow = CountIn(quorva::spotX[2 * k - 1] + 5, quorva::spotY[2 * k - 1] + 2,
                               quorva::spotX[2 * k] - 2, quorva::spotY[2 * k] - 2, 14);
    return yellow > 0 ? 14 : 0;
  }
  // The colours of the bet box with the given text written as the game does.
  static Picture BetText(const char* text) {
    return WhatIf([text] {
      platform::FillBox(kBetBox.x1, kBetBox.y1, kBetBox.x2, kBetBox.y2, kBlack);
      present::DrawFontText(521, 100, 4, kRed, text);
    });
  }
  static Picture SpotsFull() {
    return WhatIf([] {
      platform::FillBox(kBand.x1, kBand.y1, kBand.x2, kBand.y2, kBlue);
      present::DrawFontText(23, 255, 6, kYellow, "Six Spots Allready Selected !");
    });
  }
};

TEST_F(Cards, SwitchingOffTakesThePicksOffInSlotOrderThenPlaysTheNotes) {
  quorva::cardOn[2] = -1;
  SetPicks(2, {4, 17, 0, 9, 0, 22});
  std::vector<int> animated;  // the spot pressed at each pause
  platform::headless::OnWait([&](platform::headless::Wait wait, std::string_view) {
    if (wait != platform::headless::Wait::kPause) return;
    for (int n = 1; n <= 25; ++n) {
      const int k = 25 + n;
      if (Pixel(quorva::spotX[2 * k - 1] + 4, quorva::spotY[2 * k - 1] + 2) == 0 &&
          Pixel(quorva::spotX[2 * k], quorva::spotY[2 * k - 1] + 10) == 7)
        animated.push_back(n);
    }
  });
  const double t = Now();
  Press("card2_on");
  EXPECT_EQ(animated, (std::vector<int>{4, 17, 9, 22}));
  EXPECT_EQ(PicksOf(2), (std::array<int, 6>{}));
  ASSERT_EQ(NoteLetters(), "cdefgc");
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(Notes()[i].start, t + 4 * kPause + 0.5 * i, 1e-9);
  for (int n : {4, 17, 9, 22}) EXPECT_EQ(LabelColour(2, n), 0) << n;
  EXPECT_EQ(quorva::bet, quorva::Money::Cents(50));
  EXPECT_EQ(Differences(Screen(), BetText("Bet $ .50"), kBetBox), 0);
}

TEST_F(Cards, OnOffOnAgainPlaysItsNotesAndRestoresTheStake) {
  Press("card2_on");
  const quorva::Money afterFirst = quorva::bet;
  EXPECT_EQ(Differences(Screen(), BetText("Bet $1.00"), kBetBox), 0);
  Press("card2_on");
  Press("card2_on");
  EXPECT_EQ(NoteLetters(), "ab" "cdefgc" "ab");
  EXPECT_EQ(quorva::bet, afterFirst);
  // No pick, so no pause: the notes follow each other directly.
  EXPECT_NEAR(Notes()[2].start, Notes()[1].start + 0.5, 1e-9);
}

TEST_F(Cards, TheStakeFollowsTheNumberOfCardsOn) {
  const struct {
    const char* place;
    const char* text;
    int cents;
  } steps[] = {
      {"card1_on", "Bet $ .00", 0},  // off
      {"card4_on", "Bet $ .50", 50},
      {"card3_on", "Bet $1.00", 100},
      {"card1_on", "Bet $1.50", 150},  // on again
      {"card2_on", "Bet $2.00", 200},
      {"card3_on", "Bet $1.50", 150},  // off
  };
  for (const auto& s : steps) {
    Press(s.place);
    EXPECT_EQ(quorva::bet, quorva::Money::Cents(s.cents)) << s.text;
    EXPECT_EQ(Differences(Screen(), BetText(s.text), kBetBox), 0) << s.text;
  }
}

TEST_F(Cards, QuirkSharedColumnsActOnBothSpotsAndTheSecondGetsTheMessage) {
  SetPicks(1, {6, 7, 8, 9, 10, 0});
  const double t = Now();
  Press(104, 30);  // x 104 lies in spots 1 and 2 of card 1
  EXPECT_EQ(PicksOf(1), (std::array<int, 6>{6, 7, 8, 9, 10, 1}));
  EXPECT_EQ(NoteLetters(), "dede");
  EXPECT_NEAR(Now() - t, 2 * (kPause + 1.0), 1e-9);
  EXPECT_EQ(LabelColour(1, 1), 14);
  EXPECT_EQ(LabelColour(1, 2), 0);
  EXPECT_EQ(Differences(Screen(), SpotsFull(), kBand), 0);
}

TEST_F(Cards, QuirkAllreadyAFullCardRefusesASeventhSpot) {
  SetPicks(1, {1, 2, 3, 4, 5, 6});
  PressSpot(1, 20);
  EXPECT_EQ(PicksOf(1), (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(LabelColour(1, 20), 0);
  EXPECT_EQ(Differences(Screen(), SpotsFull(), kBand), 0);
}

TEST_F(Cards, PicksTakeTheLowestEmptySlotAndPickedNumbersAreRemoved) {
  for (int n : {5, 9, 13, 9, 21}) PressSpot(1, n);
  EXPECT_EQ(PicksOf(1), (std::array<int, 6>{5, 21, 13, 0, 0, 0}));
  EXPECT_EQ(LabelColour(1, 9), 0);
  EXPECT_EQ(LabelColour(1, 21), 14);
  // A full card still gives up a picked number.
  SetPicks(1, {1, 2, 3, 4, 5, 6});
  PressSpot(1, 4);
  EXPECT_EQ(PicksOf(1), (std::array<int, 6>{1, 2, 3, 0, 5, 6}));
}

TEST_F(Cards, SpotEdgesAndGapsAndOffCards) {
  const struct {
    int x, y;
    std::array<int, 6> picks;
  } cases[] = {
      {72, 24, {1, 0, 0, 0, 0, 0}},    // top left bound of spot 1, outside its square
      {233, 195, {25, 0, 0, 0, 0, 0}},  // bottom right of card 1's bottom row
      {100, 57, {}},                   // the gap between rows
      {100, 196, {}},                  // below card 1's short bottom row
      {330, 40, {}},                   // card 2 is off
  };
  for (const auto& c : cases) {
    SetPicks(1, {});
    platform::headless::ClearNotes();
    Press(c.x, c.y);
    EXPECT_EQ(PicksOf(1), c.picks) << c.x << "," << c.y;
    if (c.picks[0] == 0) {
      EXPECT_EQ(NoteLetters(), "") << c.x << "," << c.y;
    }
  }
}

TEST_F(Cards, CardTwosBottomRowReachesOneRowLower) {
  Press("card2_on");
  Press(330, 196);
  EXPECT_EQ(PicksOf(2), (std::array<int, 6>{21, 0, 0, 0, 0, 0}));
}

TEST_F(Cards, EachCardThatIsOnHidesTheCursorOnceForTheSpotTest) {
  Press("card3_on");
  platform::headless::ClearCursorLog();
  PressSpot(3, 1);
  // Button regions: none. Spots: card 1 (hide, show), card 3 (hide, show).
  const auto& log = platform::headless::CursorLog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_FALSE(log[0].show);
  EXPECT_TRUE(log[1].show);
  EXPECT_TRUE(log[3].visible);
  EXPECT_EQ(PicksOf(3)[0], 1);
}

TEST_F(Cards, QuickPickOnAnEmptyCardAnimatesOnlyTheNewNumbers) {
  int pauses = 0;
  platform::headless::OnWait([&](platform::headless::Wait w, std::string_view) {
    pauses += w == platform::headless::Wait::kPause;
  });
  Press("card1_quick");
  EXPECT_EQ(NoteLetters(), "cdefgc" "cdefgc");
  EXPECT_EQ(pauses, 6);
  const auto picks = PicksOf(1);
  for (int n : picks) {
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 25);
    EXPECT_EQ(std::count(picks.begin(), picks.end(), n), 1);
    EXPECT_EQ(LabelColour(1, n), 14) << n;
  }
}

TEST_F(Cards, QuickPickOverOldPicksTakesThemOffFirst) {
  SetPicks(1, {1, 2, 3, 4, 5, 6});
  std::vector<int> labelsAtNotes;  // label colour of slot's old pick at pass 1's notes
  int notesSeen = 0;
  platform::headless::OnWait([&](platform::headless::Wait w, std::string_view) {
    if (w != platform::headless::Wait::kNotes || notesSeen++ >= 6) return;
    labelsAtNotes.push_back(LabelColour(1, notesSeen));
  });
  for (int n = 1; n <= 6; ++n) quorva::DrawSpotLabel(1, n, 14);
  quorva::PressQuickPick(1);
  EXPECT_EQ(labelsAtNotes, (std::vector<int>(6, 0)));
  for (int n = 1; n <= 25; ++n) {
    const auto picks = PicksOf(1);
    const bool picked = std::count(picks.begin(), picks.end(), n) == 1;
    EXPECT_EQ(LabelColour(1, n), picked ? 14 : 0) << n;
  }
}

// Quick picks over old picks 1-6 at many readings of the clock.
std::vector<std::array<int, 6>> QuickPicksOverManyClockReadings() {
  std::vector<std::array<int, 6>> all;
  std::uint32_t seed = 12345;
  for (int run = 0; run < 2600; ++run) {
    seed = seed * 1103515245u + 12345u;
    platform::headless::SetTime((seed >> 8) % 8640000 / 100.0);
    for (int slot = 1; slot <= 6; ++slot) quorva::picks[1][slot] = static_cast<std::int16_t>(slot);
    quorva::QuickPick(1);
    std::array<int, 6> picks{};
    for (int slot = 1; slot <= 6; ++slot) picks[slot - 1] = quorva::picks[1][slot];
    all.push_back(picks);
  }
  return all;
}

TEST_F(Cards, QuirkQuickPickOneTwiceAsLikelyInTheUntestedFirstSlot) {
  std::map<int, int> slotOne;
  for (const auto& picks : QuickPicksOverManyClockReadings()) {
    for (int n : picks) {
      ASSERT_GE(n, 1);
      ASSERT_LE(n, 25);
      ASSERT_EQ(std::count(picks.begin(), picks.end(), n), 1);
    }
    ++slotOne[picks[0]];
  }
  // Slot 1 is never tested: 1 comes from [0, 2) of [0, 26), twice as likely.
  double others = 0;
  for (int n = 2; n <= 25; ++n) others += slotOne[n];
  others /= 24;
  EXPECT_GT(slotOne[1] / others, 1.6);
  EXPECT_LT(slotOne[1] / others, 2.4);
  for (int n = 2; n <= 25; ++n) EXPECT_GT(slotOne[n], others * 0.6) << n;
}

TEST_F(Cards, QuirkQuickPickOldPicksKeepSlotTwoOffThreeToSix) {
  std::map<int, int> slotTwo;
  for (const auto& picks : QuickPicksOverManyClockReadings()) ++slotTwo[picks[1]];
  // Slot 2 is tested against the old picks that slots 3 to 6 still hold.
  for (int n = 3; n <= 6; ++n) EXPECT_EQ(slotTwo[n], 0) << n;
  // Any other number comes up.
  for (int n : {1, 2, 7, 15, 25}) EXPECT_GT(slotTwo[n], 30) << n;
}

// Every candidate follows the clock: the same reading gives the same picks,
// a reading a hundredth later other ones.
TEST_F(Cards, QuirkReseedEveryDrawQuickPickFollowsTheClock) {
  auto pickAt = [](double time) {
    platform::headless::Reset(time);
    platform::OpenScreen();
    SetPicks(1, {});
    quorva::QuickPick(1);
    return PicksOf(1);
  };
  const auto first = pickAt(40000.00);
  EXPECT_EQ(pickAt(40000.00), first);
  EXPECT_NE(pickAt(40000.01), first);
}

TEST_F(Cards, QuirkCardOneWipeNotesPlayedOnlyForHeldSlots) {
  const struct {
    int card;
    const char* notes;
  } cases[] = {{1, "Gd"}, {4, "ge"}};
  for (const auto& c : cases) {
    quorva::cardOn[c.card] = -1;
    SetPicks(c.card, {7, 0, 12, 0, 0, 0});
    quorva::DrawSpotLabel(c.card, 7, 14);
    quorva::DrawSpotLabel(c.card, 12, 14);
    platform::headless::ClearNotes();
    std::vector<char> notesBeforePause;
    platform::headless::OnWait([&](platform::headless::Wait w, std::string_view notes) {
      if (w == platform::headless::Wait::kNotes) notesBeforePause.push_back(notes[0]);
      if (w == platform::headless::Wait::kPause) notesBeforePause.push_back('|');
    });
    quorva::WipeCard(c.card);
    platform::headless::OnWait(nullptr);
    EXPECT_EQ(NoteLetters(), c.notes);
    EXPECT_EQ(std::string(notesBeforePause.begin(), notesBeforePause.end()),
              (std::string{c.notes[0], '|', c.notes[1], '|'}));
    EXPECT_EQ(PicksOf(c.card), (std::array<int, 6>{}));
    EXPECT_EQ(LabelColour(c.card, 7), 0);
    EXPECT_EQ(LabelColour(c.card, 12), 0);
  }
  // Nothing held: nothing played, nothing drawn.
  const Picture before = Screen();
  platform::headless::ClearNotes();
  quorva::WipeCard(1);
  EXPECT_EQ(NoteLetters(), "");
  EXPECT_EQ(Differences(before, Screen(), 0, 0, 639, 479), 0);
}

TEST_F(Cards, ButtonsOfAnOffCardOnlyHideAndShowTheCursor) {
  const Picture before = Screen();
  quorva::PressQuickPick(2);
  quorva::PressWipeCard(3);
  EXPECT_EQ(NoteLetters(), "");
  EXPECT_EQ(Differences(before, Screen(), 0, 0, 639, 479), 0);
  EXPECT_EQ(platform::headless::CursorLog().size(), 4u);
}

TEST_F(Cards, PressedButtonShowsDuringItsActionAndRestsAfter) {
  const Picture rest = Screen();
  Picture during;
  platform::headless::OnWait([&](platform::headless::Wait, std::string_view) {
    if (during.empty()) during = Screen();
  });
  Press("card1_quick");
  ASSERT_FALSE(during.empty());
  const layout::Box& b = kQuickPickOne;
  // Pressed: black band top and left, light grey line right and bottom,
  // brown captions.
  EXPECT_EQ(during[b.y1 * 640 + b.x1], 0);
  EXPECT_EQ(during[(b.y1 + 1) * 640 + b.x1 + 1], 0);
  EXPECT_EQ(during[b.y2 * 640 + b.x2], 7);
  int brown = 0, yellow = 0;
  for (int y = b.y1; y <= b.y2; ++y)
    for (int x = b.x1; x <= b.x2; ++x) {
      brown += during[y * 640 + x] == 6;
      yellow += during[y * 640 + x] == 14;
    }
  EXPECT_GT(brown, 30);
  EXPECT_EQ(yellow, 0);
  // Raised again exactly as it rested.
  EXPECT_EQ(Differences(rest, Screen(), b), 0);
  EXPECT_EQ(Pixel(b.x1, b.y1), 7);
}

TEST_F(Cards, GoldenPictureAfterAQuickPickOnEveryCard) {
  for (const char* place : {"card2_on", "card3_on", "card4_on", "card1_quick", "card2_quick",
                            "card3_quick", "card4_quick"})
    Press(place);
  ExpectGolden("quickpick");
}

}  // namespace
