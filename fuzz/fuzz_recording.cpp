// Arbitrary bytes as a recording: the reader takes only lines in the form
// the writer makes, the same lines however its file's bytes come in (a few
// at a time, or a read that fails midway), and a game that makes exactly the
// reads of an accepted recording is followed to its end without parting
// from it. The same bytes are also replayed against one fixed game run, so
// a recording that parts from the game reaches the divergences and their
// messages.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/session.h"
#include "recording/recording.h"

namespace rec = recording;

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

// The fixed game run: a short session's reads, in order (fuzz/session.txt,
// built into the fuzzer; it seeds the fuzzer's corpus as well).
const std::string_view kFixedRun(reinterpret_cast<const char*>(fuzz::kFixedSession), fuzz::kFixedSessionSize);

// A Reader over the text whose fill gives at most `most` bytes a call (the
// sizes taken in turn from the text's own bytes) and, when failAt is not
// past the end, fails there.
std::unique_ptr<rec::Reader> ShortReads(std::string_view text, std::size_t failAt) {
  return std::make_unique<rec::Reader>([text, failAt, at = std::size_t{0}](
                                           char* into, std::size_t n, std::string& why) mutable -> long {
    if (at >= failAt && failAt <= text.size()) {
      why = "the fill failed";
      return -1;
    }
    std::size_t most = 1 + (at < text.size() ? static_cast<unsigned char>(text[at]) % 13 : 0);
    if (failAt <= text.size() && at + most > failAt) most = failAt - at;
    const std::size_t count = std::min({n, most, text.size() - std::min(at, text.size())});
    text.copy(into, count, at);
    at += count;
    return static_cast<long>(count);
  });
}

// Reads the text through short reads: the same outcome as Read, line for
// line, or the fill's own reason where it fails.
void SameInShortReads(std::string_view text, bool accepted, const rec::Recording& whole,
                      const std::string& wholeWhy) {
  const std::size_t failAt = text.empty() ? 1 : static_cast<unsigned char>(text.back()) % 2 == 0
                                                    ? text.size() + 1
                                                    : text.size() / 2;
  auto reader = ShortReads(text, failAt);
  std::string why;
  std::vector<rec::Line> lines;
  bool ok = reader->Start(why);
  if (ok)
    for (rec::Line line; (ok = reader->Next(line, why));) lines.push_back(line);
  if (why == "the fill failed") {
    Require(failAt <= text.size());
    return;
  }
  if (failAt <= text.size()) return;  // what came before the failure only
  Require(why.empty() == accepted);
  if (!accepted) {
    Require(why == wholeWhy);
    return;
  }
  Require(lines == whole.lines);
  Require(reader->truncated() == whole.truncated && reader->lastNumber() == whole.lastNumber);
}

// The text replayed, a few bytes at a time, against the fixed game run: the
// game makes its own reads whatever the recording says, and stops where the
// player says it parted from the recording, with a message that names the
// line. A recording of the run's own lines never parts from it.
void AgainstTheFixedRun(std::string_view text, const rec::Recording& fixed) {
  auto reader = ShortReads(text, text.size() + 1);
  std::string why;
  if (!reader->Start(why)) return;
  rec::Player player([&reader](rec::Line& line, std::string& error) { return reader->Next(line, error); }, "fuzz");
  for (const rec::Line& line : fixed.lines) {
    while (player.turn() < line.turn) player.NextTurn();
    switch (line.kind) {
      case rec::Kind::kClock: {
        double seconds = 0;
        player.Clock(seconds);
        break;
      }
      case rec::Kind::kMouse: {
        int x = 0, y = 0;
        player.Mouse(x, y);
        break;
      }
      case rec::Kind::kPress: player.Presses(); break;
      case rec::Kind::kKey: player.Key(); break;
      case rec::Kind::kCheck: player.Check(line.checkpoint); break;
      case rec::Kind::kEnd: player.End(line.checkpoint.picture); break;
      case rec::Kind::kClose: player.CloseAt(line.a); break;
    }
    if (player.Failed()) {
      Require(player.Failure().rfind("fuzz: line ", 0) == 0);
      return;
    }
  }
  rec::Recording same;
  std::string ignored;
  if (rec::Read(text, same, ignored) && same.lines == fixed.lines) Require(player.UsedUp());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const rec::Recording fixed = [] {
    rec::Recording run;
    std::string why;
    Require(rec::Read(kFixedRun, run, why));
    return run;
  }();
  AgainstTheFixedRun(text, fixed);
  rec::Recording recording;
  std::string why;
  const bool accepted = rec::Read(text, recording, why);
  SameInShortReads(text, accepted, recording, why);
  if (!accepted) {
    Require(why.rfind("line ", 0) == 0);
    return 0;
  }

  // Every accepted line is its own written form, in a file that numbers it.
  int previous = 1;
  std::string again = "quorva recording 1\n";
  for (const rec::Line& line : recording.lines) {
    Require(line.number > previous && line.number <= recording.lastNumber);
    previous = line.number;
    std::size_t at = 0;
    for (int n = 1; n < line.number; ++n) at = text.find('\n', at) + 1;
    const std::string written = rec::Format(line);
    Require(text.substr(at, written.size() + 1) == written + "\n");
    again += written + "\n";
  }
  rec::Recording reread;
  Require(rec::Read(again, reread, why));
  Require(reread.lines.size() == recording.lines.size());
  for (std::size_t i = 0; i < reread.lines.size(); ++i) Require(reread.lines[i] == recording.lines[i]);

  // A game that reads just what the session read, turn by turn. A session
  // of more turns than a player could make is read, but not walked through
  // one turn at a time.
  constexpr std::int64_t kMostTurns = 100000;
  for (const rec::Line& line : recording.lines)
    if (line.turn > kMostTurns) return 0;
  rec::Player player(recording, "fuzz");
  for (const rec::Line& line : recording.lines) {
    while (player.turn() < line.turn) player.NextTurn();
    switch (line.kind) {
      case rec::Kind::kClock: {
        double seconds = -1;
        Require(player.Clock(seconds) && seconds == line.a / 100.0);
        break;
      }
      case rec::Kind::kMouse: {
        int x = -1, y = -1;
        player.Mouse(x, y);
        Require(x == line.a && y == line.b);
        break;
      }
      case rec::Kind::kPress: Require(player.Presses() == line.a); break;
      case rec::Kind::kKey: Require(player.Key() == line.a); break;
      case rec::Kind::kCheck: player.Check(line.checkpoint); break;
      case rec::Kind::kEnd: player.End(line.checkpoint.picture); break;
      case rec::Kind::kClose: Require(player.CloseAt(line.a)); break;
    }
    Require(!player.Failed());
  }
  Require(player.UsedUp());
  return 0;
}
