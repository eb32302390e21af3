// The game table: its state, start-up, main loop and end, and the actions of
// the spots, the stake, the quick pick and wipe, the play and the payout.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/board.h"
#include "game/jackpot.h"
#include "game/layout.h"

namespace quorva {

// --- game state (indexed from 1, as the cards and slots are numbered) -----
// -1 on, 0 off: the game's own true and false, kept as numbers because the
// same values are DrawCardControls' states, where any other value draws
// nothing, and every test of a card compares with -1.
inline std::int16_t cardOn[5];
inline std::int16_t picks[5][7];    // spot number 1-25, 0 = empty slot
inline Money bet;
inline Money bank;
inline Money winnings;
inline Money jackpot;
inline std::int16_t drawn[7];       // 0 outside a play
inline int mouseX;
inline int mouseY;
inline int leftPresses;

// Every number and amount back to 0, as at program start.
void ClearGameState();

// --- the three phases of a run --------------------------------------------
void StartGame();
void MainLoop();
[[noreturn]] void QuitGame();
// One turn of the main loop; false when it read Escape.
bool MainLoopTurn();

// --- actions ---------------------------------------------------------------
void HitTestSpots();
// The On/Off, Quick Pick and Wipe Card buttons of a card.
void ToggleCard(int card);
void PressQuickPick(int card);
void PressWipeCard(int card);
void TogglePick(int card, int number);
void UpdateBet();
void QuickPick(int card);
void WipeCard(int card);
void RunPlay();
void DrawBalls();
void PayWinnings();

// The Play button as it rests and as it is held down.
void DrawPlayButtonRaised();
void DrawPlayButtonPressed();

// "$" followed by the number text, as the bank and the jackpot are written.
std::string DollarText(Money amount);

// --- where the game stands --------------------------------------------------
// Called after start-up and after every accepted play with the six balls of
// the play just made (all 0 after start-up), the bank, the winnings and the
// jackpot in units of 1/10000, the picture as it stands then: a recorded
// session is held to its replay by them. Nothing while unset.
using CheckpointHook = void (*)(const int (&balls)[6], std::int64_t bank, std::int64_t winnings,
                                std::int64_t jackpot);
void SetCheckpointHook(CheckpointHook hook);

}  // namespace quorva
