// The table in words: amounts as a player says them, the report with its
// advice whether the screen shows it or not, the places said only where
// the pointer's keys put it, and a play's line for the log.
#include <string>

#include "game/words.h"
#include "game_fixture.h"

namespace platform::headless {
void PrintTo(const Told& told, std::ostream* out) { *out << static_cast<int>(told.kind) << " " << told.text; }
}  // namespace platform::headless

namespace {

using namespace quorva_test;
namespace headless = platform::headless;
using platform::Telling;

TEST(Words, AmountsAsAPlayerSaysThem) {
  const struct {
    std::int64_t units;
    const char* said;
  } cases[] = {
      {0, "0.00"},          {5000, "0.50"},          {1000000, "100.00"},  {10000100, "1000.01"},
      {-5000, "-0.50"},     {12345, "1.2345"},       {12340, "1.234"},     {-1, "-0.0001"},
      {INT64_MIN, "-922337203685477.5808"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quorva::SpokenAmount(quorva::Money{c.units}), c.said) << c.units;
}

std::string Advice(std::string_view, std::string_view) { return "quorva: the panel file ternone.scr is missing"; }

TEST(Words, AReportIsSaidWithItsAdviceShownOrNot) {
  for (const bool onScreen : {false, true}) {
    headless::Reset(0.0);
    platform::SetReportAdvice(Advice, onScreen);
    ::testing::internal::CaptureStderr();
    EndOf([] { platform::Fatal("File not found", "ternscrn"); });
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(headless::ToldLog().size(), 1u);
    EXPECT_EQ(headless::ToldLog()[0].text,
              "File not found in module ternscrn. quorva: the panel file ternone.scr is missing. "
              "Hit any key to return to system");
  }
}

class WordsOfTheGame : public GameTest {};

// A mouse that comes to rest beside a place's middle says nothing; the keys,
// which put it at the middle, say the place once, as the stop it is.
TEST_F(WordsOfTheGame, APlaceIsSaidWhereTheKeysPutThePointerOnly) {
  Start();
  headless::ClearToldLog();
  const quorva::layout::Box box = quorva::layout::SpotBox(1, 13);
  const int midX = box.x1 + (box.x2 - box.x1) / 2, midY = box.y1 + (box.y2 - box.y1) / 2;
  headless::ScriptPress(midX + 1, midY, headless::Now());  // a press beside the middle
  quorva::MainLoopTurn();
  for (const auto& told : headless::ToldLog()) EXPECT_NE(told.kind, Telling::kPlace) << told.text;
  headless::ClearToldLog();
  for (const auto arrow : {headless::Arrow::kRight, headless::Arrow::kLeft}) {
    headless::ScriptArrow(arrow, headless::Now());
    quorva::MainLoopTurn();
  }
  const std::vector<headless::Told> want = {{"Card 1, spot 14", Telling::kPlace},
                                            {"Card 1, spot 13, picked", Telling::kPlace}};
  EXPECT_EQ(headless::ToldLog(), want);
}

// The log's line holds the play's balls and each card's result, as they
// were said.
TEST_F(WordsOfTheGame, APlaysLogLineHoldsItsBallsAndEachCardsResult) {
  Start();
  Press("card1_quick");
  Press("card2_on");
  Press("card2_quick");
  headless::ClearToldLog();
  Press("play_button");
  std::string balls, results;
  std::vector<std::string> logged;
  for (const auto& told : headless::ToldLog()) {
    if (told.kind == Telling::kLog) logged.push_back(told.text);
    if (told.text.rfind("Ball ", 0) == 0) balls += (balls.empty() ? " " : ", ") + told.text.substr(told.text.find(':') + 2);
    if (told.text.rfind("Card ", 0) == 0 && told.text.find("match") != std::string::npos)
      results += " " + told.text + ".";
  }
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "Balls" + balls + "." + results + " Won " + quorva::SpokenAmount(quorva::winnings) + ".");
  EXPECT_NE(results.find("Card 2: "), std::string::npos) << results;
}

}  // namespace
