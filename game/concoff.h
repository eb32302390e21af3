// The column of three control buttons at the left of each card.
#pragma once

namespace quorva {

// Plays the state's notes ("ab" for on, -1; the six pick notes for off, 0),
// then paints the card's three buttons in the look of that state.
void DrawCardControls(int card, int state);

// A press of Quick Pick or Wipe Card: on a card that is on, the button shown
// pressed for the whole of the operation (the quick pick or the wipe of the
// card) and raised again after it; nothing on a card that is off.
void PressQuickPickButton(int card, bool on, void (*quickPick)(int));
void PressWipeCardButton(int card, bool on, void (*wipeCard)(int));

}  // namespace quorva
