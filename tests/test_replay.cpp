// A session recorded on the headless backend and replayed from its file: the
// same picture, notes and jackpot file; a recording cut off replays to its
// last whole line; a spoiled one stops at the line where the game diverges from
// it and writes nothing.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <functional>
#include <sstream>

#include "app/process.h"
#include "app/replay.h"
#include "game_fixture.h"
#include "recording/recording.h"
#include "recording/session.h"

namespace {

using namespace quorva_test;
namespace headless = platform::headless;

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

// The first bytes of a file, as many as a jackpot file of the tests holds:
// a file of 1 GB is not read whole.
std::vector<std::uint8_t> FrontOf(const char* name) {
  std::vector<std::uint8_t> bytes(4096);
  std::ifstream in(name, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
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
    ASSERT_TRUE(recording::StartRecording(*headless::TheBackend().files, "session.txt", why)) << why;
    Script();
    recorded_.status = RunGame();
    recorded_.picture = Screen();
    recorded_.notes = NoteLog();
    recorded_.jackpot = FrontOf("jackpot.odf");
    const auto bytes = ReadBytes("session.txt");
    session_ = Lines(std::string(bytes.begin(), bytes.end()));
  }

  static void Script() {
    const double t = kStartTime;
    const struct {
      PressPoint at;
      double time;
    } presses[] = {{At("card1_quick"), 30}, {At("card1_spot13"), 60}, {At("card2_on"), 90},
                   {At("play_button"), 120}, {At("card2_quick"), 150}, {At("card1_quick"), 180},
                   {At("play_button"), 210}, {At("play_button"), 300},
                   {{600, 300}, 400}};  // beside the cards, below the Play button
    for (const auto& p : presses) headless::ScriptPress(p.at.x, p.at.y, t + p.time);
    headless::ScriptKey('x', t + 215);
  }

  static std::string NoteLog() {
    std::string log;
    for (const headless::SoundedNote& n : headless::Notes())
      log += std::string(1, n.letter) + " " + std::to_string(n.frequency) + "\n";
    return log;
  }

  // Replays `text` as session.txt with the jackpot file the session began
  // with (none with noJackpotFile_, and whatever `prepare` then does); the
  // message on standard error goes to `printed`.
  Outcome Play(const std::string& text, std::string* printed = nullptr,
               const std::function<void()>& prepare = {}) {
    WriteBytes("session.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
    if (noJackpotFile_)
      fs::remove("jackpot.odf");
    else
      WriteBytes("jackpot.odf", startJackpot_);
    if (prepare) prepare();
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
      EXPECT_TRUE(present::png::ReadFile("last.png", outcome.picture));
    }
    if (fs::exists("notes.txt")) {
      const auto bytes = ReadBytes("notes.txt");
      std::istringstream in(std::string(bytes.begin(), bytes.end()));
      for (std::string line; std::getline(in, line);)
        outcome.notes += line.substr(0, line.rfind(' ')) + "\n";  // without its start time
    }
    outcome.jackpot = FrontOf("jackpot.odf");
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
  bool noJackpotFile_ = false;
};

TEST_F(Replay, AReplayGivesTheSessionsPictureNotesAndJackpot) {
  ASSERT_EQ(recorded_.status, 0);
  ASSERT_GE(session_.size(), 10u);
  EXPECT_EQ(session_[0], "quorva recording 2");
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

// The file calls of the game's first save, with the window closed just
// before or just after one of them (as a signal's close comes, found at the
// machine's next look): the lock of the file's data, the write, the flush or
// the close.
namespace save_close {

enum class Call { kLock, kWrite, kFlush, kClose };
Call call;
bool after;
bool armed;    // until the close is asked
bool written;  // the save has written: its close is next
const platform::Files* machine;

void Ask(Call c, bool now) {
  if (armed && call == c && after == now) {
    armed = false;
    headless::ScriptClose(headless::Now());  // found at the machine's next look
  }
}

const platform::Files& Files() {
  static platform::Files files = [] {
    platform::Files f = *headless::TheBackend().files;
    f.lock = [](platform::File file, platform::LockMode mode, std::uint64_t start, std::uint64_t length) {
      // The save's lock: the whole data, for writing (the load's is shared).
      const bool saves = mode == platform::LockMode::kExclusive && start == 0;
      if (saves) Ask(Call::kLock, false);
      const auto error = machine->lock(file, mode, start, length);
      if (saves) Ask(Call::kLock, true);
      return error;
    };
    f.write = [](platform::File file, std::uint64_t offset, const void* bytes, std::size_t n, std::size_t& put) {
      Ask(Call::kWrite, false);
      const auto error = machine->write(file, offset, bytes, n, put);
      Ask(Call::kWrite, true);
      written = true;
      return error;
    };
    f.flush = [](platform::File file) {
      Ask(Call::kFlush, false);
      const auto error = machine->flush(file);
      Ask(Call::kFlush, true);
      return error;
    };
    f.close = [](platform::File& file) {
      // Only the save's close, after its write: the data files are closed
      // at the start too.
      const bool saves = written;
      if (saves) Ask(Call::kClose, false);
      const auto error = machine->close(file);
      if (saves) Ask(Call::kClose, true);
      return error;
    };
    return f;
  }();
  return files;
}

}  // namespace save_close

TEST_F(Replay, MendCloseBetweenStepsReplaysAtEveryMomentOfTheSave) {
  using save_close::Call;
  const struct {
    const char* moment;
    Call call;
    bool after;
  } cases[] = {
      {"before the lock", Call::kLock, false},   {"after the lock", Call::kLock, true},
      {"before the write", Call::kWrite, false}, {"after the write", Call::kWrite, true},
      {"before the flush", Call::kFlush, false}, {"after the flush", Call::kFlush, true},
      {"before the close", Call::kClose, false}, {"after the close", Call::kClose, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moment);
    Record([&c] {
      static platform::Backend backend;
      backend = headless::TheBackend();
      save_close::machine = headless::TheBackend().files;
      backend.files = &save_close::Files();
      save_close::call = c.call;
      save_close::after = c.after;
      save_close::armed = true;
      save_close::written = false;
      platform::UseBackend(backend);
    });
    save_close::armed = false;
    ASSERT_EQ(recorded_.status, 0);
    // The session ended at the first play: its save, and Escape's.
    ASSERT_EQ(std::count_if(session_.begin(), session_.end(),
                            [](const std::string& l) { return l.rfind("check ", 0) == 0; }),
              2);
    ASSERT_NE(std::find_if(session_.begin(), session_.end(),
                           [](const std::string& l) { return l.rfind("close ", 0) == 0; }),
              session_.end());
    EXPECT_NE(recorded_.jackpot, startJackpot_) << "the play was kept";
    std::string printed;
    const Outcome replayed = Play(Join(session_), &printed);
    EXPECT_EQ(replayed.status, 0) << printed;
    EXPECT_EQ(replayed.picture, recorded_.picture);
    EXPECT_EQ(replayed.notes, recorded_.notes);
    EXPECT_EQ(replayed.jackpot, recorded_.jackpot) << "the file the session left";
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
      {"another version", [](std::vector<std::string>& lines) { lines[0] = "quorva recording 3"; }, 1,
       1, "a recording of version 3; this game reads versions 1 to 2"},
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
    EXPECT_EQ(replayed.status, recording::kReplayDiverged) << c.name << ": " << printed;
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

// A replay in a folder without a jackpot file makes one, as the game does;
// when the replay diverges from its recording it removes that file again, also
// after a play saved to it; one that keeps to its recording leaves it.
TEST_F(Replay, AReplayThatDivergesRemovesTheJackpotFileItMade) {
  const struct {
    const char* name;
    bool recordedWithoutFile;
    bool spoilSecondPlay;
    bool diverges;
    const char* says;
  } cases[] = {
      {"a session begun with a jackpot file", false, false, true,
       "jackpot 0.0000 (recorded 2500.0000)"},
      // The first play kept to the recording and saved to the file.
      {"a session begun without, spoiled in its second play", true, true, true,
       "they last agreed at line"},
      {"a session begun without, whole", true, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.recordedWithoutFile) Record([] { fs::remove("jackpot.odf"); });
    ASSERT_EQ(recorded_.status, 0);
    std::vector<std::string> lines = session_;
    if (c.spoilSecondPlay) {
      // A ball's clock reading of the second play, changed by hand.
      std::string& l = lines[static_cast<std::size_t>(LineOf("check", 3)) - 2];
      ASSERT_EQ(l.rfind("clock ", 0), 0u) << l;
      l.back() = l.back() == '9' ? '0' : static_cast<char>(l.back() + 1);
    }
    noJackpotFile_ = true;
    std::string printed;
    const Outcome replayed = Play(Join(lines), &printed);
    EXPECT_EQ(replayed.status, c.diverges ? recording::kReplayDiverged : 0) << printed;
    EXPECT_NE(printed.find(c.says), std::string::npos) << printed;
    EXPECT_EQ(fs::exists("jackpot.odf"), !c.diverges);
    if (!c.diverges) {
      EXPECT_EQ(replayed.jackpot, recorded_.jackpot);
    }
  }
}

// A recording whose next line is as far off as a week of play allows
// replays to it within seconds; one a turn farther is refused by its line at
// once, as is one of the turns nothing could replay in a lifetime.
TEST_F(Replay, MendRecordingCountsBoundedAReplayEndsInSeconds) {
  const struct {
    const char* line;
    int status;
    const char* says;
  } cases[] = {
      {"mouse 60480000 5 5", 0, ""},
      {"mouse 60480001 5 5", recording::kReplayDiverged,
       "session.txt: line 3: cannot read \"mouse 60480001 5 5\": the turn is more than a week of play holds"},
      {"mouse 1000000000000000 5 5", recording::kReplayDiverged, "the turn is more than a week of play holds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto start = std::chrono::steady_clock::now();
    std::string printed;
    const Outcome replayed = Play(session_[0] + "\n" + session_[1] + "\n" + c.line + "\n", &printed);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(replayed.status, c.status) << printed;
    EXPECT_NE(printed.find(c.says), std::string::npos) << printed;
    EXPECT_LT(seconds, 15.0);  // about 1.5 s for the farthest
  }
}

// A recording that cannot be written past its first lines (a file size
// limit): the game goes on to its end and saves the same jackpot, then ends
// with status 1 and the message again, last: the recording's name, why, and
// its last whole line.
TEST_F(Replay, MendRecordingFailureFailsTheGameThatGoesOn) {
  // A folder of its own: this process still holds the run lock of its game.
  fs::create_directory("other");
  CopyDataFiles("other");
  fs::current_path("other");
  const pid_t pid = fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    const int errors = open("errors.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const rlimit limit{400, 400};
    if (errors == -1 || dup2(errors, 2) == -1 || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
    WriteBytes("jackpot.odf", startJackpot_);
    headless::Reset(kStartTime);
    app::SetUpProcess();
    std::string why;
    if (!recording::StartRecording(*headless::TheBackend().files, "session.txt", why)) _exit(101);
    Script();
    _exit(RunGame());
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const auto bytes = ReadBytes("session.txt");
  const std::string text(bytes.begin(), bytes.end());
  const long whole = std::count(text.begin(), text.end(), '\n');
  EXPECT_LE(text.size(), 400u);
  EXPECT_GE(whole, 2);
  const auto printed = ReadBytes("errors.txt");
  const std::vector<std::string> lines = Lines(std::string(printed.begin(), printed.end()));
  const std::string message = "quorva: the recording session.txt cannot be written (Disk full); "
                              "its last whole line is line " + std::to_string(whole);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), message + "; the game goes on without it");
  EXPECT_EQ(lines.back(), message);
  EXPECT_EQ(ReadBytes("jackpot.odf"), recorded_.jackpot);
}

// A file of 1 GB with nothing in it but its first bytes.
void MakeSparse(const char* name, const std::string& start = "") {
  WriteBytes(name, std::vector<std::uint8_t>(start.begin(), start.end()));
  ASSERT_EQ(truncate(name, off_t{1} << 30), 0);
}

// The replay's files as the game's own: a folder, a named pipe, a link to
// a device that never ends, a file of 1 GB in place of the recording or of
// the jackpot file. Each ends in its named report within a second, the
// replay's memory as small as ever; the 1 GB jackpot file replays.
TEST_F(Replay, MendReplayFilesAsTheGamesOwnEachANamedReportAtOnce) {
  const auto folder = [](const char* name) { fs::create_directory(name); };
  const auto pipe = [](const char* name) { ASSERT_EQ(mkfifo(name, 0600), 0); };
  const auto zero = [](const char* name) { fs::create_symlink("/dev/zero", name); };
  const auto big = [](const char* name) { MakeSparse(name); };
  const auto bigLine = [](const char* name) { MakeSparse(name, "quorva recording 1\n"); };
  const auto bigJackpot = [this](const char* name) {
    MakeSparse(name, std::string(startJackpot_.begin(), startJackpot_.end()));
  };
  const std::string notOrdinary = "quorva: cannot read session.txt: not an ordinary file";
  const std::string refused = "Path/File access error in module jackpot";
  const struct {
    const char* what;
    const char* file;
    std::function<void(const char*)> make;
    int status;
    std::string says;
  } cases[] = {
      {"a folder as the recording", "session.txt", folder, 1, notOrdinary},
      {"a named pipe as the recording", "session.txt", pipe, 1, notOrdinary},
      {"a link to /dev/zero as the recording", "session.txt", zero, 1, notOrdinary},
      {"1 GB of nothing as the recording", "session.txt", big, 3,
       "quorva: session.txt: line 1: not a Quorva recording (it begins \"\\x00\\x00\\x00"},
      {"a line of 1 GB in the recording", "session.txt", bigLine, 3,
       "quorva: session.txt: line 2: longer than 1000 characters"},
      {"a folder as the jackpot file", "jackpot.odf", folder, 1, refused},
      {"a named pipe as the jackpot file", "jackpot.odf", pipe, 1, refused},
      {"a link to /dev/zero as the jackpot file", "jackpot.odf", zero, 1, refused},
      {"a jackpot file of 1 GB", "jackpot.odf", bigJackpot, 0, ""},
  };
  // A folder of its own: this process still holds the run lock of its game.
  fs::create_directory("other");
  CopyDataFiles("other");
  fs::current_path("other");
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  const std::string text = Join(session_);
  for (const auto& c : cases) {
    WriteBytes("session.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
    WriteBytes("jackpot.odf", startJackpot_);
    fs::remove(c.file);
    c.make(c.file);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
      const int errors = open("errors.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (errors == -1 || dup2(errors, 2) == -1) _exit(100);
      app::Options options;
      options.mode = app::Options::Mode::kReplay;
      options.recording = "session.txt";
      std::string why;
      int status = app::replay::Start(options, false, why);
      if (status != 0) std::fprintf(stderr, "quorva: %s\n", why.c_str());
      else status = RunGame();
      _exit(status);
    }
    int status = 0;
    rusage child{};
    pid_t ended = 0;
    while ((ended = wait4(pid, &status, WNOHANG, &child)) == 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (ended == 0) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &child);
      ADD_FAILURE() << c.what << ": still running after 10 s";
      continue;
    }
    const auto printed = ReadBytes("errors.txt");
    const std::string errors(printed.begin(), printed.end());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << c.what << ": " << status << " " << errors;
    EXPECT_EQ(errors.substr(0, c.says.size()), c.says) << c.what;
    EXPECT_LT(seconds, 1.0) << c.what;
    // Peak memory in kilobytes: what this process held, and a little more.
    EXPECT_LT(child.ru_maxrss, self.ru_maxrss + 64 * 1024) << c.what;
    fs::remove_all(c.file);
  }
}

// A replay that diverges after a play puts back the jackpot file of 1 GB that
// it found by its changed bytes and its length: the file stays 1 GB of
// nothing but its first bytes, written over no more than those.
TEST_F(Replay, MendPutBackOnlyWhatChangedASparseFileStaysSparse) {
  const auto sparse = [] {
    ASSERT_EQ(truncate("jackpot.odf", off_t{1} << 30), 0);
  };
  Record(sparse);
  ASSERT_EQ(recorded_.status, 0);
  const int secondPlay = LineOf("check", 3);
  std::vector<std::string> lines = session_;
  lines.erase(lines.begin() + secondPlay - 1, lines.end());
  lines.push_back("key 100000 27");  // the game reads no key at such a turn: it diverges after two plays
  std::string printed;
  const Outcome replayed = Play(Join(lines), &printed, sparse);
  EXPECT_EQ(replayed.status, recording::kReplayDiverged) << printed;
  struct stat st {};
  ASSERT_EQ(stat("jackpot.odf", &st), 0);
  EXPECT_EQ(st.st_size, off_t{1} << 30);
  EXPECT_LT(st.st_blocks * 512, 1 << 20);
  std::vector<std::uint8_t> front = startJackpot_;
  front.resize(4096, 0);
  EXPECT_EQ(FrontOf("jackpot.odf"), front);
}

// A recording of version 1, made by the window's game, holds its pictures by
// the first digest: it replays as it stands, and a changed picture, or the
// same lines read as version 2, part at the first check.
TEST_F(Replay, ARecordingOfVersionOneReplaysByItsOwnDigest) {
  const auto bytes = ReadBytes(fs::path(QUORVA_SOURCE_DIR) / "tests" / "windows" / "session-linux.txt");
  const std::vector<std::string> committed = Lines(std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(committed.at(0), "quorva recording 1");
  ASSERT_EQ(committed.at(1).rfind("check 0 ", 0), 0u);
  startJackpot_.assign(8, 0);
  for (int i = 0; i < 8; ++i) startJackpot_[i] = static_cast<std::uint8_t>(std::int64_t{25'000'000} >> (8 * i));
  const struct {
    const char* what;
    std::function<void(std::vector<std::string>&)> change;
    int status;
  } cases[] = {
      {"as committed", [](std::vector<std::string>&) {}, 0},
      {"a picture changed", [](std::vector<std::string>& lines) { lines[1].back() ^= 1; },
       recording::kReplayDiverged},
      {"read as version 2", [](std::vector<std::string>& lines) { lines[0] = "quorva recording 2"; },
       recording::kReplayDiverged},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = committed;
    c.change(lines);
    std::string printed;
    const Outcome replayed = Play(Join(lines), &printed);
    EXPECT_EQ(replayed.status, c.status) << c.what << ": " << printed;
    if (c.status != 0) {
      EXPECT_NE(printed.find("session.txt: line 2: "), std::string::npos) << c.what << ": " << printed;
    }
  }
}

}  // namespace
