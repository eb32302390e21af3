// The record of a session: every input the game read, in order, with the
// turn of the main loop it came at, and after start-up and after every play
// where the game stood. A recording is plain text, one line an event, written
// and flushed a line at a time; docs/recording.md describes it.
//
// This module knows the file and the rules of matching a replay to it; it
// knows nothing of windows or clocks. The platform's core feeds a Recorder
// from the game's reads, or answers the game's reads from a Player.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform::recording {

// How the game's own text files (a recording, a note log) are written:
// created or emptied, in binary mode, so their lines end in a line feed on
// every system and a file made on one replays on another, and not inherited
// by a child.
#ifdef _WIN32
inline constexpr const char* kWriteMode = "wb";
#else
inline constexpr const char* kWriteMode = "wbe";
#endif

inline constexpr int kVersion = 1;
inline constexpr std::string_view kHeader = "quorva recording";

// Where the game stands after start-up (no balls) and after a play.
struct Checkpoint {
  int balls[6] = {};
  std::int64_t bank = 0, winnings = 0, jackpot = 0;  // in units of 1/10000
  std::uint64_t picture = 0;                          // PictureDigest of the screen
  friend bool operator==(const Checkpoint&, const Checkpoint&) = default;
};

enum class Kind { kClock, kMouse, kPress, kKey, kCheck, kEnd, kClose };

struct Line {
  Kind kind = Kind::kClock;
  std::int64_t turn = 0;
  // clock: hundredths; mouse: x, y; press: count; key: code; close: step
  std::int32_t a = 0, b = 0;
  Checkpoint checkpoint;  // check; end: only the picture
  int number = 0;         // the line's number in its file, counting the header as 1
  friend bool operator==(const Line& l, const Line& r) {
    return l.kind == r.kind && l.turn == r.turn && l.a == r.a && l.b == r.b &&
           l.checkpoint == r.checkpoint;
  }
};

// A line's text, without its line end.
std::string Format(const Line& line);
// Reads one line's text (without its line end). Only the text Format would
// write is accepted; false, with the reason, for anything else.
bool Parse(std::string_view text, Line& line, std::string& why);
std::string AmountText(std::int64_t units);  // "-0.8000", "100.0000"

// A digest of the 640 x 480 picture, so a check sees every pixel.
std::uint64_t PictureDigest(const std::uint8_t* pixels);

// A whole recording: its lines, and whether it ended in the middle of one.
struct Recording {
  std::vector<Line> lines;
  bool truncated = false;  // a last line without its line end was left out
  int lastNumber = 1;      // the number of the last whole line
};
// Reads a recording's text. On failure `why` names the line: "line 4: ...".
bool Read(std::string_view text, Recording& recording, std::string& why);

// Writes a session as it goes. Reads that bring nothing (the cursor where it
// was, no presses, no key) are left out.
class Recorder {
 public:
  Recorder() = default;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder();

  // Creates (or empties) the file and writes the first line; false, with
  // the system's reason, when it cannot.
  bool Open(const std::string& path, std::string& why);
  bool IsOpen() const { return file_ != nullptr; }

  void NextTurn() { ++turn_; }
  std::int64_t turn() const { return turn_; }
  void Clock(double secondsSinceMidnight);
  void Mouse(int x, int y);
  void Presses(int count);
  void Key(int code);  // kNoKey (-1) brings nothing
  void Check(const Checkpoint& checkpoint);
  // The window was closed (or a signal asked for it) after `step` steps of
  // this turn: see Player::CloseAt.
  void Closed(int step);
  // The game ended with this picture; closes the file.
  void End(std::uint64_t picture);
  void Close();

 private:
  void Put(Line line);
  std::FILE* file_ = nullptr;
  std::int64_t turn_ = 0;
  int x_ = 0, y_ = 0;
};

// Answers the game's reads from a recording and tells where the game diverges
// from it. Once it has diverged (Failed) every answer is "nothing".
class Player {
 public:
  explicit Player(Recording recording, std::string name = "recording");

  void NextTurn();
  std::int64_t turn() const { return turn_; }
  // The recorded clock reading; false when the recording is used up, and the
  // caller answers from its own clock.
  bool Clock(double& secondsSinceMidnight);
  void Mouse(int& x, int& y);
  int Presses();
  // The recorded key, kNoKey, or Escape once when the recording is used up.
  int Key();
  void Check(const Checkpoint& checkpoint);
  // Whether the session's window closed at this step of the turn. The steps
  // of a turn are counted from 0 at its poll: one at the start of every wait
  // of the game, one more when a wait's notes have begun to sound.
  bool CloseAt(int step);
  // The game has ended with this picture.
  void End(std::uint64_t picture);

  bool UsedUp() const { return failed_.empty() && next_ == recording_.lines.size(); }
  bool Failed() const { return !failed_.empty(); }
  // "NAME: line N: what differs".
  const std::string& Failure() const { return failed_; }
  const Recording& recording() const { return recording_; }

 private:
  const Line* Peek() const;
  const Line* PeekAt(Kind kind) const;  // the next line, if of this kind and turn
  void Fail(int number, const std::string& what);
  void LeftBehind();  // a line of an earlier turn that the game never read

  Recording recording_;
  std::string name_;
  std::size_t next_ = 0;
  std::int64_t turn_ = 0;
  int x_ = 0, y_ = 0;
  bool escapeGiven_ = false;
  int agreedAt_ = 1;  // the line of the last check that matched
  std::string failed_;
};

}  // namespace platform::recording
