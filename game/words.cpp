// The table in words.
#include "game/words.h"

#include <string>
#include <vector>

#include "game/layout.h"
#include "game/quorva.h"
#include "platform/platform.h"

namespace quorva {

namespace {

std::string CardName(int card) { return "Card " + std::to_string(card); }

int PickCount(int card) {
  int n = 0;
  for (int slot = 1; slot <= 6; ++slot)
    if (picks[card][slot] > 0) ++n;
  return n;
}

bool Holds(int card, int number) {
  for (int slot = 1; slot <= 6; ++slot)
    if (picks[card][slot] == number) return true;
  return false;
}

// Whether (x, y) is the middle pixel of the box, where the pointer's keys put
// the pointer.
bool AtMiddle(const layout::Box& b, int x, int y) {
  return x == b.x1 + (b.x2 - b.x1) / 2 && y == b.y1 + (b.y2 - b.y1) / 2;
}

// The results of the play in progress, for its log line.
std::vector<std::string> results;

}  // namespace

std::string SpokenAmount(Money amount) {
  std::int64_t units = amount.units;
  std::string text;
  std::uint64_t magnitude = static_cast<std::uint64_t>(units);
  if (units < 0) {
    text = "-";
    magnitude = 0 - magnitude;
  }
  text += std::to_string(magnitude / 10000);
  std::uint64_t fraction = magnitude % 10000;
  text += '.';
  text += static_cast<char>('0' + fraction / 1000);
  text += static_cast<char>('0' + fraction / 100 % 10);
  if (fraction % 100 != 0) {
    text += static_cast<char>('0' + fraction / 10 % 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return text;
}

void TellAtRest() {
  std::string text = "Quorva. Bank " + SpokenAmount(bank) + ". Jackpot " + SpokenAmount(jackpot) + ".";
  for (int card = 1; card <= 4; ++card)
    if (cardOn[card] == -1) text += " " + CardName(card) + " is on.";
  platform::Tell(text);
  results.clear();
}

void TellPlace(int x, int y) {
  static constexpr const char* kButtons[3] = {"Card On/Off", "Quick Pick", "Wipe Card"};
  std::string text;
  for (int card = 1; card <= 4 && text.empty(); ++card) {
    for (int button = 0; button < 3 && text.empty(); ++button)
      if (AtMiddle(layout::buttonRegions[4 * button + card - 1], x, y)) {
        text = CardName(card) + ", " + kButtons[button];
        if (button == 0) text += cardOn[card] == -1 ? ", on" : ", off";
      }
    if (cardOn[card] != -1) continue;
    for (int number = 1; number <= 25 && text.empty(); ++number)
      if (AtMiddle(layout::SpotBox(card, number), x, y)) {
        text = CardName(card) + ", spot " + std::to_string(number);
        if (Holds(card, number)) text += ", picked";
      }
  }
  if (text.empty() && AtMiddle(layout::buttonRegions[layout::playRegion], x, y))
    text = "Play, bet " + SpokenAmount(bet);
  if (!text.empty()) platform::Tell(text, platform::Telling::kPlace);
}

void TellPick(int card, int number, bool picked) {
  platform::Tell(CardName(card) + ": " + std::to_string(number) + (picked ? " picked, " : " unpicked, ") +
                 std::to_string(PickCount(card)) + " of 6");
}

void TellCardSwitched(int card) {
  platform::Tell(CardName(card) + (cardOn[card] == -1 ? " on" : " off") + ". Bet " + SpokenAmount(bet));
}

void TellQuickPick(int card) {
  std::string text = CardName(card) + " quick pick:";
  for (int slot = 1; slot <= 6; ++slot) text += (slot == 1 ? " " : ", ") + std::to_string(picks[card][slot]);
  platform::Tell(text);
}

void TellWiped(int card) { platform::Tell(CardName(card) + " wiped"); }

void TellBall(int ball, int number) {
  if (ball == 1) results.clear();
  platform::Tell("Ball " + std::to_string(ball) + ": " + std::to_string(number));
}

void TellCardResult(int card, int matches, Money prize) {
  std::string text = CardName(card) + ": " + std::to_string(matches) + (matches == 1 ? " match" : " matches");
  text += prize > Money{} ? ", wins " + SpokenAmount(prize) : ", no win";
  platform::Tell(text);
  results.push_back(text);
}

void TellPlayOver(const int (&balls)[6]) {
  platform::Tell("Bank " + SpokenAmount(bank) + ". Jackpot " + SpokenAmount(jackpot) + ".");
  std::string line = "Balls";
  for (int i = 0; i < 6; ++i) line += (i == 0 ? " " : ", ") + std::to_string(balls[i]);
  line += ".";
  for (const std::string& result : results) line += " " + result + ".";
  line += " Won " + SpokenAmount(winnings) + ".";
  platform::Tell(line, platform::Telling::kLog);
  results.clear();
}

}  // namespace quorva
