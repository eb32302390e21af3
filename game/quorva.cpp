// The game table: start-up, main loop and end, the card buttons, the spots,
// the stake, the quick pick and wipe, the play with its draw, and the payout.
#include "game/quorva.h"

#include "game/concoff.h"
#include "game/spots.h"
#include "game/stops.h"
#include "game/words.h"
#include "platform/platform.h"
#include "present/pfnts.h"
#include "present/report_names.h"
#include "present/ternscrn.h"

namespace quorva {

using namespace platform::colours;

namespace {

using layout::captionFont;
using layout::messageFont;

void FillBand() { Fill(layout::messageBand, kBlue); }
void FillBankBox() { Fill(layout::bankBox, kBlack); }
void FillBetBox() { Fill(layout::betBox, kBlack); }
void FillWinningsBox() { Fill(layout::winningsBox, kBlack); }

void Write(layout::Point at, int font, int colour, std::string_view text) {
  present::DrawFontText(at.x, at.y, font, colour, text);
}

void WriteBank() { Write(layout::bankText, captionFont, 2, DollarText(bank)); }

void WriteJackpot(int colour) {
  Write(layout::jackpotText, layout::jackpotFont, colour, DollarText(jackpot));
}

void WriteMessage(layout::Point at, int colour, std::string_view text) {
  Write(at, messageFont, colour, text);
  platform::Tell(text);
}

bool Holds(int card, int number) {
  for (int slot = 1; slot <= 6; ++slot)
    if (picks[card][slot] == number) return true;
  return false;
}

// The notes of a wipe, one per slot that holds a pick.
// Emulate this. QuirkCardOneWipeNotes: card 1 plays its third and fourth
// notes in the other order, and its first as "G".
constexpr std::string_view kWipeNotesCard1[7] = {"", "G", "f", "d", "e", "f", "e"};
constexpr std::string_view kWipeNotes[7] = {"", "g", "f", "e", "d", "f", "e"};

// The notes of the replay of the hits, one per ball.
constexpr std::string_view kReplayNotes[7] = {"", "g", "f", "e", "d", "b", "a"};

// The prizes by number of matches on one card; six matches win the jackpot.
constexpr Money kPrizes[6] = {Money::Cents(0),   Money::Cents(0),   Money::Cents(50),
                              Money::Cents(150), Money::Cents(875), Money::Cents(7500)};
constexpr Money kJackpotReset = Money::Cents(100000);
constexpr Money kJackpotIncrement = Money::Cents(1);

// The balls of the last play, kept for the checkpoint told after it.
int lastDraw[6];
constexpr int kNoBalls[6] = {};

CheckpointHook checkpointHook = nullptr;

// Tells where the game stands: after start-up (no balls) and after every
// accepted play.
void TellCheckpoint(const int (&balls)[6]) {
  if (checkpointHook) checkpointHook(balls, bank.units, winnings.units, jackpot.units);
}

void Play(int) { RunPlay(); }

// The actions of the thirteen button regions, in the order of the regions.
struct Action {
  void (*run)(int);
  int card;
};
constexpr Action kActions[13] = {
    {ToggleCard, 1},     {ToggleCard, 2},     {ToggleCard, 3},     {ToggleCard, 4},
    {PressQuickPick, 1}, {PressQuickPick, 2}, {PressQuickPick, 3}, {PressQuickPick, 4},
    {PressWipeCard, 1},  {PressWipeCard, 2},  {PressWipeCard, 3},  {PressWipeCard, 4},
    {Play, 0},
};

// Whether the start-up is over: from then on the jackpot in the game is the
// one to keep.
bool started = false;

// The cursor position the main loop read last, to tell a new place.
int lastX = -1, lastY = -1;

// MendSaveBeforeReport: an error report that ends the session after start-up
// saves the jackpot first, unless the jackpot file is what failed. A save
// failing here leaves the file as it was, and the report shown stays the one
// that ended the game.
void SaveBeforeReport(std::string_view module) {
  if (!started || module == kJackpotModule) return;
  SaveJackpotQuietly(jackpot);
}

}  // namespace

void SetCheckpointHook(CheckpointHook hook) { checkpointHook = hook; }

std::string DollarText(Money amount) {
  std::string text = "$";
  return text += NumberText(amount);
}

void ClearGameState() {
  for (auto& on : cardOn) on = 0;
  for (auto& card : picks)
    for (auto& slot : card) slot = 0;
  for (auto& slot : drawn) slot = 0;
  bet = bank = winnings = jackpot = Money{};
  mouseX = mouseY = leftPresses = 0;
  lastX = lastY = -1;
  for (auto& v : spotX) v = 0;
  for (auto& v : spotY) v = 0;
  started = false;
}

// --- start-up, main loop, end ------------------------------------------------

void StartGame() {
  jackpot = LoadJackpot();
  platform::OpenScreen();
  bank = Money::Cents(10000);
  for (int k = 1; k <= 100; ++k) DrawSpot((k - 1) / 25 + 1, (k - 1) % 25 + 1, kBlack, kBlack, kBlack);
  present::LoadPanels();
  WriteJackpot(kGreen);
  cardOn[1] = -1;
  cardOn[2] = cardOn[3] = cardOn[4] = 0;
  // Emulate this. QuirkStartUpNotes: each card's controls play their notes,
  // "ab" and three times the six pick notes, before the first press is read.
  DrawCardControls(1, -1);
  DrawCardControls(2, 0);
  DrawCardControls(3, 0);
  DrawCardControls(4, 0);
  // Emulate this. QuirkNoStartTexts: the stake is set but no bank or bet text
  // is written; the panels show the start values.
  bet = Money::Cents(50);
  TellPointerStops(cardOn);
  platform::ShowCursor();
  started = true;
  platform::SetReportHook(SaveBeforeReport);
  TellAtRest();
  TellCheckpoint(kNoBalls);
}

bool MainLoopTurn() {
  platform::ReadMouse(mouseX, mouseY);
  if (mouseX != lastX || mouseY != lastY) {
    TellPlace(mouseX, mouseY);
    lastX = mouseX;
    lastY = mouseY;
  }
  // Emulate this. QuirkPressesActAsOne: every left press since the last turn,
  // during an action too, counts as one press where the cursor is now.
  // Emulate this. QuirkRightButtonIgnored: only left presses are counted.
  leftPresses = platform::TakeLeftPresses();
  if (leftPresses != 0) {
    // Emulate this. QuirkEveryPressClearsTheBand: even a press on nothing.
    FillBand();
    for (int r = 0; r < 13; ++r)
      if (layout::buttonRegions[r].Holds(mouseX, mouseY)) kActions[r].run(kActions[r].card);
    HitTestSpots();
  }
  // Emulate this. QuirkKeyCutsPauses: one key a turn, and only Escape ends;
  // a key typed during an action has cut its pauses and waits here.
  return platform::ReadKey() != platform::kEscape;
}

void MainLoop() {
  while (MainLoopTurn()) {
  }
}

void QuitGame() {
  platform::HideCursor();
  SaveJackpot(jackpot);
  platform::EndProgram(0);
}

// --- the card controls ---------------------------------------------------------

void ToggleCard(int card) {
  platform::HideCursor();
  cardOn[card] = cardOn[card] == -1 ? 0 : -1;
  TellPointerStops(cardOn);
  if (cardOn[card] == 0) {
    for (int slot = 1; slot <= 6; ++slot) {
      const int n = picks[card][slot];
      if (n > 0) AnimateSpot(card, n, kBlack);
    }
    for (int slot = 1; slot <= 6; ++slot) picks[card][slot] = 0;
  }
  DrawCardControls(card, cardOn[card]);
  UpdateBet();
  TellCardSwitched(card);
  platform::ShowCursor();
}

void PressQuickPick(int card) { PressQuickPickButton(card, cardOn[card] == -1, QuickPick); }

void PressWipeCard(int card) { PressWipeCardButton(card, cardOn[card] == -1, WipeCard); }

// --- spots --------------------------------------------------------------------

void HitTestSpots() {
  for (int card = 1; card <= 4; ++card) {
    if (cardOn[card] != -1) continue;
    platform::HideCursor();
    // Emulate this. QuirkSharedColumns: every spot that holds the point acts,
    // so a press on the two columns neighbours share acts on both.
    for (int number = 1; number <= 25; ++number) {
      const int k = 25 * (card - 1) + number;
      if (spotX[2 * k - 1] <= mouseX && mouseX <= spotX[2 * k] && spotY[2 * k - 1] <= mouseY &&
          mouseY <= spotY[2 * k]) {
        platform::PlayNotes("d");
        DrawSpot(card, number, kBlack, kLightGrey, kDarkGrey);
        platform::Pause(1);
        DrawSpot(card, number, kLightGrey, kBlack, kDarkGrey);
        platform::PlayNotes("e");
        TogglePick(card, number);
      }
    }
    platform::ShowCursor();
  }
}

void TogglePick(int card, int number) {
  for (int slot = 1; slot <= 6; ++slot) {
    if (picks[card][slot] == number) {
      picks[card][slot] = 0;
      DrawSpotLabel(card, number, kBlack);
      TellPick(card, number, false);
      return;
    }
  }
  bool full = true;
  for (int slot = 1; slot <= 6; ++slot)
    if (picks[card][slot] <= 0) full = false;
  if (full) {
    FillBand();
    // Emulate this. QuirkAllready: the message as the players knew it.
    WriteMessage(layout::spotsFullText, kYellow, "Six Spots Allready Selected !");
    DrawSpotLabel(card, number, kBlack);
    return;
  }
  for (int slot = 1; slot <= 6; ++slot) {
    if (picks[card][slot] == 0) {
      picks[card][slot] = static_cast<std::int16_t>(number);
      DrawSpotLabel(card, number, kYellow);
      TellPick(card, number, true);
      return;
    }
  }
}

// --- the stake ------------------------------------------------------------------

void UpdateBet() {
  static constexpr const char* kBetTexts[5] = {"Bet $ .00", "Bet $ .50", "Bet $1.00",
                                               "Bet $1.50", "Bet $2.00"};
  FillBetBox();
  int on = 0;
  for (int card = 1; card <= 4; ++card)
    if (cardOn[card] == -1) ++on;
  bet = Money::Cents(50 * on);
  Write(layout::betText, captionFont, kRed, kBetTexts[on]);
}

// --- quick pick and wipe --------------------------------------------------------

void QuickPick(int card) {
  for (int slot = 1; slot <= 6; ++slot) {
    const int n = picks[card][slot];
    if (n > 0) AnimateSpot(card, n, kBlack);
    platform::PlayNotes(pickNotes[slot]);
  }
  for (int slot = 1; slot <= 6; ++slot) {
    int n;
    bool duplicate;
    do {
      // Emulate this. QuirkReseedEveryDraw: reseeded from the clock for every
      // candidate.
      platform::Reseed();
      float r = platform::NextRandom() * 26.0f;
      // Emulate this. QuirkQuickPickOneTwice: every r up to 2 becomes 1.
      if (r <= 1.0f) r = 1.0f;
      if (r >= 25.0f) r = 25.0f;
      n = static_cast<int>(r);
      picks[card][slot] = static_cast<std::int16_t>(n);
      duplicate = false;
      // Emulate this. QuirkQuickPickOneTwice: slot 1 is never tested.
      // Emulate this. QuirkQuickPickOldPicks: the other slots are, the later
      // ones still holding the old picks.
      if (slot >= 2)
        for (int other = 1; other <= 6; ++other)
          if (other != slot && picks[card][other] == n) duplicate = true;
    } while (duplicate);
    AnimateSpot(card, n, kYellow);
    platform::PlayNotes(pickNotes[slot]);
  }
  TellQuickPick(card);
}

void WipeCard(int card) {
  const std::string_view* notes = card == 1 ? kWipeNotesCard1 : kWipeNotes;
  for (int slot = 1; slot <= 6; ++slot) {
    const int n = picks[card][slot];
    if (n > 0) {
      platform::PlayNotes(notes[slot]);
      AnimateSpot(card, n, kBlack);
    }
  }
  for (int slot = 1; slot <= 6; ++slot) picks[card][slot] = 0;
  TellWiped(card);
}

// --- the play ---------------------------------------------------------------------

namespace {

// The Play button's three boxes and its two caption lines.
void DrawPlayButton(int outer, const layout::Box& inner, int innerColour, const layout::Box& face) {
  Fill(layout::playButton.outer, outer);
  Fill(inner, innerColour);
  Fill(face, kDarkGrey);
  Write(layout::playCaption, captionFont, kBlack, "Play");
  Write(layout::quorvaCaption, captionFont, kBlack, "Quorva");
}

}  // namespace

void DrawPlayButtonPressed() {
  DrawPlayButton(kBlack, layout::playButton.pressedInner, kLightGrey, layout::playButton.pressedFace);
}

void DrawPlayButtonRaised() {
  DrawPlayButton(kLightGrey, layout::playButton.raisedInner, kBlack, layout::playButton.raisedFace);
}

void RunPlay() {
  platform::HideCursor();
  DrawPlayButtonPressed();
  bool refused = false;
  for (int card = 1; card <= 4 && !refused; ++card) {
    if (cardOn[card] != -1) continue;
    for (int slot = 1; slot <= 6; ++slot) {
      if (picks[card][slot] == 0) {
        FillBand();
        WriteMessage(layout::messageText, kYellow, "A Card Is On Must Have Six Spots");
        // Emulate this. QuirkCursorShownTwice: shown here and again at the
        // end; the second show does nothing.
        platform::ShowCursor();
        refused = true;
        break;
      }
    }
  }
  if (!refused) {
    bool anyOn = false;
    for (int card = 1; card <= 4; ++card)
      if (cardOn[card] == -1) anyOn = true;
    if (!anyOn) {
      FillBand();
      WriteMessage(layout::messageText, kYellow, "One Card Must Remain On !!");
      refused = true;
    }
  }
  if (!refused) {
    FillBand();
    FillWinningsBox();
    FillBankBox();
    // Emulate this. QuirkNoBankCheck: the stake is never compared with the
    // bank, which may go below zero.
    bank -= bet;
    WriteBank();
    DrawBalls();
    FillBankBox();
    bank += winnings;
    WriteBank();
    // Told before the play is saved: a replay that diverges from its recording
    // here writes nothing over the jackpot file.
    TellPlayOver(lastDraw);
    TellCheckpoint(lastDraw);
    // MendSaveAfterPlay: every accepted play is kept at once, so however the
    // session ends it loses at most the play in progress.
    SaveJackpot(jackpot);
  }
  platform::ShowCursor();
  DrawPlayButtonRaised();
}

void DrawBalls() {
  using layout::ballRadius;
  using layout::ballY;
  for (int i = 1; i <= 6; ++i) {
    const int restX = layout::BallRestX(i);
    // Roll in from the right.
    for (float b = 1; b <= static_cast<float>(layout::rollFrom - restX); b += layout::rollStep) {
      const int x = layout::rollFrom - static_cast<int>(b);
      platform::DrawCircle(x, ballY, ballRadius, kBlack);
      platform::FloodFill(x, ballY, kBlack, kBlack);
      // MendRollOneFrameAPosition: every position stays on the screen for one
      // display frame; drawn back to back the roll was invisible.
      platform::ShowFrame();
      // Emulate this. QuirkBallFillBoundedByBand: the disc is removed by a
      // fill bounded only by the band's colour; the panels keep that colour
      // round the band.
      platform::FloodFill(x, ballY, kBlue, kBlue);
    }
    platform::DrawCircle(restX, ballY, ballRadius, kBlack);
    platform::FloodFill(restX, layout::ballFillY, kBlack, kBlack);

    int n;
    bool duplicate;
    do {
      // Emulate this. QuirkReseedEveryDraw: reseeded from the clock for every
      // attempt.
      platform::Reseed();
      const float r = platform::NextRandom();
      const float v = static_cast<float>(static_cast<double>(r) * 25.0 + 1.0);
      n = static_cast<int>(v);
      drawn[i] = static_cast<std::int16_t>(n);
      duplicate = false;
      if (i >= 2)
        for (int other = 1; other <= 6; ++other)
          if (other != i && drawn[other] == n) duplicate = true;
    } while (duplicate);

    const int numberX = restX - (n < 10 ? layout::ballOneDigitBack : layout::ballTwoDigitsBack);
    present::DrawFontText(numberX, layout::ballNumberY, messageFont, kRed, NumberText(n));
    TellBall(i, n);

    for (int k = 1; k <= 4; ++k) {
      if (cardOn[k] != -1 || !Holds(k, n)) continue;
      DrawSpot(k, n, kBlack, kLightGrey, kGreen);
      platform::Pause(1);
      DrawSpot(k, n, kLightGrey, kBlack, kRed);
      DrawSpotLabel(k, n, kYellow);
    }
    platform::PlayNotes(pickNotes[i]);
  }

  PayWinnings();

  for (int i = 1; i <= 6; ++i) {
    const int n = drawn[i];
    for (int k = 1; k <= 4; ++k) {
      if (cardOn[k] != -1 || !Holds(k, n)) continue;
      DrawSpot(k, n, kBlack, kLightGrey, kGreen);
      platform::Pause(1);
      DrawSpot(k, n, kLightGrey, kBlack, kDarkGrey);
      DrawSpotLabel(k, n, kYellow);
    }
    platform::PlayNotes(kReplayNotes[i]);
  }
  for (int i = 1; i <= 6; ++i) lastDraw[i - 1] = drawn[i];
  for (auto& slot : drawn) slot = 0;
}

void PayWinnings() {
  winnings = Money{};
  Money prize[5];
  for (int k = 1; k <= 4; ++k) {
    int matches = 0;
    if (cardOn[k] == -1)
      for (int i = 1; i <= 6; ++i)
        if (Holds(k, drawn[i])) ++matches;
    // MendNoNegativeJackpotPrize: six matches never take money; with a
    // jackpot not above zero they pay nothing (and the reset below follows).
    prize[k] = matches < 6 ? kPrizes[matches] : jackpot > Money{} ? jackpot : Money{};
    if (cardOn[k] == -1) TellCardResult(k, matches, prize[k]);
  }
  FillBand();
  // MendExactPrizeSum: summed exactly in money units, so a jackpot of any
  // size is paid to the last unit.
  winnings = prize[1] + prize[2] + prize[3] + prize[4];
  if (winnings > Money{})
    WriteMessage(layout::messageText, kGreen, "Total Won   $" + NumberText(winnings) + "             WOW !");
  else
    WriteMessage(layout::messageText, kRed, "Ooooh!      Not Again    OOPS!");
  Write(layout::winningsText, captionFont, kGreen, "  $ " + NumberText(winnings));
  WriteJackpot(kBlack);
  // Emulate this. QuirkJackpotResetByAmount: the winnings, not six matches,
  // decide the reset.
  if (winnings >= jackpot) jackpot = kJackpotReset;
  jackpot += kJackpotIncrement;
  WriteJackpot(kGreen);
}

}  // namespace quorva
