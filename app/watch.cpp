// A recorded session watched in the window.
#include "app/watch.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "game/jackpot.h"
#include "platform/platform.h"
#include "recording/session.h"

namespace app::watch {

namespace {

using platform::File;
using platform::FileAccess;
using platform::FileError;
using platform::Folder;

// A turn of the session is one of its inputs: a frame apart, as the
// cursor's moves came; a press, which starts what the player did next,
// comes a beat after the turn before it ended (the recording holds no time
// between the player's inputs).
constexpr double kTurnSeconds = 1.0 / 60.0;
constexpr double kPressSeconds = 0.75;
constexpr std::int64_t kToTheEnd = std::numeric_limits<std::int64_t>::max();

const platform::Backend* window = nullptr;  // the machine's own
platform::Backend backend;
platform::Files files;

// --- the recording's files ------------------------------------------------------

// A recording open on the machine, read a line at a time.
struct Source {
  File file;
  std::uint64_t at = 0;
  std::unique_ptr<recording::Reader> reader;
};

bool OpenSource(const std::string& path, Source& source, std::string& why) {
  const FileError opened = window->files->open(Folder::kData, path.c_str(), FileAccess::kRead, source.file);
  if (opened != FileError::kNone) {
    why = "cannot read " + path + ": " + recording::FileProblem(opened);
    return false;
  }
  Source* s = &source;
  source.reader = std::make_unique<recording::Reader>([s, path](char* into, std::size_t n, std::string& error) -> long {
    std::size_t got = 0;
    const FileError failed = window->files->read(s->file, s->at, into, n, got);
    if (failed != FileError::kNone) {
      error = "cannot read " + path + ": " + platform::FileErrorName(failed);
      return -1;
    }
    s->at += got;
    return static_cast<long>(got);
  });
  return source.reader->Start(why);
}

Source played;  // what the game is answered from
Source ahead;   // the look ahead for the next play
Source paced;   // the look ahead for the presses

// --- the jackpot file, in memory ------------------------------------------------

// The game's save folder, in memory: its jackpot file alone, holding the
// recording's starting jackpot. The data folder is the machine's.
constexpr std::intptr_t kJackpotHandle = std::numeric_limits<std::intptr_t>::min() + 1;
std::vector<std::uint8_t> jackpot;
// Far more than the game's eight bytes: a larger file is a full disk.
constexpr std::uint64_t kMostBytes = 1 << 16;

bool Mine(File file) { return file.handle == kJackpotHandle; }

FileError Open(Folder folder, const char* path, FileAccess access, File& file) {
  if (folder != Folder::kSave) return window->files->open(folder, path, access, file);
  file.handle = kJackpotHandle;
  return FileError::kNone;
}

FileError Read(File file, std::uint64_t offset, void* into, std::size_t n, std::size_t& got) {
  if (!Mine(file)) return window->files->read(file, offset, into, n, got);
  got = offset >= jackpot.size() ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(n, jackpot.size() - offset));
  if (got > 0) std::memcpy(into, jackpot.data() + static_cast<std::size_t>(offset), got);
  return FileError::kNone;
}

FileError Write(File file, std::uint64_t offset, const void* bytes, std::size_t n, std::size_t& put) {
  if (!Mine(file)) return window->files->write(file, offset, bytes, n, put);
  put = 0;
  if (offset > kMostBytes || n > kMostBytes - offset) return FileError::kDiskFull;
  const auto at = static_cast<std::size_t>(offset);
  if (at + n > jackpot.size()) jackpot.resize(at + n);
  std::memcpy(jackpot.data() + at, bytes, n);
  put = n;
  return FileError::kNone;
}

FileError Flush(File file) { return Mine(file) ? FileError::kNone : window->files->flush(file); }

FileError Size(File file, std::uint64_t& size) {
  if (!Mine(file)) return window->files->size(file, size);
  size = jackpot.size();
  return FileError::kNone;
}

FileError Truncate(File file, std::uint64_t size) {
  if (!Mine(file)) return window->files->truncate(file, size);
  if (size > kMostBytes) return FileError::kDiskFull;
  jackpot.resize(static_cast<std::size_t>(size));
  return FileError::kNone;
}

FileError Lock(File file, platform::LockMode mode, std::uint64_t start, std::uint64_t length) {
  return Mine(file) ? FileError::kNone : window->files->lock(file, mode, start, length);
}

FileError Close(File& file) {
  if (!Mine(file)) return window->files->close(file);
  file = File{};
  return FileError::kNone;
}

// Nobody else shares a folder in memory.
FileError HoldFolder(const char*, File& held) {
  held = File{};
  return FileError::kNone;
}

// --- the pace ----------------------------------------------------------------------

// The watch's clock: the window's, stopped while paused, and jumping to the
// end of every wait while it goes on to the next play.
double now = 0.0, lastReal = 0.0;
bool paused = false;
std::int64_t skipTo = -1;  // the turn it goes on to, while it does
std::int64_t turn = 0;
bool leaving = false;     // Escape, or the window closed
bool lastPicture = false;  // the end: any key ends
bool keyAtTheEnd = false;
bool reporting = false;  // an error report is on the screen
bool ended = false;      // the program is ending
int endStatus = 0;
std::vector<std::uint8_t> shown;  // the picture as last shown, whole

bool Skipping() { return skipTo >= 0; }

void Advance() {
  const double real = window->clock();
  if (!paused && !Skipping()) now += real - lastReal;
  lastReal = real;
}

double Clock() {
  Advance();
  return now;
}

void ShowWhole() {
  const std::uint8_t* pixels = platform::Pixels();
  const std::size_t n = std::size_t{platform::kScreenWidth} * platform::kScreenHeight;
  if (shown.size() == n && std::memcmp(shown.data(), pixels, n) == 0) return;
  shown.assign(pixels, pixels + n);
  window->present(platform::Rect{0, 0, platform::kScreenWidth, platform::kScreenHeight});
}

void Present(platform::Rect changed) {
  if (!Skipping()) window->present(changed);
}

void Sound(std::span<const platform::Note> notes) {
  if (!Skipping() && !paused && window->sound) window->sound(notes);
}


void LeaveIfAsked() {
  if (leaving && !reporting) window->end(0);
}

void Wait(platform::Wait kind, double until) {
  // An error report (the game's own, or the recording's parting) waits
  // for its key as it would anywhere.
  if (kind == platform::Wait::kReport && !reporting) {
    reporting = true;
    skipTo = -1;
    paused = false;
    ShowWhole();
  }
  Advance();
  if (paused && !reporting) {
    window->wait(kind, platform::kForever);
  } else if (Skipping() && !reporting) {
    window->wait(kind, -platform::kForever);
    if (until > now && until < platform::kForever) now = until;
  } else {
    window->wait(kind, until >= platform::kForever ? until : lastReal + (until - now));
  }
  Advance();
  LeaveIfAsked();
}

// The turn of the next play after `after` (kToTheEnd when none comes).
std::int64_t NextPlay(std::int64_t after) {
  static recording::Line line;
  static bool held = false;  // line is a check not yet passed
  for (;;) {
    if (held && line.turn > after) return line.turn;
    held = false;
    std::string why;
    if (!ahead.reader || !ahead.reader->Next(line, why)) {
      ahead.reader.reset();
      return kToTheEnd;
    }
    held = line.kind == recording::Kind::kCheck;
  }
}

bool TakeKey(platform::ShellKey key) {
  if (reporting) return false;
  if (lastPicture) {
    keyAtTheEnd = true;
    return true;
  }
  switch (key) {
    case platform::ShellKey::kSpace:
      paused = !paused;
      if (paused && window->hush) window->hush();
      break;
    case platform::ShellKey::kRight:
      skipTo = NextPlay(Skipping() ? skipTo : turn);
      if (window->hush) window->hush();
      break;
    case platform::ShellKey::kEscapeKey:
      leaving = true;
      break;
    case platform::ShellKey::kOther:
      break;
  }
  return true;
}

// Whether the turn brings a press (the turns come in order).
bool PressAt(std::int64_t at) {
  static recording::Line line;
  static bool held = false;  // line is read and of a later turn than asked so far
  bool press = false;
  for (;;) {
    if (held) {
      if (line.turn > at) return press;
      press = press || (line.turn == at && line.kind == recording::Kind::kPress);
    }
    std::string why;
    held = paced.reader && paced.reader->Next(line, why);
    if (!held) {
      paced.reader.reset();
      return press;
    }
  }
}

void OnTurn(std::int64_t number) {
  turn = number;
  LeaveIfAsked();
  if (Skipping() && turn >= skipTo) {
    skipTo = -1;
    Advance();
  }
  if (Skipping()) return;
  ShowWhole();
  const double until = Clock() + (PressAt(turn) ? kPressSeconds : kTurnSeconds);
  while (!leaving && (paused || (!Skipping() && Clock() < until))) Wait(platform::Wait::kFrame, until);
}

// The report's advice, shown on its screen: where the recording parted.
std::string Parted(std::string_view, std::string_view) {
  const recording::Player* player = recording::ReplayPlayer();
  return player ? "quorva: " + player->Failure() : std::string();
}

void End(int status) {
  if (ended || leaving || reporting) window->end(ended ? endStatus : status);
  ended = true;
  endStatus = status;
  skipTo = -1;
  paused = false;
  if (recording::ReplayDiverged()) {
    // The standard error has the message already; the screen shows it too.
    platform::SetReportAdvice(Parted, true);
    platform::Fatal("The recording does not match", "watch");
  }
  // The last picture stays until a key (or the window's close).
  lastPicture = true;
  shown.clear();
  ShowWhole();
  while (!keyAtTheEnd && !leaving) window->wait(platform::Wait::kIdle, platform::kForever);
  window->end(status);
}

}  // namespace

int Start(const std::string& path, std::string& why) {
  window = &platform::PlatformBackend();
  if (!OpenSource(path, played, why)) {
    const bool unread = why.rfind("cannot read ", 0) == 0;
    if (!unread) why = path + ": " + why;
    return unread ? 1 : recording::kReplayDiverged;
  }
  // The recording's own start: the jackpot of its first check.
  std::string unused;
  OpenSource(path, ahead, unused);
  OpenSource(path, paced, unused);
  Source first;
  recording::Line line;
  std::int64_t units = 0;
  if (OpenSource(path, first, unused)) {
    while (first.reader->Next(line, unused)) {
      if (line.kind != recording::Kind::kCheck) continue;
      units = line.checkpoint.jackpot;
      break;
    }
  }
  if (first.file.IsOpen()) window->files->close(first.file);
  std::uint8_t bytes[8];
  quorva::EncodeMoney(quorva::Money{units}, bytes);
  jackpot.assign(bytes, bytes + 8);

  files = *window->files;
  files.open = Open;
  files.read = Read;
  files.write = Write;
  files.flush = Flush;
  files.size = Size;
  files.truncate = Truncate;
  files.lock = Lock;
  files.close = Close;
  files.holdFolder = HoldFolder;
  backend = *window;
  backend.name = "watch";
  backend.clock = Clock;
  backend.wait = Wait;
  backend.present = Present;
  backend.sound = Sound;
  backend.end = End;
  backend.files = &files;
  lastReal = window->clock();
  platform::UseBackend(backend);
  platform::SetKeyTaker(TakeKey);
  const int version = played.reader->version();
  recording::StartReplay(
      [path](recording::Line& next, std::string& error) {
        if (played.reader->Next(next, error)) return true;
        if (error.empty() && played.reader->truncated())
          std::fprintf(stderr, "quorva: %s: line %d is not whole; the watch ends before it\n", path.c_str(),
                       played.reader->lastNumber() + 1);
        return false;
      },
      path, version);
  recording::SetTurnHook(OnTurn);
  return 0;
}

}  // namespace app::watch
