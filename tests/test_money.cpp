// Money's exact arithmetic and the text of every number the game writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/jackpot.h"
#include "platform/headless/headless.h"

namespace {

using quorva::Money;
using quorva::NumberText;

// The two ends of the range, used both as amounts to print and as the starting points for
// overflow.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// An amount counts ten-thousandths, so 995000 units read 99.5. The sign's place holds a blank
// unless the amount is negative, zeros at the end are dropped, and no 0 stands before the point.
// kMin has no positive counterpart in 64 bits, so its digits can't come from simply negating it.
TEST(NumberText, QuirkPlainAmountsWrittenExactly) {
  const struct {
    std::int64_t units;
    const char* text;
  } cases[] = {
      {1000000, " 100"},
      {995000, " 99.5"},
      {5000, " .5"},
      {-8000, "-.8"},
      {0, " 0"},
      {10000100, " 1000.01"},
      {12345, " 1.2345"},
      {1, " .0001"},
      {-10000, "-1"},
      {123456700, " 12345.67"},
      {kMax, " 922337203685477.5807"},
      {kMin, "-922337203685477.5808"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(Money{c.units}), c.text) << c.units;
}

TEST(NumberText, WritesBallNumbersWithALeadingBlank) {
  EXPECT_EQ(NumberText(std::int64_t{7}), " 7");
  EXPECT_EQ(NumberText(std::int64_t{25}), " 25");
}

// In units: 1000000 - 5000 + 87500 = 1082500.
TEST(Money, AddsAndSubtractsExactly) {
  Money bank = Money::Cents(10000);
  bank -= Money::Cents(50);
  bank += Money::Cents(875);
  EXPECT_EQ(bank.units, 1082500);
  EXPECT_LT(Money{-1}, Money{0});
  EXPECT_EQ(Money{kMax - 1} + Money{1}, Money{kMax});
}

TEST(Money, QuirkMoneyOverflowStopsTheGame) {
  platform::headless::Reset();
  // The unary plus turns each lambda into a plain function pointer, giving the list one common
  // type.
  for (auto op : {+[] { (void)(Money{kMax} + Money{1}); }, +[] { (void)(Money{kMin} - Money{1}); },
                  +[] { (void)(Money{kMin} + Money{-1}); }}) {
    try {
      op();
      // Reached only when the operation returns instead of throwing Ended.
      ADD_FAILURE() << "no overflow";
    } catch (const platform::headless::Ended& ended) {
      EXPECT_EQ(ended.status, 1);
      EXPECT_EQ(ended.error, "Overflow");
    }
  }
}

}  // namespace
