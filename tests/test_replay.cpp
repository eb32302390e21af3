// A session recorded on the headless backend and replayed from its file: the
// same picture, notes and jackpot file; a recording cut off replays to its
// last whole line; a spoiled one stops at the line where the game diverges from
// it and writes nothing.
#include <algorithm>
#include <functional>
#include <sstream>

#include "game_fixture.h"
#include "platform/core.h"
#include "platform/recording.h"
#include "app/replay.h"
#include "platform/session.h"

namespace {

using namespace quorva_test;
namespace headless = platform::headless;
namespace recording = platform::recording;

constexpr std::int64_t kStartJackpot = 25000000;  // 2500.0000

struct Outcome {
  int status = -1;
  std::vector<std::uint8_t> picture;
  std::string notes;  // "letter pitch" per note, one a line
  std::vector<std::uint8_t> jackpot;
};

// The jackpot file's 8 bytes as units.
std::int64_t Units(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = bytes.size() >= 8 ? 8 : 0; i-- > 0;) value = (value << 8) | bytes[i];
  return static_cast<std::int64_t>(value);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class Replay : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Eight bytes of the jackpot and a tail that no one but a careless
    // writer would touch.
    std::vector<std::uint8_t> bytes(12, 0xA5);
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(kStartJackpot >> (8 * i));
    startJackpot_ = bytes;
    Record();
  }

  static int RunGame() {
    quorva::ClearGameState();
    return EndOf([] {
             quorva::StartGame();
             quorva::MainLoop();
             quorva::QuitGame();
           })
        .status;
  }

  // A player's session: a quick pick, a spot press, card 2 on, a refused
  // play, quick picks, a play with a key typed during it, another play,
  // and Escape when the script is over.
  // `more` adds to the script.
  void Record(const std::function<void()>& more = {}) {
    WriteBytes("jackpot.odf", startJackpot_);
    headless::Reset(kStartTime);
    if (more) more();
    std::string why;
    ASSERT_TRUE(platform::core::StartRecording("session.txt", why)) << why;
    const double t = kStartTime;
    const int presses[][3] = {{43, 93, 30},    {152, 110, 60},  {289, 46, 90},  {558, 437, 120},
                              {289, 93, 150},  {43, 93, 180},   {558, 437, 210}, {558, 437, 300},
                              {600, 300, 400}};
    for (const auto& p : presses) headless::ScriptPress(p[0], p[1], t + p[2]);
    headless::ScriptKey('x', t + 215);
    recorded_.status = RunGame();
    recorded_.picture = Screen();
    recorded_.notes = NoteLog();
    recorded_.jackpot = ReadBytes("jackpot.odf");
    const auto bytes = ReadBytes("session.txt");
    session_ = Lines(std::string(bytes.begin(), bytes.end()));
  }

  static std::string NoteLog() {
    std::string log;
    for (const headless::SoundedNote& n : headless::Notes())
      log += std::string(1, n.letter) + " " + std::to_string(n.frequency) + "\n";
    return log;
  }

  // Replays `text` as session.txt with the jackpot file the session began
  // with; the message on standard error goes to `printed`.
  Outcome Play(const std::string& text, std::string* printed = nullptr) {
    WriteBytes("session.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
    WriteBytes("jackpot.odf", startJackpot_);
    fs::remove("last.png");
    fs::remove("notes.txt");
    app::Options options;
    options.mode = app::Options::Mode::kReplay;
    options.recording = "session.txt";
    options.picture = "last.png";
    options.notes = "notes.txt";
    ::testing::internal::CaptureStderr();
    std::string why;
    Outcome outcome;
    outcome.status = app::replay::Start(options, false, why);
    if (outcome.status == 0) outcome.status = RunGame();
    const std::string stderrText = ::testing::internal::GetCapturedStderr() + why;
    if (printed) *printed = stderrText;
    if (fs::exists("last.png")) {
      EXPECT_TRUE(app::png::ReadFile("last.png", outcome.picture));
    }
    if (fs::exists("notes.txt")) {
      const auto bytes = ReadBytes("notes.txt");
      std::istringstream in(std::string(bytes.begin(), bytes.end()));
      for (std::string line; std::getline(in, line);)
        outcome.notes += line.substr(0, line.rfind(' ')) + "\n";  // without its start time
    }
    outcome.jackpot = ReadBytes("jackpot.odf");
    return outcome;
  }

  // The number (from 1) of the n-th line that begins with `kind`.
  int LineOf(const std::string& kind, int n) const {
    for (std::size_t i = 0; i < session_.size(); ++i)
      if (session_[i].rfind(kind + " ", 0) == 0 && --n == 0) return static_cast<int>(i) + 1;
    ADD_FAILURE() << "no " << kind << " line " << n;
    return 1;
  }

  Outcome recorded_;
  std::vector<std::string> session_;
  std::vector<std::uint8_t> startJackpot_;
};

TEST_F(Replay, AReplayGivesTheSessionsPictureNotesAndJackpot) {
  ASSERT_EQ(recorded_.status, 0);
  ASSERT_GE(session_.size(), 10u);
  EXPECT_EQ(session_[0], "quorva recording 1");
  // Start-up and two accepted plays; the refused play tells nothing.
  EXPECT_EQ(std::count_if(session_.begin(), session_.end(),
                          [](const std::string& l) { return l.rfind("check ", 0) == 0; }),
            3);
  EXPECT_EQ(session_[1].rfind("check 0 balls 0 0 0 0 0 0 bank 100.0000 winnings 0.0000 jackpot 2500.0000 ", 0), 0u)
      << session_[1];
  EXPECT_EQ(session_.back().rfind("end ", 0), 0u);
  EXPECT_NE(recorded_.jackpot, startJackpot_);  // the two plays added to it

  const Outcome replayed = Play(Join(session_));
  EXPECT_EQ(replayed.status, 0);
  EXPECT_EQ(replayed.picture, recorded_.picture);
  EXPECT_EQ(replayed.notes, recorded_.notes);
  EXPECT_EQ(replayed.jackpot, recorded_.jackpot);
}

TEST_F(Replay, AClosedWindowReplaysWithTheSameSilence) {
  const struct {
    const char* name;
    double at;
    bool atRest;  // closed in the poll, at step 0 of its turn
  } cases[] = {
      // The window lets the pick finish at once, without its notes.
      {"during the second quick pick", 155, false},
      {"while the table rests between the plays", 250, true},
  };
  for (const auto& c : cases) {
    Record([&c] {
      headless::ScriptClose(kStartTime + c.at);
      // The cursor moves on to the close button, and is read after the close.
      headless::ScriptPress(630, 5, kStartTime + c.at, headless::Button::kRight);
    });
    ASSERT_EQ(recorded_.status, 0) << c.name;
    const auto close = std::find_if(session_.begin(), session_.end(),
                                    [](const std::string& l) { return l.rfind("close ", 0) == 0; });
    ASSERT_NE(close, session_.end()) << c.name;
    EXPECT_EQ(close->substr(close->rfind(' ')) == " 0", c.atRest) << *close;
    // The turn ends with the Escape the close typed, and the game with it.
    const std::string turn = close->substr(6, close->rfind(' ') - 6);
    EXPECT_NE(std::find(close, session_.end(), "key " + turn + " 27"), session_.end()) << *close;
    const Outcome replayed = Play(Join(session_));
    EXPECT_EQ(replayed.status, 0) << c.name;
    EXPECT_EQ(replayed.notes, recorded_.notes) << c.name;
    EXPECT_EQ(replayed.picture, recorded_.picture) << c.name;
    EXPECT_EQ(replayed.jackpot, recorded_.jackpot) << c.name;
  }
}

TEST_F(Replay, ACutOffRecordingReplaysToItsLastWholeLine) {
  // Cut in the middle of the line after the first play's check: the replay
  // ends as if Escape was typed right after that play.
  const int check = LineOf("check", 2);
  std::vector<std::string> kept(session_.begin(), session_.begin() + check);
  std::string text = Join(kept) + session_[static_cast<std::size_t>(check)].substr(0, 5);
  recording::Line line;
  std::string why;
  ASSERT_TRUE(recording::Parse(session_[static_cast<std::size_t>(check) - 1], line, why)) << why;

  std::string printed;
  const Outcome replayed = Play(text, &printed);
  EXPECT_EQ(replayed.status, 0) << printed;
  EXPECT_NE(printed.find("line " + std::to_string(check + 1) + " is not whole"), std::string::npos)
      << printed;
  ASSERT_EQ(replayed.picture.size(), std::size_t{640 * 480});
  EXPECT_EQ(replayed.picture, Screen());
  // The play told its checkpoint with the Play button still held down; with
  // the button painted so again, the last picture is the one it told.
  quorva::DrawPlayButtonPressed();
  EXPECT_EQ(recording::PictureDigest(platform::Pixels()), line.checkpoint.picture);
  EXPECT_EQ(Units(replayed.jackpot), line.checkpoint.jackpot);
}

// The game saves its jackpot after every play, but a replay that parts from
// its recording puts the file back as it found it, byte for byte.
TEST_F(Replay, ASpoiledRecordingStopsAtItsLineAndWritesNothingPastIt) {
  const int firstPlay = LineOf("check", 2), secondPlay = LineOf("check", 3);
  // The first clock reading of a play's draw: the balls' readings come
  // right before its check line.
  auto firstClock = [&](int check) {
    while (check > 1 && session_[static_cast<std::size_t>(check) - 2].rfind("clock ", 0) == 0) --check;
    return check;
  };
  auto changeClock = [](std::vector<std::string>& lines, int number) {
    std::string& l = lines[static_cast<std::size_t>(number) - 1];
    ASSERT_EQ(l.rfind("clock ", 0), 0u) << l;
    l.back() = l.back() == '9' ? '0' : static_cast<char>(l.back() + 1);
  };
  const struct {
    const char* name;
    std::function<void(std::vector<std::string>&)> spoil;
    int firstLine, lastLine;  // where the message may point
    std::string says;
  } cases[] = {
      {"a clock reading of the first play changed by hand",
       [&](std::vector<std::string>& lines) { changeClock(lines, firstClock(firstPlay)); },
       firstClock(firstPlay), firstPlay, ""},
      {"a clock reading of the second play changed by hand",
       [&](std::vector<std::string>& lines) { changeClock(lines, firstClock(secondPlay)); },
       firstClock(secondPlay), secondPlay, "they last agreed at line " + std::to_string(firstPlay)},
      {"another version", [](std::vector<std::string>& lines) { lines[0] = "quorva recording 2"; }, 1,
       1, "a recording of version 2; this game reads version 1"},
      {"a line it cannot read", [](std::vector<std::string>& lines) { lines[3] += " 7"; }, 4, 4,
       "cannot read"},
      {"another jackpot at the start",
       [](std::vector<std::string>& lines) {
         lines[1].replace(lines[1].find("jackpot 2500.0000"), 17, "jackpot 2400.0000");
       },
       2, 2, "jackpot 2500.0000 (recorded 2400.0000); they never agreed"},
      {"a press taken out",
       [&](std::vector<std::string>& lines) {
         lines.erase(lines.begin() + LineOf("press", 3) - 1);  // card 2 stays off
       },
       LineOf("press", 3), firstPlay, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = session_;
    c.spoil(lines);
    std::string printed;
    const Outcome replayed = Play(Join(lines), &printed);
    EXPECT_EQ(replayed.status, platform::core::kReplayDiverged) << c.name << ": " << printed;
    const std::size_t at = printed.find("session.txt: line ");
    ASSERT_NE(at, std::string::npos) << c.name << ": " << printed;
    const int named = std::stoi(printed.substr(at + 18));
    EXPECT_GE(named, c.firstLine) << c.name << ": " << printed;
    EXPECT_LE(named, c.lastLine) << c.name << ": " << printed;
    EXPECT_NE(printed.find(c.says), std::string::npos) << c.name << ": " << printed;
    EXPECT_EQ(replayed.jackpot, startJackpot_) << c.name;
    EXPECT_FALSE(fs::exists("last.png")) << c.name;
    EXPECT_FALSE(fs::exists("notes.txt")) << c.name;
  }
}

}  // namespace
