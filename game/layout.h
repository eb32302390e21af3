// The screen's layout: every box and text point the game draws, named once.
// The game draws with these, the panel tool lays the resting picture out
// around them, and the tests read them. Screen coordinates are pixels,
// (0, 0) top left; a box includes both corners.
#pragma once

namespace quorva::layout {

struct Box {
  int x1, y1, x2, y2;
  constexpr bool Holds(int x, int y) const { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }
};

struct Point {
  int x, y;
};

// --- fonts of the game's font file -------------------------------------------
inline constexpr int captionFont = 4;  // captions, spot numbers and the amounts
inline constexpr int messageFont = 6;  // messages and ball numbers
inline constexpr int jackpotFont = 10;

// --- the message band between the upper and the lower cards ----------------
inline constexpr Box messageBand{1, 208, 490, 266};
inline constexpr Point messageText{23, 250};    // the play's and the payout's messages
inline constexpr Point spotsFullText{23, 255};  // "Six Spots Allready Selected !"

// --- the amounts of the right-hand column ------------------------------------
// Each box is blanked black before its text is written again.
inline constexpr Box bankBox{518, 50, 605, 66};
inline constexpr Point bankText{521, 70};
inline constexpr Box betBox{518, 78, 598, 97};
inline constexpr Point betText{521, 100};
inline constexpr Box winningsBox{518, 129, 602, 146};
inline constexpr Point winningsText{521, 150};
// Removed by writing it again in black; it has no box.
inline constexpr Point jackpotText{508, 260};

// --- buttons -------------------------------------------------------------------
// A button's outer box and the inner and face boxes of its two looks.
struct ButtonBoxes {
  Box outer, raisedInner, raisedFace, pressedInner, pressedFace;
};

enum Button { kOnOff = 0, kQuickPick = 1, kWipeCard = 2 };

// The three buttons of each card's control column, [card 1-4][button].
// Emulate this. QuirkUnevenButtons: they are not all alike; card 1's raised
// face starts two pixels inside its outer box, the others' one pixel; card
// 4's lower buttons end higher than card 3's.
inline constexpr ButtonBoxes cardButtons[5][3] = {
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

// The caption points of a control column: "Card" and "On" or "Off" of the
// On/Off button, "Quick" and "Pick", "Wipe" and "Card" of Wipe Card.
struct CardCaptions {
  Point card, on, off, quick, pick, wipe, wipeCard;
};

// Emulate this. QuirkCardOneOffLeft: card 1's "Off" stands 5 pixels left of
// its "On"; the other cards write both at one point.
inline constexpr CardCaptions cardCaptions[5] = {
    {},
    {{24, 48}, {30, 67}, {25, 67}, {21, 95}, {26, 116}, {24, 142}, {24, 161}},
    {{270, 48}, {276, 67}, {276, 67}, {267, 95}, {273, 116}, {270, 142}, {270, 161}},
    {{24, 305}, {30, 325}, {30, 325}, {21, 352}, {26, 373}, {24, 399}, {24, 420}},
    {{270, 305}, {276, 325}, {276, 325}, {267, 352}, {273, 373}, {270, 399}, {270, 420}},
};

// The Play button, drawn by the game in both looks, and its two caption
// lines.
inline constexpr ButtonBoxes playButton{
    {507, 418, 611, 458}, {509, 420, 611, 460}, {509, 420, 609, 458},
    {510, 421, 611, 460}, {510, 421, 609, 458}};
inline constexpr Point playCaption{530, 442};
inline constexpr Point quorvaCaption{512, 457};

// The thirteen press regions, in the order every handled press tests them:
// On/Off of cards 1-4, Quick Pick of cards 1-4, Wipe Card of cards 1-4, Play.
// Emulate this. QuirkUnevenRegions: they differ from card to card and from
// the buttons drawn over them.
inline constexpr Box buttonRegions[13] = {
    {21, 25, 65, 67},   {268, 25, 311, 67},  {23, 282, 66, 325},  {268, 282, 312, 325},
    {22, 74, 65, 113},  {267, 74, 311, 113}, {21, 331, 67, 375},  {267, 331, 311, 375},
    {21, 120, 65, 158}, {268, 120, 311, 158}, {21, 379, 67, 420}, {267, 379, 311, 420},
    {508, 422, 609, 452},
};
inline constexpr int playRegion = 12;

// --- the spot board -------------------------------------------------------------
// Spot n of a card lies in column (n - 1) % 5 and row (n - 1) / 5 of its
// card's grid: left at cardLeft + spotPitchX * column, top at cardTop +
// spotPitchY * row, spotWidth and spotHeight pixels on from there.
// Emulate this. QuirkSharedColumns: spots are 34 pixels wide at a pitch of
// 32, so neighbours share two columns.
inline constexpr int cardLeft[5] = {0, 72, 317, 72, 317};
inline constexpr int cardTop[5] = {0, 24, 24, 281, 281};
inline constexpr int spotPitchX = 32, spotPitchY = 35;
inline constexpr int spotWidth = 33, spotHeight = 32;  // right - left, bottom - top
// Emulate this. QuirkCardOneShortRow: card 1's bottom row ends here, one
// pixel higher than the others'.
inline constexpr int cardOneBottom = 195;

// The box of spot n (1-25) of a card (1-4), where a press acts on it.
constexpr Box SpotBox(int card, int number) {
  const int row = (number - 1) / 5, column = (number - 1) % 5;
  const int left = cardLeft[card] + spotPitchX * column;
  const int top = cardTop[card] + spotPitchY * row;
  // Emulate this. QuirkCardOneShortRow: card 1's bottom row ends higher.
  const int bottom = (card == 1 && row == 4) ? cardOneBottom : top + spotHeight;
  return Box{left, top, left + spotWidth, bottom};
}

// The point each spot's number is written at, per card and row. Two-digit
// numbers start further left than one-digit ones.
struct LabelRow {
  int y;
  int x[5];
};
inline constexpr LabelRow spotLabels[4][5] = {
    {{51, {86, 118, 150, 182, 214}},
     {87, {86, 118, 150, 182, 209}},
     {122, {81, 113, 145, 177, 209}},
     {157, {81, 113, 145, 177, 209}},
     {192, {81, 113, 145, 177, 209}}},
    {{51, {331, 364, 395, 426, 457}},
     {87, {331, 364, 395, 426, 454}},
     {122, {326, 358, 390, 422, 454}},
     {157, {326, 358, 390, 422, 454}},
     {192, {327, 359, 390, 423, 454}}},
    {{309, {86, 118, 149, 182, 213}},
     {344, {86, 118, 150, 182, 209}},
     {379, {81, 113, 144, 177, 209}},
     {414, {81, 113, 144, 177, 210}},
     {449, {82, 114, 145, 177, 209}}},
    {{309, {331, 363, 395, 427, 459}},
     {344, {331, 363, 395, 427, 454}},
     {379, {326, 358, 390, 422, 454}},
     {414, {326, 358, 390, 422, 454}},
     {449, {327, 358, 390, 423, 454}}},
};

// --- the balls of the draw --------------------------------------------------------
// Ball i (1-6) rests at x ballPitch * i - ballRestBack on row ballY. It rolls
// in from x rollFrom - b for b = 1, 1 + rollStep, ... while that x is not left
// of its rest place.
inline constexpr int ballY = 237, ballRadius = 29;
inline constexpr int ballPitch = 70, ballRestBack = 30;
inline constexpr int rollFrom = 467, rollStep = 18;
// The resting ball is filled from this row, inside its circle.
inline constexpr int ballFillY = 230;
// Its number: one digit from ballRestX - 17, two digits from ballRestX - 24.
inline constexpr int ballNumberY = 257;
inline constexpr int ballOneDigitBack = 17, ballTwoDigitsBack = 24;

constexpr int BallRestX(int ball) { return ballPitch * ball - ballRestBack; }

// Where a rolling ball's disc and its removal fill may reach: the band and a
// margin round it that the resting picture keeps in the band's colour.
// Emulate this. QuirkBallFillBoundedByBand: the fill is bounded only by that
// colour. The first position's disc reaches
// x rollFrom - 1 + ballRadius = 495.
inline constexpr Box ballRoom{1, messageBand.y1 - 1, messageBand.x2 + 7, messageBand.y2 + 1};

}  // namespace quorva::layout
