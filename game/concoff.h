// The column of three control buttons at the left of each card.
#pragma once

namespace quorva {

// Plays the state's notes ("ab" for on, -1; the six pick notes for off, 0),
// then paints the card's three buttons in the look of that state.
void DrawCardControls(int card, int state);

// The actions of the On/Off, Quick Pick and Wipe Card buttons.
void ToggleCard(int card);
void PressQuickPick(int card);
void PressWipeCard(int card);

// The button boxes, for the panels and the tests: outer box, raised inner
// and face, pressed inner and face, each x1, y1, x2, y2.
enum Button { kOnOff = 0, kQuickPick = 1, kWipeCard = 2 };
struct ButtonBoxes {
  int outer[4], raisedInner[4], raisedFace[4], pressedInner[4], pressedFace[4];
};
extern const ButtonBoxes kButtonBoxes[5][3];  // [card 1-4][button]

}  // namespace quorva
