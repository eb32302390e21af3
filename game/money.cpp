// Money's arithmetic and the text of every number the game writes.
#include "game/money.h"

#include "platform/platform.h"
#include "present/report_names.h"

namespace quorva {

namespace {

constexpr const char* kMoneyModule = kProgramModule;

}  // namespace

// Emulate this. QuirkMoneyOverflow: a result out of range stops the game.
Money operator+(Money a, Money b) {
  std::int64_t sum;
  if (__builtin_add_overflow(a.units, b.units, &sum)) platform::Fatal(kOverflow, kMoneyModule);
  return Money{sum};
}

Money operator-(Money a, Money b) {
  std::int64_t difference;
  if (__builtin_sub_overflow(a.units, b.units, &difference))
    platform::Fatal(kOverflow, kMoneyModule);
  return Money{difference};
}

namespace {

std::string Digits(std::uint64_t value) { return std::to_string(value); }

}  // namespace

// Emulate this. QuirkPlainAmounts: no separators, no filling up to two
// decimals.
std::string NumberText(Money amount) {
  const bool negative = amount.units < 0;
  // The magnitude as unsigned, so the smallest amount has one too.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(amount.units)
                                           : static_cast<std::uint64_t>(amount.units);
  const std::uint64_t whole = magnitude / 10000;
  std::uint64_t fraction = magnitude % 10000;
  std::string text(negative ? "-" : " ");
  if (fraction == 0) return text + Digits(whole);
  if (whole != 0) text += Digits(whole);
  std::string digits = Digits(fraction);
  digits.insert(0, 4 - digits.size(), '0');
  while (digits.back() == '0') digits.pop_back();
  return text + "." + digits;
}

std::string NumberText(std::int64_t whole) {
  std::string text = whole < 0 ? "-" : " ";
  const auto magnitude = whole < 0 ? 0 - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
  return text += Digits(magnitude);
}

}  // namespace quorva
