// The card controls: On/Off, Quick Pick and Wipe Card for each card.
#include "game/concoff.h"

#include "game/quorva.h"
#include "game/spots.h"
#include "platform/platform.h"
#include "present/pfnts.h"

namespace quorva {

// The boxes of every button; the buttons are not all alike (card 1's raised
// face starts two pixels inside its outer box, the others' one pixel; card
// 4's lower buttons end higher than card 3's).
const ButtonBoxes kButtonBoxes[5][3] = {
    {},
    {{{20, 23, 67, 69}, {21, 24, 67, 69}, {22, 25, 65, 67}, {22, 25, 67, 69}, {22, 25, 66, 68}},
     {{20, 72, 67, 115}, {21, 73, 67, 115}, {22, 74, 65, 113}, {22, 74, 67, 115}, {22, 74, 66, 114}},
     {{20, 118, 67, 160}, {21, 119, 67, 160}, {22, 120, 65, 158}, {22, 120, 67, 160}, {22, 120, 66, 159}}},
    {{{266, 23, 313, 69}, {267, 24, 313, 69}, {267, 24, 311, 67}, {268, 25, 313, 69}, {268, 25, 312, 68}},
     {{266, 72, 313, 115}, {267, 73, 313, 115}, {267, 73, 311, 113}, {268, 74, 313, 115}, {268, 74, 312, 114}},
     {{266, 118, 313, 160}, {267, 119, 313, 160}, {267, 119, 311, 158}, {268, 120, 313, 160}, {268, 120, 312, 159}}},
    {{{20, 280, 67, 326}, {21, 281, 67, 326}, {21, 281, 65, 324}, {22, 282, 67, 326}, {22, 282, 66, 325}},
     {{20, 329, 67, 374}, {21, 330, 67, 374}, {21, 330, 65, 372}, {22, 331, 67, 374}, {22, 331, 66, 373}},
     {{20, 377, 67, 422}, {21, 378, 67, 422}, {21, 378, 65, 420}, {22, 379, 67, 422}, {22, 379, 66, 421}}},
    {{{266, 280, 313, 326}, {267, 281, 313, 326}, {267, 281, 311, 324}, {268, 282, 313, 326}, {268, 282, 312, 325}},
     {{266, 329, 313, 373}, {267, 330, 313, 373}, {267, 330, 311, 371}, {268, 331, 313, 373}, {268, 331, 312, 372}},
     {{266, 377, 313, 420}, {267, 378, 313, 420}, {267, 378, 311, 418}, {268, 379, 313, 420}, {268, 379, 312, 419}}},
};

namespace {

struct Point {
  int x, y;
};

// Caption points: "Card" of On/Off, "On", "Off", "Quick", "Pick", "Wipe",
// "Card" of Wipe Card.
struct Captions {
  Point card, on, off, quick, pick, wipe, wipeCard;
};

constexpr Captions kCaptions[5] = {
    {},
    {{24, 48}, {30, 67}, {25, 67}, {21, 95}, {26, 116}, {24, 142}, {24, 161}},
    {{270, 48}, {276, 67}, {276, 67}, {267, 95}, {273, 116}, {270, 142}, {270, 161}},
    {{24, 305}, {30, 325}, {30, 325}, {21, 352}, {26, 373}, {24, 399}, {24, 420}},
    {{270, 305}, {276, 325}, {276, 325}, {267, 352}, {273, 373}, {270, 399}, {270, 420}},
};

constexpr int kCaptionFont = 4;
constexpr int kRaisedCaption = 14;
constexpr int kPressedCaption = 6;

void Box(const int (&b)[4], int colour) { platform::FillBox(b[0], b[1], b[2], b[3], colour); }

void Caption(Point p, int colour, const char* text) {
  present::DrawFontText(p.x, p.y, kCaptionFont, colour, text);
}

void PaintRaised(int card, Button button) {
  const ButtonBoxes& b = kButtonBoxes[card][button];
  Box(b.outer, 7);
  Box(b.raisedInner, 0);
  Box(b.raisedFace, 8);
}

void PaintPressed(int card, Button button) {
  const ButtonBoxes& b = kButtonBoxes[card][button];
  Box(b.outer, 0);
  Box(b.pressedInner, 7);
  Box(b.pressedFace, 8);
}

}  // namespace

void DrawCardControls(int card, int state) {
  if (state == -1) {
    platform::PlayNotes("ab");
  } else if (state == 0) {
    for (int slot = 1; slot <= 6; ++slot) platform::PlayNotes(pickNotes[slot]);
  } else {
    return;
  }
  if (card < 1 || card > 4) return;
  const Captions& c = kCaptions[card];
  const bool on = state == -1;
  void (*paint)(int, Button) = on ? PaintRaised : PaintPressed;
  const int colour = on ? kRaisedCaption : kPressedCaption;
  paint(card, kOnOff);
  paint(card, kQuickPick);
  paint(card, kWipeCard);
  Caption(c.card, colour, "Card");
  Caption(c.quick, colour, "Quick");
  Caption(c.pick, colour, "Pick");
  Caption(c.wipe, colour, "Wipe");
  Caption(c.wipeCard, colour, "Card");
  if (on)
    Caption(c.on, colour, "On");
  else
    Caption(c.off, 0, "Off");
}

void ToggleCard(int card) {
  platform::HideCursor();
  cardOn[card] = cardOn[card] == -1 ? 0 : -1;
  if (cardOn[card] == 0) {
    for (int slot = 1; slot <= 6; ++slot) {
      const int n = picks[card][slot];
      if (n > 0) AnimateSpot(card, n, 0);
    }
    for (int slot = 1; slot <= 6; ++slot) picks[card][slot] = 0;
  }
  DrawCardControls(card, cardOn[card]);
  UpdateBet();
  platform::ShowCursor();
}

namespace {

// A Quick Pick or Wipe Card press: on a card that is on, the button is shown
// pressed for the whole of its operation and raised again after it.
void PressPickButton(int card, Button button, Point top, const char* topText, Point bottom,
                     const char* bottomText, void (*operation)(int)) {
  platform::HideCursor();
  if (cardOn[card] == -1) {
    PaintPressed(card, button);
    Caption(top, kPressedCaption, topText);
    Caption(bottom, kPressedCaption, bottomText);
    operation(card);
    PaintRaised(card, button);
    Caption(top, kRaisedCaption, topText);
    Caption(bottom, kRaisedCaption, bottomText);
  }
  platform::ShowCursor();
}

}  // namespace

void PressQuickPick(int card) {
  const Captions& c = kCaptions[card];
  PressPickButton(card, kQuickPick, c.quick, "Quick", c.pick, "Pick", QuickPick);
}

void PressWipeCard(int card) {
  const Captions& c = kCaptions[card];
  PressPickButton(card, kWipeCard, c.wipe, "Wipe", c.wipeCard, "Card", WipeCard);
}

}  // namespace quorva
