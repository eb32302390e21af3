// A session recorded while its input comes from the fuzzer's bytes: presses
// on the buttons and the spots, anywhere else and with the other button,
// keys, the arrows, Enter and the stick, and the window's close at any
// moment (also in the middle of a save, between two steps of the game),
// from any jackpot file and at any time of day. The recording is kept in
// memory, read back a few bytes at a time and replayed: the replay must keep
// to it and end as the session did, with the same status, picture, notes and
// jackpot file. The same recording cut off at any byte replays to its last
// whole line without parting from the game; one whose file fills up ends the
// session with a failing status, its lines whole, and replays as far as they
// go.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/memory_files.h"
#include "game/layout.h"
#include "game/quorva.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "present/file_names.h"
#include "recording/recording.h"
#include "recording/session.h"

namespace {

namespace headless = platform::headless;
namespace layout = quorva::layout;
namespace files = fuzzing::memory_files;
namespace rec = recording;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz_recorder: %s\n", what);
  std::abort();
}

constexpr const char* kRecordingFile = "session.txt";

// The fuzzer's bytes, taken one at a time; 0 once they are used up.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  bool More() const { return at_ < size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
};

// A point of a box, chosen by a byte: its column by the low four bits, its
// row by the high four.
void InBox(const layout::Box& box, std::uint8_t choice, int& x, int& y) {
  x = box.x1 + (choice & 15) * (box.x2 - box.x1) / 15;
  y = box.y1 + (choice >> 4) * (box.y2 - box.y1) / 15;
}

// The jackpot file the session starts with: none, the usual one, one with
// bytes past the jackpot's eight, one a play overflows, the lowest amount,
// a short one, an empty one, or eight bytes of the input.
std::vector<std::uint8_t> StartJackpot(Bytes& in, bool& there) {
  auto units = [](std::int64_t value) {
    std::vector<std::uint8_t> bytes(8);
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    return bytes;
  };
  there = true;
  switch (in.Next() % 8) {
    case 0: there = false; return {};
    case 1: return units(25'000'000);
    case 2: {
      auto bytes = units(25'000'000);
      bytes.insert(bytes.end(), {0xA5, 0xA5, 0xA5, 0xA5});
      return bytes;
    }
    case 3: return units(std::numeric_limits<std::int64_t>::max() - 50);
    case 4: return units(std::numeric_limits<std::int64_t>::min());
    case 5: return {0x10, 0x27, 0x00};
    case 6: return {};
    default: {
      std::vector<std::uint8_t> bytes(8);
      for (auto& b : bytes) b = in.Next();
      return bytes;
    }
  }
}

// A key by a byte: printable keys and Escape as themselves, the rest as the
// others' codes, the window's keys (256 on) and a pad's buttons (1024 on).
int KeyCode(std::uint8_t byte) { return byte < 128 ? byte : 256 + (byte - 128) * 7; }

// The player's input, scripted from the bytes: each event a kind, a delay
// after the one before (from none to half a minute, finest near none, so a
// close or a key can come inside any frame or note) and what it needs.
void Script(Bytes& in, double start) {
  constexpr int kMostEvents = 48;
  double t = start;
  for (int n = 0; n < kMostEvents && in.More(); ++n) {
    const std::uint8_t kind = in.Next();
    const std::uint8_t delay = in.Next();
    t += delay * delay / 2000.0;
    const std::uint8_t a = in.Next(), b = in.Next();
    int x = 0, y = 0;
    switch (kind % 10) {
      case 0:
      case 1:  // a button's press region
        InBox(layout::buttonRegions[a % 13], b, x, y);
        headless::ScriptPress(x, y, t);
        break;
      case 2:  // a spot of a card
        InBox(layout::SpotBox(a % 4 + 1, (a / 4) % 25 + 1), b, x, y);
        headless::ScriptPress(x, y, t);
        break;
      case 3:  // keys typed ahead, a millisecond apart, enough to fill the buffer
        for (int k = 0; k <= a % 40; ++k) headless::ScriptKey(KeyCode(b), t + k / 1000.0);
        break;
      case 4:  // anywhere, with either button
        headless::ScriptPress(a * platform::kScreenWidth / 256, b * platform::kScreenHeight / 256, t,
                              kind & 16 ? headless::Button::kRight : headless::Button::kLeft);
        break;
      case 5:
        headless::ScriptKey(KeyCode(a), t);
        break;
      case 6:
        headless::ScriptClose(t);
        break;
      case 7:
        headless::ScriptArrow(static_cast<headless::Arrow>(a & 3), t, a & 4);
        break;
      case 8:
        headless::ScriptEnter(t);
        break;
      case 9:  // the stick leans for up to four seconds
        headless::ScriptStick((a - 128) / 128.0, (b - 128) / 128.0, t);
        headless::ScriptStick(0, 0, t + (kind >> 4) / 4.0);
        break;
    }
  }
}

struct Outcome {
  int status = -1;
  std::vector<std::uint8_t> picture;
  std::string notes;  // letter and pitch of each, in order
  bool jackpotThere = false;
  std::vector<std::uint8_t> jackpot;
};

std::string notes;

// A fresh machine at that time of day, its files in memory: the data files,
// and the jackpot file as given.
void FreshMachine(double timeOfDay, bool jackpotThere, const std::vector<std::uint8_t>& jackpot) {
  static const platform::Backend backend = [] {
    platform::Backend b = headless::TheBackend();
    b.files = &files::Table();
    return b;
  }();
  headless::Reset(timeOfDay);
  headless::KeepLogs(false);
  notes.clear();
  headless::OnNote([](const headless::SoundedNote& n) {
    notes += n.letter;
    notes += std::to_string(n.frequency) + ' ';
  });
  platform::UseBackend(backend);
  if (jackpotThere)
    files::Put(quorva::kJackpotFile, jackpot);
  else
    files::Remove(quorva::kJackpotFile);
}

Outcome RunGame() {
  quorva::ClearGameState();
  Outcome outcome;
  try {
    quorva::StartGame();
    quorva::MainLoop();
    quorva::QuitGame();
  } catch (const headless::Ended& ended) {
    outcome.status = ended.status;
  }
  Require(outcome.status != -1, "the game did not end");
  outcome.picture.assign(platform::Pixels(), platform::Pixels() + platform::kScreenWidth * platform::kScreenHeight);
  outcome.notes = notes;
  const auto it = files::stored.find(quorva::kJackpotFile);
  outcome.jackpotThere = it != files::stored.end();
  if (outcome.jackpotThere) outcome.jackpot = it->second.bytes;
  return outcome;
}

// Replays the text, handed over a few bytes at a time (the sizes taken from
// the text's own bytes), on a fresh machine: the outcome, and whether the
// replay parted from the recording.
Outcome Replay(const std::string& text, bool jackpotThere, const std::vector<std::uint8_t>& jackpot,
               bool& diverged) {
  FreshMachine(0.0, jackpotThere, jackpot);
  auto reader = std::make_shared<rec::Reader>([text, at = std::size_t{0}](char* into, std::size_t n,
                                                                          std::string&) mutable -> long {
    const std::size_t most = 1 + (at < text.size() ? static_cast<unsigned char>(text[at]) % 61 : 0);
    const std::size_t count = std::min({n, most, text.size() - at});
    text.copy(into, count, at);
    at += count;
    return static_cast<long>(count);
  });
  std::string why;
  Require(reader->Start(why), "the recording's first line is not read back");
  rec::StartReplay([reader](rec::Line& line, std::string& error) { return reader->Next(line, error); }, "fuzz",
                   reader->version());
  Outcome outcome = RunGame();
  diverged = rec::ReplayDiverged();
  rec::StopSession();
  return outcome;
}

// The game's data files, read once into memory from the sources' data/.
bool LoadDataFiles() {
  const std::string folder = std::string(QUORVA_SOURCE_DIR) + "/data/";
  std::vector<const char*> names = {quorva::kFontFile};
  names.insert(names.end(), std::begin(quorva::kPanelFiles), std::end(quorva::kPanelFiles));
  for (const char* name : names) {
    std::ifstream in(folder + name, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in || bytes.empty()) {
      std::fprintf(stderr, "fuzz_recorder: cannot read %s%s\n", folder.c_str(), name);
      return false;
    }
    files::Put(name, std::move(bytes));
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!LoadDataFiles()) std::exit(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  bool jackpotThere = false;
  const std::vector<std::uint8_t> jackpot = StartJackpot(in, jackpotThere);
  // Any time of day, to the hundredth.
  const std::uint8_t hi = in.Next(), lo = in.Next();
  const double start = static_cast<double>(std::int64_t{(hi << 8) | lo} * 8'640'000 / 65536) / 100.0;
  const std::uint8_t cut = in.Next();
  const std::uint8_t full = in.Next();
  const std::uint8_t between = in.Next();

  // The session, recorded into memory.
  files::Remove(kRecordingFile);
  FreshMachine(start, jackpotThere, jackpot);
  std::string why;
  Require(rec::StartRecording(files::Table(), kRecordingFile, why), "the recording cannot be made");
  // Now and then the recording's file fills up partway.
  const bool fills = full % 4 == 0;
  if (fills) files::stored[kRecordingFile].fullAt = 20 + (full >> 2) * 40;
  Script(in, start);
  // Now and then the window closes at a call on the jackpot file: found at
  // the machine's next look, between two steps of the game.
  static int callsLeft;
  callsLeft = between & 1 ? between >> 1 : -1;
  files::onCall = [](std::string_view path) {
    if (path == quorva::kJackpotFile && callsLeft >= 0 && callsLeft-- == 0) headless::ScriptClose(headless::Now());
  };
  const Outcome session = RunGame();
  files::onCall = nullptr;
  rec::StopSession();
  const std::vector<std::uint8_t>& bytes = files::stored[kRecordingFile].bytes;
  const std::string text(bytes.begin(), bytes.end());

  rec::Recording recording;
  Require(rec::Read(text, recording, why), "the recording is not read back");
  bool diverged = false;
  if (files::stored[kRecordingFile].filled) {
    // The game went on without its recording and says so in its status;
    // the lines before the one that failed are whole and replay.
    Require(session.status != 0, "a recording that could not be written ended with status 0");
    Replay(text, jackpotThere, jackpot, diverged);
    Require(!diverged, "a recording that filled up parted from the game");
    return 0;
  }
  Require(!recording.truncated, "the recorder left a line unfinished");
  Require(session.status != 0 || (!recording.lines.empty() && recording.lines.back().kind == rec::Kind::kEnd),
          "a session that ended in order has no end line");

  const Outcome replayed = Replay(text, jackpotThere, jackpot, diverged);
  Require(!diverged, "the replay parted from its own session");
  Require(replayed.status == session.status, "the replay ended with another status");
  Require(replayed.picture == session.picture, "the replay's last picture differs");
  Require(replayed.notes == session.notes, "the replay's notes differ");
  Require(replayed.jackpotThere == session.jackpotThere && replayed.jackpot == session.jackpot,
          "the replay's jackpot file differs");

  // Cut off anywhere after its first line, it replays to its last whole line.
  if (cut & 1) {
    const std::size_t first = text.find('\n') + 1;
    const std::size_t at = first + (text.size() - first) * (cut >> 1) / 128;
    Replay(text.substr(0, at), jackpotThere, jackpot, diverged);
    Require(!diverged, "a recording cut off parted from the game");
  }
  return 0;
}
