// The flood fill's learnt shapes: whatever the picture, FloodFill paints
// exactly what the fill worked out afresh paints, pixel for pixel, and marks
// the same changed rectangle, in every width of lane the processor has. The rolling balls are where the shapes are
// used; the other cases are the pictures in which a learnt disc must not be
// painted.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "game/layout.h"
#include "game/quorva.h"
#include "game_fixture.h"
#include "platform/core.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "present/pfnts.h"
#include "present/ternscrn.h"

namespace {

namespace layout = quorva::layout;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::core::framebuffer;

constexpr int kBlack = 0, kBlue = 1, kRed = 4, kYellow = 14;

// FloodFill beside the fill worked out afresh, from the same picture: the
// first pixel where they part, or success. The screen is left as FloodFill
// made it.
::testing::AssertionResult FillsAlike(int x, int y, int fill, int border) {
  std::vector<std::uint8_t> before(framebuffer, framebuffer + sizeof framebuffer);
  const platform::Rect changedBefore = platform::core::Changed();

  platform::core::ClearChanged();
  platform::core::FloodFillAfresh(x, y, fill, border);
  const std::vector<std::uint8_t> afresh(framebuffer, framebuffer + sizeof framebuffer);
  const platform::Rect afreshChanged = platform::core::Changed();

  std::memcpy(framebuffer, before.data(), before.size());
  platform::core::ClearChanged();
  platform::FloodFill(x, y, fill, border);
  const platform::Rect changed = platform::core::Changed();

  // What was marked before stays marked.
  if (!changedBefore.Empty())
    platform::core::MarkChanged(changedBefore.x, changedBefore.y, changedBefore.x + changedBefore.w - 1,
                                changedBefore.y + changedBefore.h - 1);
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i)
    if (framebuffer[i] != afresh[static_cast<std::size_t>(i)])
      return ::testing::AssertionFailure()
             << "pixel (" << i % kScreenWidth << ", " << i / kScreenWidth << ") is colour "
             << int{framebuffer[i]} << ", afresh " << int{afresh[static_cast<std::size_t>(i)]};
  if (!(changed == afreshChanged)) {
    std::ostringstream text;
    text << "changed " << changed.x << "," << changed.y << " " << changed.w << "x" << changed.h
         << ", afresh " << afreshChanged.x << "," << afreshChanged.y << " " << afreshChanged.w << "x"
         << afreshChanged.h;
    return ::testing::AssertionFailure() << text.str();
  }
  return ::testing::AssertionSuccess();
}

// The positions of ball i's roll, as the draw takes them.
std::vector<int> RollOf(int i) {
  std::vector<int> xs;
  const int restX = layout::BallRestX(i);
  for (float b = 1; b <= static_cast<float>(layout::rollFrom - restX); b += layout::rollStep)
    xs.push_back(layout::rollFrom - static_cast<int>(b));
  return xs;
}

class Fills : public ::testing::Test {
 protected:
  void SetUp() override {
    quorva_test::CopyDataFiles(folder_.path());
    platform::headless::Reset();
    platform::OpenScreen();
  }
  void TearDown() override { platform::core::UseFillLanes(platform::core::FillLaneWidths().front()); }
  // Every width of lane the shapes can be painted with here: each test takes
  // each in turn (UseFillLanes), the shapes learnt afresh in it.
  static std::vector<int> Lanes() { return platform::core::FillLaneWidths(); }
  quorva_test::TempFolder folder_;
};

// Every ball at every position of its roll and at rest, on the resting
// table, twice over: the second draw rolls over the balls the first left, as
// a draw without the band filled first would, and there the fills reach past
// the discs.
TEST_F(Fills, EveryBallAndPositionPaintsAsTheFillAfresh) {
  for (const int lanes : Lanes()) {
    SCOPED_TRACE(lanes);
    ASSERT_TRUE(platform::core::UseFillLanes(lanes));
    platform::OpenScreen();
    present::LoadPanels();
    for (int draw = 1; draw <= 2; ++draw)
      for (int i = 1; i <= 6; ++i) {
        for (const int x : RollOf(i)) {
          platform::DrawCircle(x, layout::ballY, layout::ballRadius, kBlack);
          ASSERT_TRUE(FillsAlike(x, layout::ballY, kBlack, kBlack))
              << "draw " << draw << " ball " << i << " at " << x;
          ASSERT_TRUE(FillsAlike(x, layout::ballY, kBlue, kBlue))
              << "draw " << draw << " ball " << i << " at " << x;
        }
        const int restX = layout::BallRestX(i);
        platform::DrawCircle(restX, layout::ballY, layout::ballRadius, kBlack);
        ASSERT_TRUE(FillsAlike(restX, layout::ballFillY, kBlack, kBlack))
            << "draw " << draw << " ball " << i;
        present::DrawFontText(restX - layout::ballTwoDigitsBack, layout::ballNumberY,
                              layout::messageFont, kRed, quorva::NumberText(std::int64_t{10 + i}));
      }
  }
}

// A disc learnt on a plain band, then painted where the picture round it or
// in it is not what it was where it was learnt.
TEST_F(Fills, ALearntDiscIsPaintedOnlyWhereTheFillWouldPaintIt) {
  struct Case {
    const char* what;
    int x, y;                          // the disc's centre
    int x1, y1, x2, y2, colour;        // a box painted before the disc is drawn
  };
  const int r = layout::ballRadius;
  const Case cases[] = {
      {"a plain band", 300, 200, 0, 0, 0, 0, kBlue},
      // The removal reaches up the yellow line.
      {"a yellow line touching the disc's rim", 300, 200, 300 + r + 1, 160, 300 + r + 1, 200, kYellow},
      {"a yellow line touching it at its top", 300, 200, 300, 100, 300, 200 - r - 1, kYellow},
      // The disc's fill stops at the black line: right of it stays blue.
      {"a black line across the disc", 300, 200, 310, 150, 310, 250, kBlack},
      {"a blue pixel on the circle's place", 300, 200, 300 - r, 200, 300 - r, 200, kBlue},
      {"a disc over the left edge", r - 2, 200, 0, 0, 0, 0, kBlue},
      // Its rim on the screen, the lanes of its box past the right edge.
      {"a disc near the right edge", kScreenWidth - 3 - r, 200, 0, 0, 0, 0, kBlue},
      {"a disc touching the bottom edge", 300, kScreenHeight - 1 - r, 0, 0, 0, 0, kBlue},
      {"a disc whose rim is the bottom row", 300, kScreenHeight - 2 - r, 0, 0, 0, 0, kBlue},
  };
  for (const int lanes : Lanes()) {
    SCOPED_TRACE(lanes);
    ASSERT_TRUE(platform::core::UseFillLanes(lanes));
    for (const Case& c : cases) {
      platform::FillBox(0, 0, kScreenWidth - 1, kScreenHeight - 1, kBlue);
      // Taught the disc and its removal at three places, so both shapes are
      // learnt and in use.
      for (const int x : {100, 130, 160}) {
        platform::DrawCircle(x, 120, r, kBlack);
        platform::FloodFill(x, 120, kBlack, kBlack);
        platform::FloodFill(x, 120, kBlue, kBlue);
      }
      platform::FillBox(c.x1, c.y1, c.x2, c.y2, c.colour);
      platform::DrawCircle(c.x, c.y, r, kBlack);
      EXPECT_TRUE(FillsAlike(c.x, c.y, kBlack, kBlack)) << c.what << ": the disc";
      EXPECT_TRUE(FillsAlike(c.x, c.y, kBlue, kBlue)) << c.what << ": its removal";
    }
  }
}

}  // namespace
