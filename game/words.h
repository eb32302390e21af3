// The table in words: short sentences about what the game has just drawn,
// for a screen reader or speech, handed to the platform (platform::Tell).
// Each is made from the game's state as the picture shows it.
#pragma once

#include <string>

#include "game/money.h"

namespace quorva {

// An amount as a player says it: "100.00", "1000.01", "-0.50"; digits past
// the hundredths only where the amount has them.
std::string SpokenAmount(Money amount);

// "Quorva. Bank 100.00. Jackpot 1000.01. Card 1 is on.": the table at rest
// after the start.
void TellAtRest();
// Where the pointer stands, when (x, y) is the middle pixel of one of the
// pointer's stops (where the arrow keys and a pad put it): "Card 2, spot 14,
// picked", "Card 2, Quick Pick", "Card 3, Card On/Off, off", "Play, bet
// 1.00". Nothing elsewhere.
void TellPlace(int x, int y);
// A spot taken on or off a card: "Card 2: 14 picked, 5 of 6".
void TellPick(int card, int number, bool picked);
// A card switched: "Card 3 on. Bet 1.50".
void TellCardSwitched(int card);
// "Card 1 quick pick: 3, 7, 11, 16, 20, 24".
void TellQuickPick(int card);
// "Card 1 wiped".
void TellWiped(int card);
// "Ball 1: 17", as it lands.
void TellBall(int ball, int number);
// Each card that is on, once the draw is over: "Card 1: 3 matches, wins 1.50".
void TellCardResult(int card, int matches, Money prize);
// After the play: "Bank 101.00. Jackpot 1000.02.", and the play's line for
// the log to read back: its balls and each card's result.
void TellPlayOver(const int (&balls)[6]);

}  // namespace quorva
