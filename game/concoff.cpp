// The card controls' look: the On/Off, Quick Pick and Wipe Card buttons of
// each card drawn, and a press of Quick Pick or Wipe Card shown.
#include "game/concoff.h"

#include "game/board.h"
#include "game/layout.h"
#include "platform/platform.h"
#include "present/pfnts.h"

namespace quorva {

using namespace platform::colours;

namespace {

using layout::Button;
using layout::Point;

constexpr int kRaisedCaption = kYellow;
constexpr int kPressedCaption = kBrown;

void Caption(Point p, int colour, const char* text) {
  present::DrawFontText(p.x, p.y, layout::captionFont, colour, text);
}

void PaintRaised(int card, Button button) {
  const layout::ButtonBoxes& b = layout::cardButtons[card][button];
  Fill(b.outer, kLightGrey);
  Fill(b.raisedInner, kBlack);
  Fill(b.raisedFace, kDarkGrey);
}

void PaintPressed(int card, Button button) {
  const layout::ButtonBoxes& b = layout::cardButtons[card][button];
  Fill(b.outer, kBlack);
  Fill(b.pressedInner, kLightGrey);
  Fill(b.pressedFace, kDarkGrey);
}

}  // namespace

// A state other than -1 or 0 returns before any note or paint. The notes come ahead of the card
// check, so card 5 with state 0 plays the six pick notes and paints nothing.
void DrawCardControls(int card, int state) {
  if (state == -1) {
    platform::PlayNotes("ab");
  } else if (state == 0) {
    for (int slot = 1; slot <= 6; ++slot) platform::PlayNotes(pickNotes[slot]);
  } else {
    return;
  }
  if (card < 1 || card > 4) return;
  const layout::CardCaptions& c = layout::cardCaptions[card];
  const bool on = state == -1;
  // One painter and one caption colour serve all three buttons: raised with yellow for on, pressed
  // with brown for off. Only the "Off" caption departs from this, in black.
  void (*paint)(int, Button) = on ? PaintRaised : PaintPressed;
  const int colour = on ? kRaisedCaption : kPressedCaption;
  paint(card, layout::kOnOff);
  paint(card, layout::kQuickPick);
  paint(card, layout::kWipeCard);
  Caption(c.card, colour, "Card");
  Caption(c.quick, colour, "Quick");
  Caption(c.pick, colour, "Pick");
  Caption(c.wipe, colour, "Wipe");
  Caption(c.wipeCard, colour, "Card");
  if (on)
    Caption(c.on, colour, "On");
  else
    Caption(c.off, kBlack, "Off");
}

namespace {

// A Quick Pick or Wipe Card press: on a card that is on, the button is shown
// pressed for the whole of its operation and raised again after it.
void PressPickButton(int card, bool on, Button button, Point top, const char* topText, Point bottom,
                     const char* bottomText, void (*operation)(int)) {
  platform::HideCursor();
  if (on) {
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

void PressQuickPickButton(int card, bool on, void (*quickPick)(int)) {
  const layout::CardCaptions& c = layout::cardCaptions[card];
  PressPickButton(card, on, layout::kQuickPick, c.quick, "Quick", c.pick, "Pick", quickPick);
}

void PressWipeCardButton(int card, bool on, void (*wipeCard)(int)) {
  const layout::CardCaptions& c = layout::cardCaptions[card];
  PressPickButton(card, on, layout::kWipeCard, c.wipe, "Wipe", c.wipeCard, "Card", wipeCard);
}

}  // namespace quorva
