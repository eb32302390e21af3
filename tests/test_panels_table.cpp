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
namespace layout = quorva::layout;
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
TEST_F(Table, QuirkNoStartTextsTheAmountBoxesShowTheStartValuesOnBlack) {
  auto write = [](layout::Point at, int font, int colour, const std::string& text) {
    present::DrawFontText(at.x, at.y, font, colour, text);
  };
  quorva::Fill(layout::bankBox, 0);
  write(layout::bankText, layout::captionFont, 2, quorva::DollarText(quorva::Money::Cents(10000)));
  EXPECT_TRUE(Unchanged()) << "bank";
  quorva::Fill(layout::betBox, 0);
  write(layout::betText, layout::captionFont, 4, "Bet $ .50");
  EXPECT_TRUE(Unchanged()) << "bet";
  quorva::Fill(layout::winningsBox, 0);
  EXPECT_TRUE(Unchanged()) << "winnings";

  // The jackpot is removed by writing it again in black: its place is black.
  for (const char* text : {"$ 1000.01", "$ 88888.88", "$ 1234567.89"}) {
    write(layout::jackpotText, layout::jackpotFont, 2, text);
    write(layout::jackpotText, layout::jackpotFont, 0, text);
    EXPECT_TRUE(Unchanged()) << text;
  }
}

// Every position of every rolling ball, the balls at rest with their numbers,
// and the messages: all of it goes again with the band fill or the ball's own
// fill, leaving the band as it was.
TEST_F(Table, QuirkBallFillBoundedByBandBallsAndMessagesLeaveTheBandAsItWas) {
  const layout::Box& room = layout::ballRoom;
  for (int x = room.x1; x <= room.x2; ++x)
    for (int y = room.y1; y <= room.y2; ++y) ASSERT_EQ(Resting(x, y), 1) << x << ", " << y;

  using layout::ballRadius;
  using layout::ballY;
  for (int i = 1; i <= 6; ++i)
    for (int x = layout::rollFrom - 1; x >= layout::BallRestX(i); x -= layout::rollStep) {
      platform::DrawCircle(x, ballY, ballRadius, 0);
      platform::FloodFill(x, ballY, 0, 0);
      platform::FloodFill(x, ballY, 1, 1);
      ASSERT_TRUE(Unchanged()) << "ball " << i << " at x " << x;
    }

  for (int i = 1; i <= 6; ++i) {
    const int x = layout::BallRestX(i);
    platform::DrawCircle(x, ballY, ballRadius, 0);
    platform::FloodFill(x, layout::ballFillY, 0, 0);
    present::DrawFontText(x - layout::ballTwoDigitsBack, layout::ballNumberY, layout::messageFont, 4,
                          quorva::NumberText(std::int64_t{10 + i}));
  }
  quorva::Fill(layout::messageBand, 1);
  EXPECT_TRUE(Unchanged()) << "balls at rest";

  struct Message {
    layout::Point at;
    int colour;
    const char* text;
  };
  for (const Message& m : {Message{layout::messageText, 14, "A Card Is On Must Have Six Spots"},
                           Message{layout::messageText, 14, "One Card Must Remain On !!"},
                           Message{layout::spotsFullText, 14, "Six Spots Allready Selected !"},
                           Message{layout::messageText, 4, "Ooooh!      Not Again    OOPS!"}}) {
    present::DrawFontText(m.at.x, m.at.y, layout::messageFont, m.colour, m.text);
    quorva::Fill(layout::messageBand, 1);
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
  std::vector<layout::Box> regions;
  for (int k = 1; k <= 100; ++k) {
    quorva::DrawSpot((k - 1) / 25 + 1, (k - 1) % 25 + 1, 7, 0, 8);  // fills the bound tables
    const layout::Box r{quorva::spotX[2 * k - 1], quorva::spotY[2 * k - 1], quorva::spotX[2 * k],
                        quorva::spotY[2 * k]};
    regions.push_back(r);
    paint(r.x1 + 4, r.y1, r.x2, r.y2);
  }
  auto paintBox = [&](const layout::Box& b) { paint(b.x1, b.y1, b.x2, b.y2); };
  for (int card = 1; card <= 4; ++card)
    for (const auto& button : layout::cardButtons[card]) paintBox(button.outer);
  paintBox(layout::playButton.outer);
  paintBox(layout::playButton.raisedInner);
  paintBox(layout::playButton.pressedInner);
  regions.insert(regions.end(), std::begin(layout::buttonRegions), std::end(layout::buttonRegions));

  int checked = 0;
  for (const layout::Box& r : regions)
    for (int y = r.y1; y <= r.y2; ++y)
      for (int x = r.x1; x <= r.x2; ++x)
        if (!painted[static_cast<std::size_t>(y) * kScreenWidth + x]) {
          ++checked;
          ASSERT_EQ(Resting(x, y), 0) << "(" << x << ", " << y << ")";
        }
  EXPECT_GT(checked, 0);
}

}  // namespace
