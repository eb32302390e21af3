// The rules by which a replay follows a recording: what the game reads
// comes from its lines, and its standing is held to them.
#include "recording/lines.h"

namespace recording {

using platform::kEscape;
using platform::kNoKey;

// --- the player -------------------------------------------------------------------

Player::Player(Recording recording, std::string name)
    : Player(
          [lines = std::move(recording.lines), at = std::size_t{0}](Line& line, std::string&) mutable {
            // Returning false with the message left empty means the lines are used up, which Peek
            // keeps apart from a read error. The lambda is mutable because at must advance from
            // call to call.
            if (at == lines.size()) return false;
            line = lines[at++];
            return true;
          },
          std::move(name)) {}

// The source is asked for one line at a time and not before Peek needs one, so a long recording
// need not be held in memory.
Player::Player(Source source, std::string name) : source_(std::move(source)), name_(std::move(name)) {}

// Keeps one line in next_ until it is taken, so repeated calls see the same line. Once the source
// has given false, sourceEnded_ stops it from being asked again. Null therefore means either the
// end of the recording or a read error, and the latter has also set failed_.
const Line* Player::Peek() {
  if (!ahead_ && !sourceEnded_) {
    std::string why;
    ahead_ = source_(next_, why);
    if (!ahead_) {
      sourceEnded_ = true;
      // Where a line cannot be read, the game diverges from the recording.
      if (!why.empty() && failed_.empty()) failed_ = name_ + ": " + why;
    }
  }
  return ahead_ ? &next_ : nullptr;
}

// A line of another kind or turn is not an error here and stays in place, for the call it belongs
// to or for LeftBehind to report.
const Line* Player::PeekAt(Kind kind) {
  const Line* line = Peek();
  return line && line->kind == kind && line->turn == turn_ ? line : nullptr;
}

void Player::Fail(int number, const std::string& what) {
  // The first departure is kept, since what follows it is mostly its consequence and would hide
  // the cause.
  if (!failed_.empty()) return;
  failed_ = name_ + ": line " + std::to_string(number) + ": " + what;
}

void Player::LeftBehind() {
  const Line* line = Peek();
  // Runs just after turn_ has moved on, so a line with a smaller turn was never asked for. With a
  // press line of turn 7 still waiting when the game enters turn 8, the replay fails there.
  if (!line || line->turn >= turn_) return;
  if (line->kind == Kind::kEnd)
    Fail(line->number, "the session ended at turn " + std::to_string(line->turn) +
                           ", but the game went on to turn " + std::to_string(turn_));
  else
    Fail(line->number, "the session read " + std::string(KindWhat(line->kind)) + " at turn " +
                           std::to_string(line->turn) + " (\"" + Format(*line) +
                           "\"), but the game went on to turn " + std::to_string(turn_) +
                           " without reading it");
}

void Player::NextTurn() {
  ++turn_;
  if (!Failed()) LeftBehind();
}

bool Player::Clock(double& secondsSinceMidnight) {
  if (Failed()) return false;
  const Line* line = Peek();
  if (!line) return false;
  // The clock has to match strictly: any other line waiting here means the game took a different
  // path. False is also returned when the recording is used up or has already failed, and then
  // secondsSinceMidnight is left untouched.
  if (line->kind != Kind::kClock || line->turn != turn_) {
    Fail(line->number, "the game reads the clock at turn " + std::to_string(turn_) +
                           ", where the session has \"" + Format(*line) + "\"");
    return false;
  }
  secondsSinceMidnight = line->a / 100.0;
  Take();
  return true;
}

void Player::Mouse(int& x, int& y) {
  // Recorder::Mouse writes a line only when the position changes, so having no line here means the
  // cursor stayed where it was and the last position is given again.
  if (const Line* line = Failed() ? nullptr : PeekAt(Kind::kMouse)) {
    x_ = line->a;
    y_ = line->b;
    Take();
  }
  x = x_;
  y = y_;
}

int Player::Presses() {
  const Line* line = Failed() ? nullptr : PeekAt(Kind::kPress);
  if (!line) return 0;
  // line still points at next_ after this, so Take() must leave that line's contents alone; Key
  // relies on the same.
  Take();
  return line->a;
}

int Player::Key() {
  // After a failure each call gives Escape, while a recording that simply ran out gives it once,
  // through escapeGiven_, and no key afterwards.
  if (Failed()) return kEscape;
  if (const Line* line = PeekAt(Kind::kKey)) {
    Take();
    return line->a;
  }
  if (!Peek() && !escapeGiven_) {
    // The end of the file acts as Escape typed here.
    escapeGiven_ = true;
    return kEscape;
  }
  return kNoKey;
}

void Player::Check(const Checkpoint& checkpoint) {
  if (Failed()) return;
  const Line* line = Peek();
  if (!line) return;  // the recording is used up: nothing left to hold the game to
  if (line->kind != Kind::kCheck || line->turn != turn_) {
    Fail(line->number, "the game reports its standing at turn " + std::to_string(turn_) +
                           ", where the session has \"" + Format(*line) + "\"");
    return;
  }
  const Checkpoint& want = line->checkpoint;
  if (checkpoint == want) {
    // Remembered for the message of a later mismatch, which narrows the departure down to the
    // lines between the two checks.
    agreedAt_ = line->number;
    Take();
    return;
  }
  std::string what = "the game's standing differs from the session's:";
  auto balls = [](const Checkpoint& s) {
    std::string text;
    for (int ball : s.balls) {
      text += ' ';
      text += std::to_string(ball);
    }
    return text;
  };
  if (!std::equal(std::begin(checkpoint.balls), std::end(checkpoint.balls), std::begin(want.balls)))
    what += " balls" + balls(checkpoint) + " (recorded" + balls(want) + ")";
  // Adds only the amounts that differ, the game's own first and the recorded one in brackets.
  auto amount = [&](const char* name, std::int64_t game, std::int64_t session) {
    if (game != session)
      what += std::string(" ") + name + " " + AmountText(game) + " (recorded " + AmountText(session) + ")";
  };
  amount("bank", checkpoint.bank, want.bank);
  amount("winnings", checkpoint.winnings, want.winnings);
  amount("jackpot", checkpoint.jackpot, want.jackpot);
  if (checkpoint.picture != want.picture)
    what += " picture " + Hex(checkpoint.picture) + " (recorded " + Hex(want.picture) + ")";
  what += agreedAt_ > 1 ? "; they last agreed at line " + std::to_string(agreedAt_)
                        : "; they never agreed";
  Fail(line->number, what);
}

// Asked at successive steps of a turn. For a line "close 12 3", steps 0 to 2 of turn 12 give false
// and leave it waiting, and step 3 takes it and gives true. If the first question comes at step 4,
// the moment has passed and the replay fails.
bool Player::CloseAt(int step) {
  if (Failed()) return false;
  const Line* line = PeekAt(Kind::kClose);
  if (!line) return false;
  if (line->a == step) {
    Take();
    return true;
  }
  if (line->a < step)
    Fail(line->number, "the session's window closed at step " + std::to_string(line->a) + " of turn " +
                           std::to_string(turn_) + ", but the game went on to step " +
                           std::to_string(step));
  return false;
}

void Player::End(std::uint64_t picture) {
  if (Failed()) return;
  const Line* line = Peek();
  // A recording whose session stopped early has no end line, so there is no last picture to
  // compare.
  if (!line) return;
  if (line->kind != Kind::kEnd || line->turn != turn_) {
    Fail(line->number, "the game ended at turn " + std::to_string(turn_) +
                           ", where the session goes on with \"" + Format(*line) + "\"");
    return;
  }
  if (line->checkpoint.picture != picture) {
    Fail(line->number, "the game's last picture " + Hex(picture) + " differs from the session's " +
                           Hex(line->checkpoint.picture));
    return;
  }
  Take();
}

}  // namespace recording
