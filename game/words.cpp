// The table in words.
#include "game/words.h"

#include <string>
#include <vector>

#include "game/layout.h"
#include "game/quorva.h"
#include "platform/platform.h"

namespace quorva {

namespace {

// A sentence built from texts and numbers, each piece appended by one call
// of its own (the browser's download stays small).
struct Words {
  std::string text;
  [[gnu::noinline]] Words& operator<<(std::string_view piece) {
    text.append(piece);
    return *this;
  }
  [[gnu::noinline]] Words& operator<<(int number) {
    char digits[12];
    int n = 0;
    // Negated as unsigned, so that even the lowest int has a magnitude; negating it as an int
    // would overflow.
    unsigned v = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
    // Runs at least once, so 0 gives "0". The digits come out last first and are appended
    // backwards, after the sign.
    do digits[n++] = static_cast<char>('0' + v % 10); while ((v /= 10) != 0);
    if (number < 0) text += '-';
    while (n > 0) text += digits[--n];
    return *this;
  }
  Words& operator<<(Money amount) { return *this << std::string_view(SpokenAmount(amount)); }
  // Leaves the text in place, so TellCardResult can still copy the sentence into results after
  // telling it.
  [[gnu::noinline]] void Tell(platform::Telling kind = platform::Telling::kNews) { platform::Tell(text, kind); }
};

int PickCount(int card) {
  int n = 0;
  for (int slot = 1; slot <= 6; ++slot)
    if (picks[card][slot] > 0) ++n;
  return n;
}

// The number must be 1-25: 0 would match any empty slot.
bool Holds(int card, int number) {
  for (int slot = 1; slot <= 6; ++slot)
    if (picks[card][slot] == number) return true;
  return false;
}

// Whether (x, y) is the middle pixel of the box, where the pointer's keys put
// the pointer.
bool AtMiddle(const layout::Box& b, int x, int y) {
  // Halves round down: edges 10 and 19 give 14.
  return x == b.x1 + (b.x2 - b.x1) / 2 && y == b.y1 + (b.y2 - b.y1) / 2;
}

// The results of the play in progress, for its log line.
Words results;

}  // namespace

// Units are 1/10000: 15000 is stored backwards as "0000.1" with its 5 in fourth place, loses two
// zeros and reads "1.50"; 12345 keeps all its places as "1.2345".
std::string SpokenAmount(Money amount) {
  const std::int64_t units = amount.units;
  std::uint64_t magnitude = static_cast<std::uint64_t>(units);
  if (units < 0) magnitude = 0 - magnitude;
  // Digits from the last: the fraction's four, then the whole part's.
  char digits[24];
  int n = 0;
  // Going on while n < 5 gives even 0 its four decimals, the point and one whole digit, so it
  // reads "0.00".
  for (std::uint64_t v = magnitude; n < 5 || v != 0; v /= 10) {
    if (n == 4) digits[n++] = '.';
    digits[n++] = static_cast<char>('0' + v % 10);
  }
  // Two places at least, more where the amount has them.
  int skip = 0;
  while (skip < 2 && digits[skip] == '0') ++skip;
  std::string text = units < 0 ? "-" : "";
  while (n > skip) text += digits[--n];
  return text;
}

void TellAtRest() {
  Words w;
  w << "Quorva. Bank " << bank << ". Jackpot " << jackpot << ".";
  for (int card = 1; card <= 4; ++card)
    if (cardOn[card] == -1) w << " Card " << card << " is on.";
  w.Tell();
  results = Words{};
}

void TellPlace(int x, int y) {
  static constexpr std::string_view kButtons[3] = {", Card On/Off", ", Quick Pick", ", Wipe Card"};
  Words w;
  for (int card = 1; card <= 4; ++card) {
    for (int button = 0; button < 3; ++button)
      if (AtMiddle(layout::buttonRegions[4 * button + card - 1], x, y)) {
        w << "Card " << card << kButtons[button];
        if (button == 0) w << (cardOn[card] == -1 ? ", on" : ", off");
        return w.Tell(platform::Telling::kPlace);
      }
    // A card that is off has no spot stops in PointerStops either, so its spots are passed over.
    if (cardOn[card] != -1) continue;
    for (int number = 1; number <= 25; ++number)
      if (AtMiddle(layout::SpotBox(card, number), x, y)) {
        w << "Card " << card << ", spot " << number << (Holds(card, number) ? ", picked" : "");
        return w.Tell(platform::Telling::kPlace);
      }
  }
  if (AtMiddle(layout::buttonRegions[layout::playRegion], x, y)) {
    w << "Play, bet " << bet;
    w.Tell(platform::Telling::kPlace);
  }
}

// The count is read from picks, so the slot must be filled or emptied before this is called.
void TellPick(int card, int number, bool picked) {
  Words w;
  w << "Card " << card << ": " << number << (picked ? " picked, " : " unpicked, ") << PickCount(card) << " of 6";
  w.Tell();
}

// Reads cardOn and bet as they stand, so both must be up to date by the time of the call.
void TellCardSwitched(int card) {
  Words w;
  w << "Card " << card << (cardOn[card] == -1 ? " on. Bet " : " off. Bet ") << bet;
  w.Tell();
}

void TellQuickPick(int card) {
  Words w;
  w << "Card " << card << " quick pick:";
  for (int slot = 1; slot <= 6; ++slot) w << (slot == 1 ? " " : ", ") << picks[card][slot];
  w.Tell();
}

void TellWiped(int card) {
  Words w;
  w << "Card " << card << " wiped";
  w.Tell();
}

void TellBall(int ball, int number) {
  // The first ball starts a new play, so results left from an earlier one must not reach its log
  // line.
  if (ball == 1) results = Words{};
  Words w;
  w << "Ball " << ball << ": " << number;
  w.Tell();
}

void TellCardResult(int card, int matches, Money prize) {
  Words w;
  w << "Card " << card << ": " << matches << (matches == 1 ? " match" : " matches");
  if (prize > Money{})
    w << ", wins " << prize;
  else
    w << ", no win";
  w.Tell();
  // The leading space parts this sentence from the one before it when TellPlayOver joins them.
  results << " " << w.text << ".";
}

// Must follow the play's TellCardResult calls, whose sentences it puts between the balls and the
// winnings: "Balls 3, 7, 11, 16, 20, 24. Card 1: 3 matches, wins 1.50. Won 1.50."
void TellPlayOver(const int (&balls)[6]) {
  Words w;
  w << "Bank " << bank << ". Jackpot " << jackpot << ".";
  w.Tell();
  Words line;
  line << "Balls";
  for (int i = 0; i < 6; ++i) line << (i == 0 ? " " : ", ") << balls[i];
  line << "." << results.text << " Won " << winnings << ".";
  line.Tell(platform::Telling::kLog);
  results = Words{};
}

}  // namespace quorva
