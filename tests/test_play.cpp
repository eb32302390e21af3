// The play: validation, the stake, the rolling balls, the marks, the payout
// and the jackpot.
#include <array>
#include <map>
#include <set>

#include "game/spots.h"
#include "game_fixture.h"
#include "present/pfnts.h"

namespace {

using namespace quorva_test;
using platform::headless::NoteLetters;
using platform::headless::OnWait;
using platform::headless::Wait;
using quorva::Money;
namespace layout = quorva::layout;
using namespace platform::colours;

// Where the player sees the play's results, written out here so that a
// moved box or text shows as a fault: the message band, blue, with its
// messages in font 6 from (23, 250); the amounts of the right-hand column in
// font 4, each box blanked black before its text is written again; the
// jackpot in font 10 at (508, 260), which has no box of its own.
constexpr layout::Box kBand{1, 208, 490, 266};
struct Amount {
  layout::Box box;
  int x, y, font;
};
constexpr Amount kBank{{518, 50, 605, 66}, 521, 70, 4};
constexpr Amount kWinnings{{518, 129, 602, 146}, 521, 150, 4};
constexpr Amount kJackpot{{500, 200, 639, 270}, 508, 260, 10};  // a box round it
// Around the Play button, and a little more.
constexpr layout::Box kAroundPlay{505, 415, 613, 462};

// One payout: the cards' picks, the drawn numbers, and what they pay.
struct Payout {
  std::int64_t jackpot;
  std::vector<std::array<int, 6>> cards;
  std::array<int, 6> drawn;
  std::int64_t winnings;
  std::int64_t jackpotAfter;
};

class Play : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Start();
  }
  static void SetPicks(int card, std::array<int, 6> numbers) {
    quorva::cardOn[card] = -1;
    for (int slot = 1; slot <= 6; ++slot)
      quorva::picks[card][slot] = static_cast<std::int16_t>(numbers[slot - 1]);
  }
  static void SetDrawn(std::array<int, 6> numbers) {
    for (int i = 1; i <= 6; ++i) quorva::drawn[i] = static_cast<std::int16_t>(numbers[i - 1]);
  }
  static Picture Message(int colour, const std::string& text) {
    return WhatIf([&] {
      platform::FillBox(kBand.x1, kBand.y1, kBand.x2, kBand.y2, kBlue);
      present::DrawFontText(23, 250, 6, colour, text);
    });
  }
  static int BandDifferences(const Picture& expected) { return Differences(Screen(), expected, kBand); }
  // The amount's box as it shows when filled black and the text written in
  // it in green.
  static int BoxDifferences(const Amount& amount, const std::string& text) {
    const Picture expected = WhatIf([&] {
      const layout::Box& b = amount.box;
      platform::FillBox(b.x1, b.y1, b.x2, b.y2, kBlack);
      present::DrawFontText(amount.x, amount.y, amount.font, kGreen, text);
    });
    return Differences(Screen(), expected, amount.box);
  }
  void ExpectPayouts(const std::vector<Payout>& cases);
  // Records the six numbers of every play, read at the first replay note.
  void RecordDraws(std::vector<std::array<int, 6>>& draws) {
    OnWait([&draws](Wait w, std::string_view notes) {
      if (w != Wait::kNotes || notes != "g" || quorva::drawn[6] == 0) return;
      std::array<int, 6> d{};
      for (int i = 1; i <= 6; ++i) d[i - 1] = quorva::drawn[i];
      draws.push_back(d);
    });
  }
};

TEST_F(Play, RefusedPlaysChangeNothingAndGiveOneMessage) {
  const struct {
    std::array<int, 4> on;  // cards 1-4
    const char* message;
  } cases[] = {
      {{0, -1, -1, 0}, "A Card Is On Must Have Six Spots"},  // card 3 has four picks
      {{-1, 0, 0, 0}, "A Card Is On Must Have Six Spots"},   // card 1 has none
      {{0, 0, 0, 0}, "One Card Must Remain On !!"},
  };
  for (const auto& c : cases) {
    for (int card = 1; card <= 4; ++card) {
      for (int slot = 1; slot <= 6; ++slot) quorva::picks[card][slot] = 0;
      quorva::cardOn[card] = static_cast<std::int16_t>(c.on[card - 1]);
    }
    if (c.on[1]) SetPicks(2, {1, 2, 3, 4, 5, 6});
    if (c.on[2]) SetPicks(3, {7, 8, 9, 10, 0, 0});
    quorva::jackpot = Money{777};
    platform::headless::ClearNotes();
    platform::headless::ClearCursorLog();
    const int frames = platform::headless::FramesShown();
    const Picture before = Screen();
    Press("play_button");
    EXPECT_EQ(quorva::bank, Money::Cents(10000)) << c.message;
    EXPECT_EQ(quorva::jackpot, Money{777}) << c.message;
    EXPECT_EQ(quorva::winnings, Money{}) << c.message;
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(quorva::drawn[i], 0);
    EXPECT_EQ(NoteLetters(), "") << c.message;
    EXPECT_EQ(platform::headless::FramesShown(), frames);
    EXPECT_EQ(BandDifferences(Message(kYellow, c.message)), 0) << c.message;
    // The button pressed and raised again exactly as it rested.
    EXPECT_EQ(Differences(Screen(), before, kAroundPlay), 0) << c.message;
    EXPECT_TRUE(platform::headless::CursorLog().back().visible);
  }
}

// A card without six picks shows the cursor in the refusal and again at the
// end; the counter ignores the second show. No card on: one show.
TEST_F(Play, QuirkCursorShownTwiceWhenACardLacksPicks) {
  const struct {
    bool cardOn;
    std::vector<bool> shows;  // each change of the counter: true a show
  } cases[] = {{true, {false, true, true}}, {false, {false, true}}};
  for (const auto& c : cases) {
    quorva::cardOn[1] = c.cardOn ? -1 : 0;
    platform::headless::ClearCursorLog();
    quorva::RunPlay();
    const auto& log = platform::headless::CursorLog();
    std::vector<bool> shows;
    for (const auto& entry : log) shows.push_back(entry.show);
    EXPECT_EQ(shows, c.shows) << c.cardOn;
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(log.back().visible);
  }
}

TEST_F(Play, AnAcceptedPlayTakesTheStakeDrawsSixAndPays) {
  SetPicks(1, {1, 2, 3, 4, 5, 6});
  quorva::jackpot = Money::Cents(100000);
  std::vector<std::array<int, 6>> draws;
  RecordDraws(draws);
  Press("play_button");
  ASSERT_EQ(draws.size(), 1u);
  const auto& d = draws[0];
  EXPECT_EQ(std::set<int>(d.begin(), d.end()).size(), 6u);
  int matches = 0;
  for (int n : d) matches += n <= 6;
  const std::int64_t prizes[7] = {0, 0, 5000, 15000, 87500, 750000, 10000000};
  EXPECT_EQ(quorva::winnings.units, prizes[matches]);
  EXPECT_EQ(quorva::bank.units, 1000000 - 5000 + prizes[matches]);
  EXPECT_EQ(quorva::jackpot.units, 10000100);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(quorva::drawn[i], 0);
  EXPECT_EQ(NoteLetters(), "cdefgcgfedba");
  EXPECT_EQ(BoxDifferences(kBank, "$" + quorva::NumberText(quorva::bank)), 0);
  EXPECT_EQ(BoxDifferences(kWinnings, "  $ " + quorva::NumberText(quorva::winnings)), 0);
  // Every pick shows yellow on its ordinary raised face.
  for (int n = 1; n <= 6; ++n) {
    const int k = n;
    EXPECT_EQ(Pixel(quorva::spotX[2 * k - 1] + 5, quorva::spotY[2 * k - 1] + 2), 8) << n;
  }
}

// A play's standing is told before the play is saved: a session that ends
// the game there (a replay parting from its recording) leaves the jackpot
// file as the play found it, while a play that goes on is kept.
TEST_F(Play, APlaysCheckpointComesBeforeItsSaveSoEndingThereKeepsTheFile) {
  quorva::jackpot = Money::Cents(100000);
  quorva::SaveJackpot(quorva::jackpot);
  static bool endAtCheckpoint;
  static std::int64_t told;
  quorva::SetCheckpointHook([](const int (&)[6], std::int64_t, std::int64_t, std::int64_t jackpot) {
    told = jackpot;
    if (endAtCheckpoint) platform::EndProgram(3);
  });
  struct Unhook {
    ~Unhook() { quorva::SetCheckpointHook(nullptr); }
  } unhook;
  for (const bool end : {false, true}) {
    SCOPED_TRACE(end ? "the game ended at the checkpoint" : "the game went on");
    const std::vector<std::uint8_t> before = ReadBytes(quorva::kJackpotFile);
    endAtCheckpoint = end;
    told = 0;
    SetPicks(1, {1, 2, 3, 4, 5, 6});
    if (end) {
      EXPECT_EQ(EndOf([&] { Press("play_button"); }).status, 3);
      EXPECT_EQ(ReadBytes(quorva::kJackpotFile), before);
    } else {
      Press("play_button");
      std::uint8_t saved[8];
      quorva::EncodeMoney(quorva::jackpot, saved);
      EXPECT_EQ(ReadBytes(quorva::kJackpotFile), std::vector<std::uint8_t>(saved, saved + 8));
      EXPECT_NE(ReadBytes(quorva::kJackpotFile), before);
    }
    EXPECT_EQ(told, quorva::jackpot.units) << "the checkpoint is the play's";
  }
}

TEST_F(Play, MendRollOneFrameAPositionBallsRollInFromTheRight) {
  SetPicks(1, {1, 2, 3, 4, 5, 6});
  std::vector<int> centres;
  OnWait([&](Wait w, std::string_view) {
    if (w != Wait::kFrame) return;
    int right = -1;
    for (int x = 1; x <= 497; ++x)
      if (Pixel(x, 237) == 0) right = x;
    centres.push_back(right - 29);
    EXPECT_EQ(Pixel(right - 29, 237), 0);
    EXPECT_EQ(Pixel(right - 29, 208), 0);  // the disc fills the band's height
    EXPECT_EQ(Pixel(right - 29, 266), 0);
  });
  Press("play_button");
  // Every ball starts at x 466 and moves 18 pixels left a frame; ball i
  // stops before its rest place 70i - 30 comes within 18 pixels.
  const std::vector<std::vector<int>> balls = {
      {466, 448, 430, 412, 394, 376, 358, 340, 322, 304, 286, 268, 250, 232, 214, 196, 178, 160,
       142, 124, 106, 88, 70, 52},
      {466, 448, 430, 412, 394, 376, 358, 340, 322, 304, 286, 268, 250, 232, 214, 196, 178, 160,
       142, 124},
      {466, 448, 430, 412, 394, 376, 358, 340, 322, 304, 286, 268, 250, 232, 214, 196},
      {466, 448, 430, 412, 394, 376, 358, 340, 322, 304, 286, 268, 250},
      {466, 448, 430, 412, 394, 376, 358, 340, 322},
      {466, 448, 430, 412, 394},
  };
  std::vector<int> expected;
  for (const auto& ball : balls) expected.insert(expected.end(), ball.begin(), ball.end());
  EXPECT_EQ(centres, expected);
}

TEST_F(Play, ResultingBallsAreNumberedAtTheirRestPlaces) {
  SetPicks(1, {1, 2, 3, 4, 5, 6});
  std::vector<std::array<int, 6>> draws;
  Picture beforePay;
  OnWait([&](Wait w, std::string_view notes) {
    if (w == Wait::kNotes && notes == "c" && quorva::drawn[6] != 0 && beforePay.empty()) {
      beforePay = Screen();
      std::array<int, 6> d{};
      for (int i = 1; i <= 6; ++i) d[i - 1] = quorva::drawn[i];
      draws.push_back(d);
    }
  });
  Press("play_button");
  ASSERT_FALSE(beforePay.empty());
  ASSERT_EQ(draws.size(), 1u);
  // Ball i rests at x 70i - 30; its number is written from x 70i - 47 with
  // one digit and from 70i - 54 with two.
  const int centre[6] = {40, 110, 180, 250, 320, 390};
  const int oneDigitX[6] = {23, 93, 163, 233, 303, 373};
  const int twoDigitsX[6] = {16, 86, 156, 226, 296, 366};
  const Picture expected = WhatIf([&] {
    platform::FillBox(kBand.x1, kBand.y1, kBand.x2, kBand.y2, kBlue);
    for (int i = 0; i < 6; ++i) {
      platform::DrawCircle(centre[i], 237, 29, 0);
      platform::FloodFill(centre[i], 237, 0, 0);
      const int n = draws[0][i];
      present::DrawFontText(n < 10 ? oneDigitX[i] : twoDigitsX[i], 257, 6, 4,
                            quorva::NumberText(std::int64_t{n}));
    }
  });
  EXPECT_EQ(Differences(beforePay, expected, kBand), 0);
}

TEST_F(Play, ANumberOnTwoCardsIsMarkedOnBothLowestCardFirst) {
  SetPicks(1, {1, 2, 3, 4, 5, 6});
  SetPicks(2, {1, 2, 3, 4, 5, 6});
  std::vector<std::pair<int, int>> greens;  // (card, number) green at each pause
  OnWait([&](Wait w, std::string_view) {
    if (w != Wait::kPause) return;
    for (int card = 1; card <= 2; ++card)
      for (int n = 1; n <= 6; ++n) {
        const int k = 25 * (card - 1) + n;
        if (Pixel(quorva::spotX[2 * k - 1] + 10, quorva::spotY[2 * k - 1] + 10) == 2)
          greens.emplace_back(card, n);
      }
  });
  Press("play_button");
  ASSERT_EQ(greens.size() % 4, 0u);
  const std::size_t hits = greens.size() / 4;  // each hit: two cards, drawn and replayed
  ASSERT_GT(hits, 0u);
  for (std::size_t h = 0; h < 2 * hits; h += 2) {
    EXPECT_EQ(greens[h].first, 1);
    EXPECT_EQ(greens[h + 1].first, 2);
    EXPECT_EQ(greens[h].second, greens[h + 1].second);
  }
  // The replay marks the same spots in the same order.
  for (std::size_t h = 0; h < 2 * hits; ++h) EXPECT_EQ(greens[h], greens[h + 2 * hits]);
}

void Play::ExpectPayouts(const std::vector<Payout>& cases) {
  for (const auto& c : cases) {
    for (int card = 1; card <= 4; ++card) {
      quorva::cardOn[card] = 0;
      for (int slot = 1; slot <= 6; ++slot) quorva::picks[card][slot] = 0;
    }
    for (std::size_t i = 0; i < c.cards.size(); ++i) SetPicks(static_cast<int>(i) + 1, c.cards[i]);
    SetDrawn(c.drawn);
    quorva::jackpot = Money{c.jackpot};
    const layout::Box& j = kJackpot.box;
    platform::FillBox(j.x1, j.y1, j.x2, j.y2, kBlack);
    present::DrawFontText(kJackpot.x, kJackpot.y, kJackpot.font, kGreen, "$" + quorva::NumberText(quorva::jackpot));
    // The play blanks the winnings' box before its draw.
    const layout::Box& w = kWinnings.box;
    platform::FillBox(w.x1, w.y1, w.x2, w.y2, kBlack);
    quorva::PayWinnings();
    EXPECT_EQ(quorva::winnings.units, c.winnings) << c.jackpot;
    EXPECT_EQ(quorva::jackpot.units, c.jackpotAfter) << c.jackpot;
    const std::string amount = quorva::NumberText(quorva::winnings);
    EXPECT_EQ(BandDifferences(c.winnings > 0
                                  ? Message(kGreen, "Total Won   $" + amount + "             WOW !")
                                  : Message(kRed, "Ooooh!      Not Again    OOPS!")),
              0)
        << c.jackpot;
    EXPECT_EQ(BoxDifferences(kWinnings, "  $ " + amount), 0) << c.jackpot;
    // The old jackpot text is gone without a trace.
    EXPECT_EQ(BoxDifferences(kJackpot, "$" + quorva::NumberText(quorva::jackpot)), 0) << c.jackpot;
  }
}

TEST_F(Play, PayoutFollowsThePrizeTable) {
  ExpectPayouts({
      {10000000, {{1, 2, 3, 4, 5, 6}}, {1, 21, 22, 23, 24, 25}, 0, 10000100},
      {20000000, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}, {1, 2, 7, 8, 9, 25}, 20000, 20000100},
      {20000000, {{1, 2, 3, 4, 5, 6}}, {1, 2, 3, 4, 24, 25}, 87500, 20000100},
  });
}

TEST_F(Play, QuirkJackpotResetByAmountWithOrWithoutSixMatches) {
  ExpectPayouts({
      {500000, {{1, 2, 3, 4, 5, 6}}, {1, 2, 3, 4, 5, 25}, 750000, 10000100},  // five matches
      {0, {{1, 2, 3, 4, 5, 6}}, {20, 21, 22, 23, 24, 25}, 0, 10000100},       // nothing won
      {-50000, {{1, 2, 3, 4, 5, 6}}, {1, 2, 20, 21, 22, 23}, 5000, 10000100},
  });
}

// Six matches pay the jackpot to the last unit, also above 1638.40, where
// single precision loses the hundredths, and on two cards twice.
TEST_F(Play, MendExactPrizeSumPaysTheJackpotShownToTheUnit) {
  ExpectPayouts({
      {123456700, {{1, 2, 3, 4, 5, 6}}, {6, 5, 4, 3, 2, 1}, 123456700, 10000100},
      {123456700, {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}}, {1, 2, 3, 4, 5, 6}, 246913400, 10000100},
      {16384100, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}, {1, 2, 3, 4, 5, 6}, 16384100, 10000100},
  });
}

// Six matches with a jackpot not above zero pay nothing: no red-message win
// of a negative prize, no money taken from the bank; the reset still comes.
TEST_F(Play, MendNoNegativeJackpotPrizeSixMatchesNeverTakeMoney) {
  const struct {
    std::int64_t jackpot;
    std::int64_t winnings;
  } cases[] = {{-50000, 0}, {-1, 0}, {0, 0}, {123400, 123400}};
  for (const auto& c : cases) {
    SetPicks(1, {3, 8, 11, 17, 20, 24});
    quorva::bank = Money::Cents(10000);
    quorva::jackpot = Money{c.jackpot};
    // The play is scripted to draw the card's six numbers.
    OnWait([](Wait w, std::string_view notes) {
      if (w == Wait::kNotes && notes == "c" && quorva::drawn[6] != 0)
        SetDrawn({24, 3, 20, 8, 17, 11});
    });
    Press("play_button");
    OnWait(nullptr);
    EXPECT_EQ(quorva::winnings.units, c.winnings) << c.jackpot;
    EXPECT_EQ(quorva::bank.units, 1000000 - 5000 + c.winnings) << c.jackpot;
    EXPECT_EQ(quorva::jackpot.units, 10000100) << c.jackpot;
    EXPECT_EQ(BandDifferences(c.winnings > 0 ? Message(kGreen, "Total Won   $" +
                                                              quorva::NumberText(quorva::winnings) +
                                                              "             WOW !")
                                             : Message(kRed, "Ooooh!      Not Again    OOPS!")),
              0)
        << c.jackpot;
  }
}

TEST_F(Play, QuirkNoBankCheckTheBankShowsBelowZeroDuringTheDraw) {
  Press("card2_on");  // the stake is 1.00
  SetPicks(1, {1, 2, 3, 4, 5, 6});
  SetPicks(2, {7, 8, 9, 10, 11, 12});
  quorva::bank = Money::Cents(20);
  int differences = -1;
  OnWait([&](Wait w, std::string_view) {
    if (w == Wait::kFrame && differences < 0)
      differences = BoxDifferences(kBank, "$-.8");
  });
  Press("play_button");
  EXPECT_EQ(differences, 0);
  EXPECT_EQ(quorva::bank, Money::Cents(-80) + quorva::winnings);
}

TEST_F(Play, DrawsAreDistinctAndEvenOverManyClockReadings) {
  SetPicks(1, {1, 2, 3, 4, 5, 6});
  std::vector<std::array<int, 6>> draws;
  RecordDraws(draws);
  std::uint32_t seed = 99;
  const int plays = 1500;
  for (int p = 0; p < plays; ++p) {
    seed = seed * 1103515245u + 12345u;
    platform::headless::SetTime((seed >> 8) % 8640000 / 100.0);
    quorva::RunPlay();
  }
  ASSERT_EQ(draws.size(), static_cast<std::size_t>(plays));
  std::map<int, int> counts;
  for (const auto& d : draws) {
    ASSERT_EQ(std::set<int>(d.begin(), d.end()).size(), 6u);
    for (int n : d) {
      ASSERT_GE(n, 1);
      ASSERT_LE(n, 25);
      ++counts[n];
    }
  }
  const double mean = plays * 6 / 25.0;
  for (int n = 1; n <= 25; ++n) {
    EXPECT_GT(counts[n], mean * 0.8) << n;
    EXPECT_LT(counts[n], mean * 1.2) << n;
  }
  EXPECT_EQ(quorva::jackpot.units % 100, 0);
}

TEST_F(Play, GoldenPictureAtTheEndOfAPlay) {
  Press("card1_quick");
  Press("play_button");
  ExpectGolden("play");
}

}  // namespace
