// The record of a session: every input the game read, in order, with the
// turn of the main loop it came at, and after start-up and after every play
// where the game stood. A recording is plain text, one line an event, written
// a line at a time; docs/recording.md describes it.
//
// This module knows the file and the rules of matching a replay to it; it
// knows nothing of windows or clocks. The session (recording/session.h)
// feeds a Recorder from the game's reads, or answers the game's reads from a
// Player, through the platform's tap on them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace recording {

// The version written, and the oldest one read: a recording of version 1
// holds its pictures by the first digest, one of version 2 by the faster one.
inline constexpr int kVersion = 2;
inline constexpr int kOldestVersion = 1;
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

// A digest of the 640 x 480 picture, so a check sees every pixel, as a
// recording of that version holds it.
std::uint64_t PictureDigest(const std::uint8_t* pixels, int version = kVersion);

// The longest line of a recording, without its line end.
inline constexpr std::size_t kMaxLine = 1000;

// Text as a message shows it: printable ASCII, every other byte (and the
// backslash) as \xNN.
std::string Shown(std::string_view text);
// Why a file call on a recording failed, as a message says it: "not an
// ordinary file", or the failure's report name.
std::string FileProblem(platform::FileError error);

// Reads a recording a line at a time from its bytes, holding no more than a
// buffer and one line, whatever the length of the file.
class Reader {
 public:
  // Puts up to n more bytes of the file into `into`: how many, 0 at its end,
  // or -1 with the reason in `why`.
  using Fill = std::function<long(char* into, std::size_t n, std::string& why)>;
  explicit Reader(Fill fill);
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Reads the first line, which names the format and its version; false,
  // with the reason ("line 1: ..."), for a file that is no recording.
  bool Start(std::string& why);
  // The next event's line: true with it; false at the end of the file (why
  // empty), or at a line it cannot take (why names it: "line 4: ...") or a
  // failed read (the fill's reason).
  bool Next(Line& line, std::string& why);
  // After the end: whether a last line without its line end was left out.
  bool truncated() const { return truncated_; }
  // The number of the last whole line read.
  int lastNumber() const { return lastNumber_; }
  // The version its first line names (after Start).
  int version() const { return version_; }

 private:
  enum class Got { kLine, kEnd, kPart, kTooLong, kError };
  Got NextText(std::string& why);  // the next line's text into text_

  Fill fill_;
  char buffer_[4096];
  std::size_t at_ = 0, end_ = 0;
  bool eof_ = false;
  std::string text_;
  int number_ = 0;  // of the last line whose end was read
  int lastNumber_ = 1;
  int version_ = kVersion;
  bool truncated_ = false;
  bool ended_ = false;
  std::int64_t turn_ = 0;
};

// A whole recording in memory: its lines, and whether it ended in the
// middle of one.
struct Recording {
  std::vector<Line> lines;
  bool truncated = false;  // a last line without its line end was left out
  int lastNumber = 1;      // the number of the last whole line
  int version = kVersion;  // the version its first line names
};
// Reads a recording's text, as a Reader does. On failure `why` names the
// line: "line 4: ...".
bool Read(std::string_view text, Recording& recording, std::string& why);

// Writes a session as it goes. Reads that bring nothing (the cursor where it
// was, no presses, no key) are left out.
class Recorder {
 public:
  Recorder() = default;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder();

  // Creates (or empties) the file at `path` through the file calls `files`,
  // as every file of the game is written, and writes the first line; false,
  // with the reason, when it cannot. The file is written in binary, a line
  // a call, so its lines end in a line feed on every system (a recording
  // made on one replays on another) and a game that stops leaves every line
  // before it whole.
  bool Open(const platform::Files& files, const std::string& path, std::string& why);
  // Opens the file as Open does, but only when the first line comes, with
  // the path that `where` gives then; where it gives none (false, with why)
  // or the file cannot be made, nothing is written and the reason goes to
  // standard error, once.
  using Where = std::function<bool(std::string& path, std::string& why)>;
  void OpenLater(const platform::Files& files, Where where);
  bool IsOpen() const { return file_.IsOpen(); }
  // MendRecordingFailureFailsTheGame: a line that cannot be written closes
  // the recording (the game goes on) and leaves its message here: the
  // file's name, why, and its last whole line. Empty while all is well.
  const std::string& Failure() const { return failure_; }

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
  void OpenNow();  // the file of OpenLater
  Where where_;
  // Writes the text at the end of the file: kNone, or how it failed.
  platform::FileError Write(const std::string& text);
  const platform::Files* files_ = nullptr;
  platform::File file_;
  std::uint64_t size_ = 0;  // the bytes in the file
  std::string path_;
  std::string failure_;
  int lines_ = 0;  // the whole lines in the file
  std::int64_t turn_ = 0;
  int x_ = 0, y_ = 0;
};

// Answers the game's reads from a recording and tells where the game diverges
// from it. Once it has diverged (Failed) every answer is "nothing".
class Player {
 public:
  // The next line for the player: as Reader::Next.
  using Source = std::function<bool(Line& line, std::string& why)>;
  explicit Player(Recording recording, std::string name = "recording");
  // Lines taken one at a time, as the game comes to them.
  Player(Source source, std::string name);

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

  bool UsedUp() { return failed_.empty() && !Peek(); }
  bool Failed() const { return !failed_.empty(); }
  // "NAME: line N: what differs".
  const std::string& Failure() const { return failed_; }

 private:
  const Line* Peek();  // the next line, read when needed
  const Line* PeekAt(Kind kind);  // the next line, if of this kind and turn
  void Take() { ahead_ = false; }
  void Fail(int number, const std::string& what);
  void LeftBehind();  // a line of an earlier turn that the game never read

  Source source_;
  std::string name_;
  Line next_;
  bool ahead_ = false;  // next_ is read and not yet taken
  bool sourceEnded_ = false;
  std::int64_t turn_ = 0;
  int x_ = 0, y_ = 0;
  bool escapeGiven_ = false;
  int agreedAt_ = 1;  // the line of the last check that matched
  std::string failed_;
};

}  // namespace recording
