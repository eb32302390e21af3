// Money and the text of the game's numbers.
#pragma once

#include <cstdint>
#include <string>

namespace quorva {

// An amount of money in units of 1/10000. Addition and subtraction are exact;
// a result outside the 64-bit range stops the game with "Overflow".
struct Money {
  std::int64_t units = 0;

  // Whole amounts and hundredths, e.g. Cents(50) is 0.50.
  static constexpr Money Cents(std::int64_t c) { return Money{c * 100}; }

  friend Money operator+(Money a, Money b);
  friend Money operator-(Money a, Money b);
  Money& operator+=(Money b) { return *this = *this + b; }
  Money& operator-=(Money b) { return *this = *this - b; }
  friend constexpr auto operator<=>(Money a, Money b) = default;
};

// The text form of every number the game writes: a blank for 0 and above or
// "-" below, the integer part (left out when 0 and a fraction follows), and
// the fraction digits without trailing zeros after a point.
std::string NumberText(Money amount);
std::string NumberText(std::int64_t whole);

}  // namespace quorva
