// The recording file read a line at a time, and written a line at a time.
#include "recording/lines.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace recording {

using platform::FileError;

// --- the reader -------------------------------------------------------------------

Reader::Reader(Fill fill) : fill_(std::move(fill)) { text_.reserve(kMaxLine + 1); }

// MendReplayReadsALineAtATime: the bytes come in a buffer's worth at a time
// and a line is kept only up to kMaxLine characters, so the memory of a
// replay stays the same at any length of file.
Reader::Got Reader::NextText(std::string& why) {
  // The unread bytes are those from at_ to end_ in buffer_, and they carry over between calls. A
  // line may span several fills: text_ collects its pieces until the newline turns up.
  text_.clear();
  for (;;) {
    if (at_ == end_) {
      if (eof_) return text_.empty() ? Got::kEnd : Got::kPart;
      const long got = fill_(buffer_, sizeof buffer_, why);
      if (got < 0) return Got::kError;
      // The loop goes round once more with an empty buffer, and the test above then tells a clean
      // end from a last line without its newline.
      if (got == 0) eof_ = true;
      at_ = 0;
      end_ = static_cast<std::size_t>(got);
      continue;
    }
    const char* begin = buffer_ + at_;
    const char* lineEnd = static_cast<const char*>(std::memchr(begin, '\n', end_ - at_));
    const std::size_t n = lineEnd ? static_cast<std::size_t>(lineEnd - begin) : end_ - at_;
    // One character more than allowed is kept, which is enough to notice a line that is too long:
    // exactly kMaxLine characters pass, one more does not. Such a line is not counted in number_,
    // so Next adds 1 when it names it.
    const std::size_t room = kMaxLine + 1 - text_.size();
    text_.append(begin, n < room ? n : room);
    if (text_.size() > kMaxLine) return Got::kTooLong;
    at_ += n;
    if (lineEnd) {
      ++at_;
      ++number_;
      return Got::kLine;
    }
  }
}

// Must succeed once before Next is called, because it consumes the header line, which Next would
// try to parse as an event.
bool Reader::Start(std::string& why) {
  const Got got = NextText(why);
  if (got == Got::kError) return false;
  if (got == Got::kEnd || got == Got::kPart) {
    why = "line 1: " + std::string(got == Got::kEnd ? "the file is empty" : "the first line is not whole") +
          ", not a recording";
    return false;
  }
  // A first line that is too long also gets here, with only its kept start, and is judged by the
  // same header check.
  const std::string_view first = text_;
  const std::string prefix = std::string(kHeader) + " ";
  std::uint64_t version = 0;
  if (first.substr(0, prefix.size()) != prefix ||
      !Whole(first.substr(prefix.size()), 999'999'999, version)) {
    // MendPrintableEcho: what the file begins with, in printable characters
    // only, so a binary file sends nothing to the terminal but text.
    why = "line 1: not a Quorva recording (it begins \"" + Shown(first.substr(0, 40)) + "\")";
    return false;
  }
  if (version < static_cast<std::uint64_t>(kOldestVersion) || version > static_cast<std::uint64_t>(kVersion)) {
    why = "line 1: a recording of version " + std::to_string(version) + "; this game reads versions " +
          std::to_string(kOldestVersion) + " to " + std::to_string(kVersion);
    return false;
  }
  version_ = static_cast<int>(version);
  return true;
}

// False has three meanings, told apart by the results: an empty why is the end of the file, an
// empty why with truncated_ set is a last line cut short, and a filled why is an error.
bool Reader::Next(Line& line, std::string& why) {
  why.clear();
  for (;;) {
    const Got got = NextText(why);
    switch (got) {
      case Got::kError:
        return false;
      case Got::kEnd:
        return false;
      case Got::kPart:
        truncated_ = true;  // the session stopped in the middle of this line
        return false;
      case Got::kTooLong:
        why = "line " + std::to_string(number_ + 1) + ": longer than " + std::to_string(kMaxLine) +
              " characters, no line of a recording";
        return false;
      case Got::kLine:
        break;
    }
    const int number = number_;
    // Set before blank lines and those starting with # are skipped, so both count in the line
    // numbers, and messages match what an editor shows.
    lastNumber_ = number;
    const std::string_view body = text_;
    if (body.empty() || body[0] == '#') continue;
    std::string reason;
    if (!Parse(body, line, reason)) {
      why = "line " + std::to_string(number) + ": cannot read \"" + Shown(body.substr(0, 60)) +
            "\": " + reason;
      return false;
    }
    if (ended_) {
      why = "line " + std::to_string(number) + ": a line after the end line";
      return false;
    }
    // Several lines may share a turn, but none may go back. Player::LeftBehind looks only at the
    // next line and depends on this order.
    if (line.turn < turn_) {
      why = "line " + std::to_string(number) + ": turn " + std::to_string(line.turn) +
            " comes after turn " + std::to_string(turn_);
      return false;
    }
    turn_ = line.turn;
    ended_ = line.kind == Kind::kEnd;
    line.number = number;
    return true;
  }
}

bool Read(std::string_view text, Recording& recording, std::string& why) {
  recording = Recording{};
  // Serves the text in pieces by shortening the view. Once it is empty the piece is 0 bytes long,
  // which NextText takes as the end of the file.
  Reader reader([&text](char* into, std::size_t n, std::string&) -> long {
    const std::size_t take = n < text.size() ? n : text.size();
    std::memcpy(into, text.data(), take);
    text.remove_prefix(take);
    return static_cast<long>(take);
  });
  if (!reader.Start(why)) return false;
  for (Line line; reader.Next(line, why);) recording.lines.push_back(line);
  recording.truncated = reader.truncated();
  recording.version = reader.version();
  recording.lastNumber = reader.lastNumber();
  // Next clears why on each call, so it is empty here unless the last call met an error. The lines
  // before the error stay in recording, and a cut last line still counts as success, with
  // truncated set.
  return why.empty();
}

// --- the recorder ---------------------------------------------------------------

Recorder::~Recorder() { Close(); }

bool Recorder::Open(const platform::Files& files, const std::string& path, std::string& why) {
  // Has to come before files_ changes, since an earlier file is closed through the table that
  // opened it. The new table is kept by pointer and must outlive the recorder, whose destructor
  // may still close through it.
  Close();
  files_ = &files;
  // The player's file, by the path given: neither the game's data nor its
  // save.
  FileError error =
      files.open(platform::Folder::kData, path.c_str(), platform::FileAccess::kReadWriteCreate, file_);
  // An existing file is emptied, so that a shorter recording leaves no old lines behind its own.
  if (error == FileError::kNone) error = files.truncate(file_, 0);
  turn_ = 0;
  x_ = y_ = 0;
  path_ = path;
  failure_.clear();
  // Write uses size_ as its offset, so it must be 0 before the header goes out. lines_ starts at 1
  // for that header, in step with the reader's numbering.
  size_ = 0;
  lines_ = 1;
  if (error == FileError::kNone) error = Write(std::string(kHeader) + " " + std::to_string(kVersion) + "\n");
  if (error != FileError::kNone) {
    why = FileProblem(error);
    Close();
    return false;
  }
  return true;
}

// Only stores how to find the path. The file is opened by the first line put, so a game that
// records nothing creates no file.
void Recorder::OpenLater(const platform::Files& files, Where where) {
  Close();
  files_ = &files;
  turn_ = 0;
  x_ = y_ = 0;
  failure_.clear();
  where_ = std::move(where);
}

void Recorder::OpenNow() {
  const Where where = std::move(where_);
  // Emptied before the attempt, so a failure is reported once: later lines find no open file in
  // Put and are dropped.
  where_ = nullptr;
  // Open resets the turn and the cursor to 0, though the game may be further on. Without this
  // copy, a first line put at turn 12 would be written as turn 0.
  const std::int64_t turn = turn_;
  const int x = x_, y = y_;
  std::string path, why;
  if (!where(path, why) || !Open(*files_, path, why)) {
    std::fprintf(stderr, "quorva: this game is not kept as a session: %s%s%s\n", path.c_str(),
                 path.empty() ? "" : ": ", why.c_str());
    return;
  }
  turn_ = turn;
  x_ = x;
  y_ = y;
}

void Recorder::Close() {
  // A second try is made only if the first failed and left the file open. Resetting file_ makes a
  // repeated Close do nothing.
  if (file_.IsOpen() && files_->close(file_) != FileError::kNone && file_.IsOpen()) files_->close(file_);
  file_ = platform::File{};
}

FileError Recorder::Write(const std::string& text) {
  std::size_t put = 0;
  const FileError error = files_->write(file_, size_, text.data(), text.size(), put);
  // Moves on by what was really written, even after an error, so the offset stays true to the
  // file.
  size_ += put;
  return error;
}

// One line, in one write call, which the system has at once: a session that
// stops leaves every line before it whole.
void Recorder::Put(Line line) {
  if (where_) OpenNow();
  if (!file_.IsOpen()) return;
  // Stamped after OpenNow, which has put the turn back by then.
  line.turn = turn_;
  const FileError error = Write(Format(line) + "\n");
  if (error == FileError::kNone) {
    ++lines_;
    return;
  }
  failure_ = "the recording " + path_ + " cannot be written (" + FileProblem(error) +
             "); its last whole line is line " + std::to_string(lines_);
  std::fprintf(stderr, "quorva: %s; the game goes on without it\n", failure_.c_str());
  // With the file closed, later calls return early in Put and the game plays on unrecorded.
  Close();
}

void Recorder::Clock(double secondsSinceMidnight) {
  Line line;
  line.kind = Kind::kClock;
  const long long hundredths = std::llround(secondsSinceMidnight * 100.0);
  // Rounding can reach a full day: 86399.996 gives 8640000, which wraps to 0, where the reader
  // would refuse 86400.00. Adding a day before the second remainder brings a negative reading into
  // range, so -1 becomes 8639999.
  line.a = static_cast<std::int32_t>(((hundredths % kDayHundredths) + kDayHundredths) % kDayHundredths);
  Put(line);
}

void Recorder::Mouse(int x, int y) {
  // Only changes are recorded, counted from (0, 0) after opening; Player::Mouse repeats the last
  // position in between.
  if (x == x_ && y == y_) return;
  x_ = x;
  y_ = y;
  Line line;
  line.kind = Kind::kMouse;
  line.a = x;
  line.b = y;
  Put(line);
}

void Recorder::Presses(int count) {
  // No presses means no line: Parse refuses a count of 0, and Player::Presses answers 0 where it
  // finds none.
  if (count <= 0) return;
  Line line;
  line.kind = Kind::kPress;
  line.a = count;
  Put(line);
}

void Recorder::Key(int code) {
  // A negative code leaves no line, and the replay then gives kNoKey at that point.
  if (code < 0) return;
  Line line;
  line.kind = Kind::kKey;
  line.a = code;
  Put(line);
}

void Recorder::Check(const Checkpoint& checkpoint) {
  Line line;
  line.kind = Kind::kCheck;
  line.checkpoint = checkpoint;
  Put(line);
}

void Recorder::Closed(int step) {
  Line line;
  line.kind = Kind::kClose;
  line.a = step;
  Put(line);
}

void Recorder::End(std::uint64_t picture) {
  Line line;
  line.kind = Kind::kEnd;
  line.checkpoint.picture = picture;
  Put(line);
  // Nothing may follow the end line, as Reader::Next refuses a recording where an event does.
  // Closing here makes Put ignore later calls.
  Close();
}

}  // namespace recording
