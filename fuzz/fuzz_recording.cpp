// Arbitrary bytes as a recording: the reader takes only lines in the form
// the writer makes, and a game that makes exactly the reads of an accepted
// recording is followed to its end without parting from it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "recording/recording.h"

namespace rec = recording;

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  rec::Recording recording;
  std::string why;
  if (!rec::Read(text, recording, why)) {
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
