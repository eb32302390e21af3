// The game's font file, data/quorva.fon, read back through FreeType and
// measured on the drawn ink where the game writes its texts: fonts 4 (captions,
// spot numbers, amounts), 6 (messages, ball numbers) and 10 (the jackpot).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/layout.h"
#include "game/spots.h"
#include "game_fixture.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "present/fontb.h"
#include "present/pfnts.h"

namespace {

namespace fs = std::filesystem;
namespace layout = quorva::layout;
using present::DrawFontText;

const fs::path kFontFile = fs::path(QUORVA_SOURCE_DIR) / "data" / "quorva.fon";

struct Box {
  int x1, y1, x2, y2;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.x1 << ", " << b.y1 << ")-(" << b.x2 << ", " << b.y2 << ")";
}

class GameFont : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(kFontFile, folder_.path() / "quorva.fon");
    platform::headless::Reset();
    platform::OpenScreen();
    ASSERT_EQ(fonts_.AddFontFile("quorva.fon"), 10);
  }

  // The pixels of a colour, and the box around them.
  struct Ink {
    std::vector<std::pair<int, int>> pixels;
    Box box{1 << 20, 1 << 20, -1, -1};
    double CentreX() const { return (box.x1 + box.x2) / 2.0; }
    double CentreY() const { return (box.y1 + box.y2) / 2.0; }
    bool Inside(const Box& b) const {
      return !pixels.empty() && box.x1 >= b.x1 && box.x2 <= b.x2 && box.y1 >= b.y1 &&
             box.y2 <= b.y2;
    }
  };
  static Ink InkOf(int colour) {
    Ink ink;
    for (int y = 0; y < platform::kScreenHeight; ++y)
      for (int x = 0; x < platform::kScreenWidth; ++x)
        if (platform::GetPixel(x, y) == colour) {
          ink.pixels.emplace_back(x, y);
          ink.box = {std::min(ink.box.x1, x), std::min(ink.box.y1, y), std::max(ink.box.x2, x),
                     std::max(ink.box.y2, y)};
        }
    return ink;
  }
  // The ink of one text written alone on a black screen.
  static Ink Text(int x, int y, int font, const std::string& text) {
    platform::OpenScreen();
    DrawFontText(x, y, font, 15, text);
    return InkOf(15);
  }

  quorva_test::TempFolder folder_;
  present::fontb::FontList fonts_;  // the game's font file, read by the toolbox
};

TEST(GameFontFile, HoldsTenVersionTwoRasterFontsWithThePrintableCharacters) {
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face probe;
  ASSERT_EQ(FT_New_Face(library, kFontFile.c_str(), -1, &probe), 0);
  EXPECT_EQ(probe->num_faces, 10);
  const long faces = probe->num_faces;
  FT_Done_Face(probe);
  for (long i = 0; i < faces; ++i) {
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, kFontFile.c_str(), i, &face), 0) << "font " << i + 1;
    FT_WinFNT_HeaderRec h;
    ASSERT_EQ(FT_Get_WinFNT_Header(face, &h), 0);
    EXPECT_EQ(h.version, 0x200) << "font " << i + 1;
    EXPECT_EQ(h.file_type, 0) << "font " << i + 1;
    EXPECT_LE(h.first_char, 32);
    EXPECT_GE(h.last_char, 126);
    EXPECT_EQ(h.first_char + h.default_char, '?');
    EXPECT_NE(std::string(reinterpret_cast<const char*>(h.copyright), 60).find("Adobe"),
              std::string::npos);
    // Every printable character has a glyph with ink, all but the blank.
    ASSERT_EQ(FT_Set_Charmap(face, face->charmaps[0]), 0);
    for (int c = 33; c <= 126; ++c) {
      ASSERT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT), 0);
      const FT_Bitmap& b = face->glyph->bitmap;
      EXPECT_EQ(static_cast<int>(b.rows), h.pixel_height);
      bool ink = false;
      for (unsigned r = 0; r < b.rows; ++r)
        for (int byte = 0; byte < b.pitch; ++byte)
          ink |= b.buffer[r * static_cast<unsigned>(b.pitch) + static_cast<unsigned>(byte)] != 0;
      EXPECT_TRUE(ink) << "font " << i + 1 << " char " << c;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

TEST_F(GameFont, FontFourHasEvenDigitsCentredOnEverySpot) {
  const int digit = fonts_.TextWidth(4, "0");
  EXPECT_GE(digit, 9);
  EXPECT_LE(digit, 10);
  for (char c = '1'; c <= '9'; ++c) EXPECT_EQ(fonts_.TextWidth(4, std::string(1, c)), digit) << c;

  for (int card = 1; card <= 4; ++card)
    for (int number = 1; number <= 25; ++number) {
      platform::OpenScreen();
      quorva::DrawSpot(card, number, 7, 0, 8);
      quorva::DrawSpotLabel(card, number, 14);
      const int k = 25 * (card - 1) + number;
      const Box square{quorva::spotX[2 * k - 1] + 4, quorva::spotY[2 * k - 1], quorva::spotX[2 * k],
                       quorva::spotY[2 * k]};
      const Box face{square.x1 + 1, square.y1 + 2, square.x2 - 2, square.y2 - 2};
      const Ink label = InkOf(14);
      EXPECT_TRUE(label.Inside(face)) << "card " << card << " spot " << number << ": " << label.box;
      // Within a tenth of the square's width: the places differ by a pixel
      // here and there, and a "1" carries its ink left of its cell's middle.
      EXPECT_LE(std::abs(label.CentreX() - (square.x1 + square.x2) / 2.0), 3.0)
          << "card " << card << " spot " << number << ": " << label.box << " on " << square;
      EXPECT_LE(std::abs(label.CentreY() - (square.y1 + square.y2) / 2.0), 2.0)
          << "card " << card << " spot " << number << ": " << label.box << " on " << square;
    }
}

TEST_F(GameFont, FontFourCaptionsLieInsideTheirButtonFaces) {
  // Caption places and the faces of both looks; a caption written in both
  // looks must lie inside both.
  struct Caption {
    const char* text;
    layout::Point at;
    Box raised, pressed;
  };
  const Box none{0, 0, 639, 479};
  // A caption of a button, inside its raised face, its pressed face or both.
  auto caption = [&none](const layout::ButtonBoxes& b, const char* text, layout::Point at,
                         bool raised = true, bool pressed = true) {
    auto box = [](const layout::Box& f) { return Box{f.x1, f.y1, f.x2, f.y2}; };
    return Caption{text, at, raised ? box(b.raisedFace) : none, pressed ? box(b.pressedFace) : none};
  };
  // The two lines of each button.
  std::vector<std::pair<Caption, Caption>> lines;
  for (int card = 1; card <= 4; ++card) {
    const layout::CardCaptions& c = layout::cardCaptions[card];
    const auto& onOff = layout::cardButtons[card][layout::kOnOff];
    const auto& quickPick = layout::cardButtons[card][layout::kQuickPick];
    const auto& wipeCard = layout::cardButtons[card][layout::kWipeCard];
    lines.emplace_back(caption(onOff, "Card", c.card), caption(onOff, "On", c.on, true, false));
    lines.emplace_back(caption(onOff, "Card", c.card), caption(onOff, "Off", c.off, false, true));
    lines.emplace_back(caption(quickPick, "Quick", c.quick), caption(quickPick, "Pick", c.pick));
    lines.emplace_back(caption(wipeCard, "Wipe", c.wipe), caption(wipeCard, "Card", c.wipeCard));
  }
  lines.emplace_back(caption(layout::playButton, "Play", layout::playCaption),
                     caption(layout::playButton, "Quorva", layout::quorvaCaption));
  std::vector<Caption> captions;
  for (const auto& [upper, lower] : lines) captions.insert(captions.end(), {upper, lower});
  for (const Caption& c : captions) {
    const Ink ink = Text(c.at.x, c.at.y, 4, c.text);
    EXPECT_TRUE(ink.Inside(c.raised)) << c.text << " at " << c.at.x << "," << c.at.y << ": " << ink.box;
    EXPECT_TRUE(ink.Inside(c.pressed)) << c.text << " at " << c.at.x << "," << c.at.y << ": " << ink.box;
  }
  // The two lines of a button do not touch: no ink pixel of the lower line
  // lies on or beside one of the upper line.
  for (const auto& [upper, lower] : lines) {
    const int bottom = Text(upper.at.x, upper.at.y, 4, upper.text).box.y2;
    const Ink under = Text(lower.at.x, lower.at.y, 4, lower.text);
    platform::OpenScreen();
    DrawFontText(upper.at.x, upper.at.y, 4, 15, upper.text);
    for (const auto& [x, y] : under.pixels)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          ASSERT_NE(platform::GetPixel(x + dx, y + dy), 15)
              << upper.text << " touches " << lower.text << " at " << x << "," << y
              << " (upper ends on row " << bottom << ")";
  }
}

TEST_F(GameFont, FontFourAmountsStayInsideTheBoxesThatBlankThem) {
  // Each amount is removed by filling its box, so its ink must lie inside.
  struct Amount {
    const char* text;
    layout::Point at;
    layout::Box box;
  };
  using layout::bankBox, layout::bankText, layout::betBox, layout::betText;
  using layout::winningsBox, layout::winningsText;
  const Amount amounts[] = {
      {"$ 100", bankText, bankBox},           {"$-.8", bankText, bankBox},
      {"$ 9999.95", bankText, bankBox},       {"$-1234.5", bankText, bankBox},
      {"Bet $2.00", betText, betBox},         {"Bet $1.50", betText, betBox},
      {"Bet $1.00", betText, betBox},         {"Bet $ .50", betText, betBox},
      {"Bet $ .00", betText, betBox},         {"  $ 0", winningsText, winningsBox},
      {"  $ 1.5", winningsText, winningsBox}, {"  $ 1000.51", winningsText, winningsBox},
  };
  for (const Amount& a : amounts) {
    const Ink ink = Text(a.at.x, a.at.y, layout::captionFont, a.text);
    const Box box{a.box.x1, a.box.y1, a.box.x2, a.box.y2};
    EXPECT_TRUE(ink.Inside(box)) << '"' << a.text << "\": " << ink.box << " outside " << box;
  }
}

TEST_F(GameFont, FontSixMessagesFitTheMessageBand) {
  const layout::Box& b = layout::messageBand;
  const Box band{b.x1, b.y1, b.x2 - 1, b.y2};  // ending before its last column
  const std::pair<layout::Point, const char*> messages[] = {
      {layout::messageText, "A Card Is On Must Have Six Spots"},
      {layout::messageText, "One Card Must Remain On !!"},
      {layout::spotsFullText, "Six Spots Allready Selected !"},
      {layout::messageText, "Ooooh!      Not Again    OOPS!"},
      {layout::messageText, "Total Won   $ 1000.51             WOW !"},
      {layout::messageText, "Total Won   $ 9999.5             WOW !"},
  };
  for (const auto& [at, text] : messages) {
    const Ink ink = Text(at.x, at.y, layout::messageFont, text);
    EXPECT_TRUE(ink.Inside(band)) << '"' << text << "\": " << ink.box;
  }
}

TEST_F(GameFont, FontSixBallNumbersSitOnTheirBalls) {
  const int digit = fonts_.TextWidth(6, "0");
  EXPECT_GE(digit, 12);
  EXPECT_LE(digit, 16);
  for (int i = 1; i <= 6; ++i) {
    const int cx = layout::BallRestX(i), cy = layout::ballY;
    double oneDigit = 0, twoDigits = 0;
    for (int n = 1; n <= 25; ++n) {
      const int at = cx - (n < 10 ? layout::ballOneDigitBack : layout::ballTwoDigitsBack);
      const Ink ink = Text(at, layout::ballNumberY, layout::messageFont, " " + std::to_string(n));
      ASSERT_FALSE(ink.pixels.empty());
      for (const auto& [x, y] : ink.pixels)
        ASSERT_LE(std::hypot(x - cx, y - cy), layout::ballRadius - 1.0)
            << "ball " << i << " number " << n << " at " << x << "," << y;
      // In the middle third of the ball. The places were laid out for a wider
      // blank than this face has, so the numbers sit a little left.
      EXPECT_LT(std::abs(ink.CentreX() - cx), 29.0 / 3)
          << "ball " << i << " number " << n << ": " << ink.box;
      if (n == 7) oneDigit = ink.CentreX();
      if (n == 12) twoDigits = ink.CentreX();
    }
    // One- and two-digit numbers sit alike on the ball.
    EXPECT_LE(std::abs(oneDigit - twoDigits), 1.5) << "ball " << i;
  }
}

TEST_F(GameFont, FontTenJackpotHasRoomForTwoMoreDigits) {
  for (const char* text : {"$ 1000.01", "$ 9999.99", "$ 100000.01"}) {
    const Ink ink = Text(layout::jackpotText.x, layout::jackpotText.y, layout::jackpotFont, text);
    ASSERT_FALSE(ink.pixels.empty()) << text;
    EXPECT_LT(ink.box.x2, 639) << text;
    EXPECT_LE(layout::jackpotText.x + fonts_.TextWidth(layout::jackpotFont, text), 639) << text;
  }
  // The jackpot is the game's largest amount: larger than the bank's.
  EXPECT_GT(fonts_.PixelHeight(10), fonts_.PixelHeight(4));
}

}  // namespace
