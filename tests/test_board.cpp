// The spot board, the card controls and the picture at start-up.
#include "game/concoff.h"
#include "game/spots.h"
#include "game_fixture.h"
#include "present/pfnts.h"

namespace {

using namespace quorva_test;
using quorva::DrawSpot;
using quorva::spotX;
using quorva::spotY;

// Adds an opened screen to the cleared state of GameTest but does not run StartGame, so these
// tests call the drawing functions directly. The base SetUp must come first, because it resets the
// headless machine that the screen is opened on.
class Board : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    platform::OpenScreen();
  }
};

// The 100 spots of the four cards share one running index k, 25 to a card: k 26 is card 2's spot
// 1, k 63 is card 3's spot 13. Card 1's last row ends at 195 (k 21 and 25), while the same row of
// card 2 ends at 196 (k 46 and 50). The expected values keep that difference.
TEST_F(Board, QuirkCardOneShortRowInTheSpotBoundsOfTheGrid) {
  for (int k = 1; k <= 100; ++k) DrawSpot((k - 1) / 25 + 1, (k - 1) % 25 + 1, 0, 0, 0);
  const struct {
    int k, left, right, top, bottom;
  } cases[] = {
      {1, 72, 105, 24, 56},     {2, 104, 137, 24, 56},    {5, 200, 233, 24, 56},
      {6, 72, 105, 59, 91},     {21, 72, 105, 164, 195},  {25, 200, 233, 164, 195},
      {26, 317, 350, 24, 56},   {46, 317, 350, 164, 196}, {50, 445, 478, 164, 196},
      {51, 72, 105, 281, 313},  {63, 136, 169, 351, 383}, {75, 200, 233, 421, 453},
      {76, 317, 350, 281, 313}, {100, 445, 478, 421, 453},
  };
  for (const auto& c : cases) {
    // Each spot owns two neighbouring entries in both arrays, the low bound at 2k - 1 and the high
    // bound at 2k. Spot 1 uses entries 1 and 2, spot 100 uses 199 and 200.
    EXPECT_EQ(spotX[2 * c.k - 1], c.left) << c.k;
    EXPECT_EQ(spotX[2 * c.k], c.right) << c.k;
    EXPECT_EQ(spotY[2 * c.k - 1], c.top) << c.k;
    EXPECT_EQ(spotY[2 * c.k], c.bottom) << c.k;
  }
}

// The colour expected at (left + dx, top + dy) of card 1's spot 1 in each look.
TEST_F(Board, SpotLooksPaintTheirThreeBoxes) {
  platform::FillBox(0, 0, 639, 479, 9);  // a background the spot must not touch
  const int l = 72, t = 24, r = 105, b = 56;
  struct Probe {
    int x, y, colour;
  };
  // The outer colour alone picks the geometry. Non-zero is raised: outer shows in column l + 4 and
  // row t, and the face starts at (l + 5, t + 2). Zero is pressed: outer is two pixels thick at
  // the top and left, the face starts at (l + 6, t + 3), and edge shows in column r and row b.
  const struct {
    int outer, edge, face;
    std::vector<Probe> probes;
  } looks[] = {
      {7, 0, 8,
       {{l + 3, t + 5, 9}, {l + 4, t, 7}, {r, t, 7}, {l + 4, b, 7}, {l + 5, t + 1, 0},
        {r, t + 1, 0}, {r - 1, t + 10, 0}, {l + 10, b - 1, 0}, {l + 5, t + 2, 8},
        {r - 2, b - 2, 8}, {r - 1, b - 2, 0}, {l + 10, b + 1, 9}}},
      {0, 7, 8,
       {{l + 3, t + 5, 9}, {l + 4, t, 0}, {l + 10, t + 2, 0}, {l + 5, t + 10, 0},
        {l + 6, t + 3, 8}, {r - 1, b - 1, 8}, {r, t + 10, 7}, {l + 10, b, 7}, {r, t + 3, 7},
        {l + 6, t + 2, 0}}},
      {0, 0, 0, {{l + 4, t, 0}, {r, b, 0}, {l + 15, t + 15, 0}, {l + 3, t, 9}}},
      {0, 5, 6, {{l + 6, t + 3, 6}, {r, b, 5}, {l + 4, t + 2, 0}}},   // outer 0: pressed layout
      {1, 5, 6, {{l + 4, t, 1}, {l + 5, t + 1, 5}, {l + 5, t + 2, 6}}},  // outer 1: raised
  };
  // The background is not refilled between looks, so each one must fully cover the one before, and
  // column l + 3 must keep colour 9 throughout.
  for (const auto& look : looks) {
    DrawSpot(1, 1, look.outer, look.edge, look.face);
    for (const Probe& p : look.probes)
      EXPECT_EQ(Pixel(p.x, p.y), p.colour)
          << "look " << look.outer << look.edge << look.face << " at " << p.x << "," << p.y;
  }
}

TEST_F(Board, LabelsAreWrittenAtTheirPlacesInFontFour) {
  const struct {
    int card, number, x, y;
  } cases[] = {{1, 1, 86, 51}, {1, 10, 209, 87}, {2, 2, 364, 51}, {3, 13, 144, 379},
               {4, 25, 454, 449}, {4, 21, 327, 449}};
  // The expected picture is the same number written directly in font 4. The x places are no fixed
  // distance from the spot's left bound: 14 for card 1's spot 1 (72 to 86), 9 for its spot 10 (200
  // to 209). The final count rules out two equally blank pictures.
  for (const auto& c : cases) {
    platform::FillBox(0, 0, 639, 479, 8);
    quorva::DrawSpotLabel(c.card, c.number, 14);
    const Picture label = Screen();
    platform::FillBox(0, 0, 639, 479, 8);
    present::DrawFontText(c.x, c.y, 4, 14, std::to_string(c.number));
    EXPECT_EQ(Differences(label, Screen(), 0, 0, 639, 479), 0) << c.card << "/" << c.number;
    EXPECT_GT(CountIn(c.x, c.y - 20, c.x + 25, c.y - 1, 14), 10) << c.card << "/" << c.number;
  }
  // Numbers just outside 1 to 25 and a card above 4 must draw nothing.
  platform::FillBox(0, 0, 639, 479, 8);
  quorva::DrawSpotLabel(1, 0, 14);
  quorva::DrawSpotLabel(5, 1, 14);
  quorva::DrawSpotLabel(1, 26, 14);
  EXPECT_EQ(CountIn(0, 0, 639, 479, 14), 0);
}

TEST_F(Board, CardControlsShowTheCardsStateAndPlayItsNotes) {
  const struct {
    int state;
    const char* notes;
    int topLeft, bottomRight;  // the outer box's corner colours
    int caption, otherCaption;
  } looks[] = {
      {-1, "ab", 7, 0, 14, 6},     // raised, yellow captions
      {0, "cdefgc", 0, 7, 6, 14},  // pressed, brown captions
  };
  for (const auto& look : looks) {
    platform::headless::ClearNotes();
    quorva::DrawCardControls(2, look.state);
    EXPECT_EQ(platform::headless::NoteLetters(), look.notes);
    for (int button = 0; button < 3; ++button) {
      const auto& b = quorva::layout::cardButtons[2][button];
      EXPECT_EQ(Pixel(b.outer.x1, b.outer.y1), look.topLeft) << look.state;
      EXPECT_EQ(Pixel(b.outer.x2, b.outer.y2), look.bottomRight) << look.state;
      const auto& face = look.state == -1 ? b.raisedFace : b.pressedFace;
      EXPECT_EQ(Pixel(face.x2, face.y2), 8) << look.state;
    }
    // The second look is painted over the first, so a zero count of the other caption colour also
    // shows that the old captions are gone.
    EXPECT_GT(CountIn(266, 23, 313, 160, look.caption), 50) << look.state;
    EXPECT_EQ(CountIn(266, 23, 313, 160, look.otherCaption), 0) << look.state;
  }

  // A state other than -1 and 0 neither draws nor plays a note.
  platform::headless::ClearNotes();
  const Picture before = Screen();
  quorva::DrawCardControls(2, 1);
  EXPECT_EQ(platform::headless::NoteLetters(), "");
  EXPECT_EQ(Differences(before, Screen(), 0, 0, 639, 479), 0);
}

// The colours the card controls show at points where the cards' buttons
// differ, drawn on a background of colour 9.
TEST_F(Board, QuirkUnevenButtonsAsEachCardDrawsThem) {
  platform::FillBox(0, 0, 639, 479, 9);
  for (int card = 1; card <= 4; ++card) quorva::DrawCardControls(card, -1);
  const struct {
    const char* what;
    int x, y, colour;
  } probes[] = {
      // Raised On/Off: outer box from x 20 (266), inner edge, then the face.
      {"card 1 On/Off, second column: inner edge", 21, 40, 0},
      {"card 1 On/Off, third column: face", 22, 40, 8},
      {"card 2 On/Off, second column: face", 267, 40, 8},
      // Card 3's Quick Pick ends at row 374 and its Wipe Card at 422;
      // card 4's at 373 and 420.
      {"card 3 Quick Pick, row 374", 40, 374, 0},
      {"card 4 Quick Pick, row 374", 290, 374, 9},
      {"card 3 Wipe Card, row 421", 40, 421, 0},
      {"card 4 Wipe Card, row 421", 290, 421, 9},
  };
  for (const auto& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.what;
}

// The reference "Off" is drawn on a plain ground of colour 8, the colour of the pressed face, so
// black pixels there are text only. WhatIf puts the screen back before the real controls are
// drawn.
TEST_F(Board, QuirkCardOneOffLeftOfItsOn) {
  const auto offAt = WhatIf([] {
    platform::FillBox(0, 0, 639, 479, 8);
    present::DrawFontText(25, 67, 4, 0, "Off");
  });
  quorva::DrawCardControls(1, 0);
  const auto& face = quorva::layout::cardButtons[1][quorva::layout::kOnOff].pressedFace;
  int black = 0, expected = 0;
  for (int y = 50; y <= face.y2; ++y)
    for (int x = face.x1; x <= face.x2; ++x) {
      expected += offAt[y * 640 + x] == 0;
      black += Pixel(x, y) == 0;
    }
  EXPECT_EQ(black, expected);
}

TEST_F(GameTest, QuirkStartUpNotesThenTheRestingTable) {
  // The file holds the units lowest byte first: 0x009896E4 is 10000100, shown as $ 1000.01, so
  // 10000 units make a dollar. It must exist before StartGame runs.
  WriteBytes(quorva::kJackpotFile, {0xE4, 0x96, 0x98, 0, 0, 0, 0, 0});
  quorva::StartGame();
  EXPECT_EQ(platform::headless::NoteLetters(), "ab" "cdefgc" "cdefgc" "cdefgc");
  // Card 1 starts on with 2 notes and the other three off with 6 each, 20 in all. At half a second
  // apiece, the last begins 9.5 seconds after the start.
  EXPECT_DOUBLE_EQ(platform::headless::Notes().back().start, kStartTime + 19 * 0.5);
  ASSERT_EQ(platform::headless::CursorLog().size(), 1u);
  EXPECT_TRUE(platform::headless::CursorLog()[0].visible);
  EXPECT_EQ(quorva::cardOn[1], -1);
  EXPECT_EQ(quorva::cardOn[2], 0);
  EXPECT_EQ(quorva::bet, quorva::Money::Cents(50));
  EXPECT_EQ(quorva::bank, quorva::Money::Cents(10000));
  EXPECT_EQ(quorva::jackpot.units, 10000100);
  EXPECT_EQ(spotY[2 * 21], 195);
  // Row 0 and column 0 stay black; the band is blue.
  EXPECT_EQ(CountIn(0, 0, 639, 0, 0), 640);
  EXPECT_EQ(CountIn(0, 0, 0, 479, 0), 480);
  EXPECT_EQ(CountIn(1, 208, 490, 266, 1), 490 * 59);
  // The jackpot text, in green in font 10 from (508, 260) over black:
  // writing it again changes nothing, and writing it in black removes only
  // green pixels.
  const Picture screen = Screen();
  const Picture again = WhatIf([] { present::DrawFontText(508, 260, 10, 2, "$ 1000.01"); });
  EXPECT_EQ(Differences(screen, again, 0, 0, 639, 479), 0);
  const Picture removed = WhatIf([] { present::DrawFontText(508, 260, 10, 0, "$ 1000.01"); });
  int changed = 0;
  for (std::size_t i = 0; i < screen.size(); ++i)
    if (screen[i] != removed[i]) {
      ++changed;
      EXPECT_EQ(screen[i], 2);
    }
  // Without this count, a text call that drew nothing would pass both comparisons above.
  EXPECT_GT(changed, 50);
}

}  // namespace
