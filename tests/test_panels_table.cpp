// The committed panels: loaded as the game loads them, they must hold the
// resting table in exactly the form the game draws over it. Each check does
// what the game does to the screen later and expects the picture to stay the
// same pixel for pixel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/concoff.h"
#include "game/jackpot.h"
#include "game/quorva.h"
#include "game/spots.h"
#include "game_fixture.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "present/pfnts.h"
#include "present/ternscrn.h"

namespace {

namespace fs = std::filesystem;
using platform::kScreenHeight;
using platform::kScreenWidth;

class Table : public ::testing::Test {
 protected:
  void SetUp() override {
    quorva_test::CopyDataFiles(folder_.path());
    Load();
    resting_ = Screen();
  }

  static void Load() {
    platform::headless::Reset();
    platform::OpenScreen();
    present::LoadPanels();
  }
  static std::vector<std::uint8_t> Screen() {
    const std::uint8_t* p = platform::Pixels();
    return {p, p + kScreenWidth * kScreenHeight};
  }
  int Resting(int x, int y) const { return resting_[static_cast<std::size_t>(y) * kScreenWidth + x]; }

  // Whether the screen is still the resting picture; names the first pixel
  // that is not, and brings the picture back for the next check.
  ::testing::AssertionResult Unchanged() {
    const auto now = Screen();
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * kScreenWidth + x;
        if (now[i] != resting_[i]) {
          Load();
          return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is colour "
                                               << int{now[i]} << ", was " << int{resting_[i]};
        }
      }
    return ::testing::AssertionSuccess();
  }

  quorva_test::TempFolder folder_;
  std::vector<std::uint8_t> resting_;
};

TEST_F(Table, SpotsControlsAndPlayButtonAreAsTheGameDrawsThem) {
  for (int card = 1; card <= 4; ++card)
    for (int n = 1; n <= 25; ++n) {
      quorva::DrawSpot(card, n, 7, 0, 8);
      quorva::DrawSpotLabel(card, n, 0);
      EXPECT_TRUE(Unchanged()) << "card " << card << " spot " << n;
    }
  quorva::DrawCardControls(1, -1);
  EXPECT_TRUE(Unchanged()) << "card 1 on";
  for (int card = 2; card <= 4; ++card) {
    quorva::DrawCardControls(card, 0);
    EXPECT_TRUE(Unchanged()) << "card " << card << " off";
  }
  quorva::DrawPlayButtonRaised();
  EXPECT_TRUE(Unchanged()) << "Play button";
}

// The amounts as they stand before the first press, each on a black box.
TEST_F(Table, AmountBoxesAreBlackAndShowTheStartValues) {
  platform::FillBox(518, 50, 605, 66, 0);
  present::DrawFontText(521, 70, 4, 2, quorva::DollarText(quorva::Money::Cents(10000)));
  EXPECT_TRUE(Unchanged()) << "bank";
  platform::FillBox(518, 78, 598, 97, 0);
  present::DrawFontText(521, 100, 4, 4, "Bet $ .50");
  EXPECT_TRUE(Unchanged()) << "bet";
  platform::FillBox(518, 129, 602, 146, 0);
  EXPECT_TRUE(Unchanged()) << "winnings";

  // The jackpot is removed by writing it again in black: its place is black.
  for (const char* text : {"$ 1000.01", "$ 88888.88", "$ 1234567.89"}) {
    present::DrawFontText(508, 260, 10, 2, text);
    present::DrawFontText(508, 260, 10, 0, text);
    EXPECT_TRUE(Unchanged()) << text;
  }
}

// Every position of every rolling ball, the balls at rest with their numbers,
// and the messages: all of it goes again with the band fill or the ball's own
// fill, leaving the band as it was.
TEST_F(Table, BallsAndMessagesLeaveTheBandAsItWas) {
  for (int x = 1; x <= 497; ++x)
    for (int y = 207; y <= 267; ++y) ASSERT_EQ(Resting(x, y), 1) << x << ", " << y;

  for (int i = 1; i <= 6; ++i)
    for (int b = 1; b <= 497 - 70 * i; b += 18) {
      const int x = 467 - b;
      platform::DrawCircle(x, 237, 29, 0);
      platform::FloodFill(x, 237, 0, 0);
      platform::FloodFill(x, 237, 1, 1);
      ASSERT_TRUE(Unchanged()) << "ball " << i << " at x " << x;
    }

  for (int i = 1; i <= 6; ++i) {
    platform::DrawCircle(70 * i - 30, 237, 29, 0);
    platform::FloodFill(70 * i - 30, 230, 0, 0);
    present::DrawFontText(70 * i - 54, 257, 6, 4, quorva::NumberText(std::int64_t{10 + i}));
  }
  platform::FillBox(quorva::kBandX1, quorva::kBandY1, quorva::kBandX2, quorva::kBandY2, 1);
  EXPECT_TRUE(Unchanged()) << "balls at rest";

  struct Message {
    int y, colour;
    const char* text;
  };
  for (const Message& m : {Message{250, 14, "A Card Is On Must Have Six Spots"},
                           Message{250, 14, "One Card Must Remain On !!"},
                           Message{255, 14, "Six Spots Allready Selected !"},
                           Message{250, 4, "Ooooh!      Not Again    OOPS!"}}) {
    present::DrawFontText(23, m.y, 6, m.colour, m.text);
    platform::FillBox(quorva::kBandX1, quorva::kBandY1, quorva::kBandX2, quorva::kBandY2, 1);
    EXPECT_TRUE(Unchanged()) << m.text;
  }
}

// No frame or ornament reaches into a spot's rectangle or a button's press
// region: what the spots and buttons do not paint there is black.
TEST_F(Table, SpotRectanglesAndButtonRegionsHoldNothingElse) {
  std::vector<bool> painted(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, false);
  auto paint = [&](int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) painted[static_cast<std::size_t>(y) * kScreenWidth + x] = true;
  };
  struct Rect {
    int x1, y1, x2, y2;
  };
  std::vector<Rect> regions;
  for (int k = 1; k <= 100; ++k) {
    quorva::DrawSpot((k - 1) / 25 + 1, (k - 1) % 25 + 1, 7, 0, 8);  // fills the bound tables
    const Rect r{quorva::spotX[2 * k - 1], quorva::spotY[2 * k - 1], quorva::spotX[2 * k],
                 quorva::spotY[2 * k]};
    regions.push_back(r);
    paint(r.x1 + 4, r.y1, r.x2, r.y2);
  }
  for (int card = 1; card <= 4; ++card)
    for (const auto& button : quorva::kButtonBoxes[card])
      paint(button.outer[0], button.outer[1], button.outer[2], button.outer[3]);
  paint(507, 418, 611, 460);
  const Rect buttons[] = {
      {21, 25, 65, 67},     {268, 25, 311, 67},   {23, 282, 66, 325},   {268, 282, 312, 325},
      {22, 74, 65, 113},    {267, 74, 311, 113},  {21, 331, 67, 375},   {267, 331, 311, 375},
      {21, 120, 65, 158},   {268, 120, 311, 158}, {21, 379, 67, 420},   {267, 379, 311, 420},
      {508, 422, 609, 452},
  };
  regions.insert(regions.end(), std::begin(buttons), std::end(buttons));

  int checked = 0;
  for (const Rect& r : regions)
    for (int y = r.y1; y <= r.y2; ++y)
      for (int x = r.x1; x <= r.x2; ++x)
        if (!painted[static_cast<std::size_t>(y) * kScreenWidth + x]) {
          ++checked;
          ASSERT_EQ(Resting(x, y), 0) << "(" << x << ", " << y << ")";
        }
  EXPECT_GT(checked, 0);
}

}  // namespace
