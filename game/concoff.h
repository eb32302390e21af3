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

}  // namespace quorva
