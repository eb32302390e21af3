// The browser: the 640 x 480 picture on a canvas, square-wave notes through
// the page's audio, the page's clock, the keyboard and the mouse.
//
// The page (platform/web/index.html) holds everything that touches the
// browser: its handlers only queue input and wake a sleeping wait, and never
// call into the game. The game's blocking waits suspend the program with
// ASYNCIFY, so the browser runs while the game waits; an idle table sleeps
// with no timer at all until the next event. The files of the save folder
// (the jackpot) are copied into the page's storage at every flush, which
// waits until the browser has them on disk, and put back into the in-memory
// file system at start.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/posix/files.h"
#include "platform/web/events.h"

// All JavaScript below goes through Module.page, the page's side of the
// backend.
// clang-format off
EM_JS(int, JsOpen, (const std::uint32_t* palette), {
  return Module.page.open(Array.from(HEAPU32.subarray(palette >> 2, (palette >> 2) + 16)));
});
EM_JS(void, JsPresent, (const std::uint8_t* pixels, int x, int y, int w, int h), {
  Module.page.present(HEAPU8.subarray(pixels, pixels + 640 * 480), x, y, w, h);
});
EM_JS(double, JsTimeOfDay, (), { return Module.page.timeOfDay(); });
// Copies up to `room` queued events of three numbers each into `out`.
EM_JS(int, JsTakeEvents, (int* out, int room), {
  const events = Module.page.takeEvents(room);
  for (let i = 0; i < events.length; ++i) HEAP32.set(events[i], (out >> 2) + 3 * i);
  return events.length;
});
// Returns after `ms` milliseconds (never when negative) or at the next event.
// The page resumes the program in the very call that wakes it, not a
// promise's step later (the build names it among ASYNCIFY's imports).
EM_JS(void, JsSleep, (double ms, int resting), {
  Asyncify.handleSleep(resume => Module.page.sleep(ms, resting, resume));
});
EM_JS(void, JsSound, (const int* frequencies, int count, double noteSeconds, double sounding, double volume), {
  Module.page.sound(Array.from(HEAP32.subarray(frequencies >> 2, (frequencies >> 2) + count)),
                    noteSeconds, sounding, volume);
});
// The game's title, and whether the pace is brisk and the sound on, for the
// bar's buttons.
EM_JS(void, JsSettings, (const char* title, int brisk, int sound), {
  Module.page.settings(UTF8ToString(title), !!brisk, !!sound);
});
EM_JS(void, JsHush, (), { Module.page.hush(); });
EM_JS(void, JsCursor, (int visible), { Module.page.cursor(visible); });
EM_JS(void, JsWarp, (int x, int y), { Module.page.warp(x, y); });
EM_JS(void, JsSay, (const char* text, int length, int kind), {
  Module.page.say(UTF8ToString(text, length), kind);
});
// 0 when the page's lasting storage holds the file now, 1 when it refuses, 2
// when full; -1 while the browser writes it, and JsSaved then waits for the
// outcome.
EM_JS(int, JsSave, (const char* name), { return Module.page.keep(UTF8ToString(name)); });
EM_ASYNC_JS(int, JsSaved, (), { return await Module.page.kept(); });
// 0 when the saved files are back in the file system, 1 when storage refuses,
// 2 when another tab or window of the page holds them, 3 when it holds a
// damaged one.
EM_JS(int, JsRestore, (), { return Module.page.restore(FS); });
EM_JS(void, JsEnded, (int status), { Module.page.ended(status); });
// clang-format on

namespace platform {

namespace {

// The stick as the page last told it, and when.
double stickX = 0, stickY = 0, stickSince = 0;

// The stick's motion since it was last told, then its new lean.
void Stick(double x, double y) {
  const double now = emscripten_get_now() / 1000.0;
  if (core::StickMoves(stickX, stickY))
    core::StickPointer(stickX, stickY, std::min(0.1, now - stickSince));
  stickX = x;
  stickY = y;
  stickSince = now;
}

// A key of the pointer's: under the error report a key like any other
// ("Hit any key").
void PointerEvent(int kind, int a, int b) {
  const bool report = !core::ReportError().empty();
  switch (kind) {
    case web::kStep:
    case web::kNudge:
      if (report) {
        core::KeyDown(256 + a);
      } else if (a >= 0 && a <= 3) {
        const auto arrow = static_cast<core::Arrow>(a);
        if (kind == web::kStep) core::StepPointer(arrow); else core::NudgePointer(arrow);
      }
      break;
    case web::kHere:
      if (report) core::KeyDown(a); else core::PressLeft();
      break;
    case web::kStick:
      Stick(a / 1000.0, b / 1000.0);
      break;
    default:
      break;
  }
}

// The shell's key an event is, when it is one of a key (see SetKeyTaker).
bool ShellKeyOf(const int* e, ShellKey& key) {
  switch (e[0]) {
    case web::kKey: key = e[1] == kEscape ? ShellKey::kEscapeKey : ShellKey::kOther; return true;
    case web::kHere: key = e[1] == ' ' ? ShellKey::kSpace : ShellKey::kOther; return true;
    case web::kStep: key = e[1] == static_cast<int>(core::Arrow::kRight) ? ShellKey::kRight : ShellKey::kOther; return true;
    default: return false;
  }
}

// What the page queued since the last look, handed to core; true when any.
bool TakeEvents() {
  constexpr int kRoom = 64;
  int events[3 * kRoom];
  bool any = false;
  for (;;) {
    const int n = JsTakeEvents(events, kRoom);
    for (int i = 0; i < n; ++i) {
      const int* e = events + 3 * i;
      ShellKey key;
      if (ShellKeyOf(e, key) && core::TakeShellKey(key)) continue;
      switch (e[0]) {
        case web::kKey: core::KeyDown(e[1]); break;
        case web::kMove: core::MoveMouse(e[1], e[2]); break;
        case web::kPress: core::MoveMouse(e[1], e[2]); core::PressLeft(); break;
        case web::kClose: core::Close(); break;
        case web::kRush: core::Rush(); break;
        case web::kSetting:
          core::PressSettingKey(e[1] == 0 ? SettingKey::kSound : SettingKey::kPace);
          break;
        default: PointerEvent(e[0], e[1], e[2]); break;
      }
    }
    any = any || n > 0;
    if (n < kRoom) return any;
  }
}

double Clock() { return emscripten_get_now() / 1000.0; }

// What the page's storage said at start; the save folder's files are
// refused when it refused (as a disk that refuses them) or when another tab
// holds them (as another game's).
FileError storage = FileError::kNone;

void Start() {
  switch (JsRestore()) {
    case 0: storage = FileError::kNone; break;
    case 2: storage = FileError::kLocked; break;
    // MendWebStorageHoldsOnlySaves: a stored jackpot that is no jackpot file
    // (not hex, odd, short) is a damaged disk's report, not a jackpot of 0.
    case 3: storage = FileError::kDeviceError; break;
    default: storage = FileError::kAccessDenied; break;
  }
}

// The in-memory file system's calls, with the save folder's files copied to
// the page's storage at every flush. Its fcntl knows only the classic lock
// commands; those are the same here as the locks of an open file, since no
// other program can hold one.
const Files& Posix() { return posix::kPosixClassicLockFiles; }
std::map<std::intptr_t, std::string> saveFiles;  // open save folder files, by handle
std::set<std::string> savePaths;                  // every save folder file opened

FileError OpenFile(Folder folder, const char* path, FileAccess access, File& file) {
  if (folder == Folder::kSave && storage != FileError::kNone) return storage;
  const FileError error = Posix().open(folder, path, access, file);
  if (error == FileError::kNone && folder == Folder::kSave) {
    saveFiles[file.handle] = path;
    savePaths.insert(path);
  }
  return error;
}

FileError Flush(File file) {
  const FileError error = Posix().flush(file);
  const auto saved = saveFiles.find(file.handle);
  if (error != FileError::kNone || saved == saveFiles.end()) return error;
  // MendWebStorageIsADisk: storage that is full or refuses is a disk's
  // report; the play it could not keep is not counted as kept.
  // MendWebSaveOnDisk: the flush waits until the browser has the file on
  // disk (IndexedDB's strict durability, its transaction complete).
  int kept = JsSave(saved->second.c_str());
  if (kept < 0) kept = JsSaved();
  switch (kept) {
    case 0: return FileError::kNone;
    case 2: return FileError::kDiskFull;
    default: return FileError::kAccessDenied;
  }
}

FileError Close(File& file) {
  const std::intptr_t handle = file.handle;
  auto saved = saveFiles.extract(handle);
  const FileError error = Posix().close(file);
  // A close that fails keeps the file open, maybe under a new handle.
  if (file.IsOpen() && saved) saveFiles[file.handle] = saved.mapped();
  return error;
}

// A file of the save folder renamed is kept under its new name (the page
// reads back only the names it knows, so the old name's bytes stay unread).
FileError Rename(const char* from, const char* to) {
  FileError error = Posix().rename(from, to);
  if (error != FileError::kNone || savePaths.erase(from) == 0) return error;
  savePaths.insert(to);
  int kept = JsSave(to);
  if (kept < 0) kept = JsSaved();
  switch (kept) {
    case 0: return FileError::kNone;
    case 2: return FileError::kDiskFull;
    default: return FileError::kAccessDenied;
  }
}

const Files kWebFiles = [] {
  Files files = posix::kPosixClassicLockFiles;
  files.open = OpenFile;
  files.flush = Flush;
  files.close = Close;
  files.rename = Rename;
  return files;
}();

bool Open() { return JsOpen(kPalette) != 0; }

void Present(Rect r) { JsPresent(core::framebuffer, r.x, r.y, r.w, r.h); }

void WaitFor(Wait kind, double until) {
  if (TakeEvents()) return;
  const double left = until - Clock();
  if (left <= 0) return;
  const bool forever = std::isinf(until);
  JsSleep(forever ? -1.0 : left * 1000.0, kind == Wait::kIdle && forever);
  TakeEvents();
}

void Sound(std::span<const Note> notes) {
  std::vector<int> frequencies;
  for (const Note& n : notes) frequencies.push_back(n.frequency);
  JsSound(frequencies.data(), static_cast<int>(frequencies.size()), core::NoteSeconds(),
          core::kSoundingFraction, core::Volume() / 100.0);
}

void Title(const char* title) {
  JsSettings(title, core::Tempo() > 1 ? 1 : 0, core::SoundOn() ? 1 : 0);
}

// The program stays suspended for good: the page offers a new game, which
// starts afresh.
void End(int status) {
  JsHush();
  JsEnded(status);
  for (;;) JsSleep(-1.0, 0);
}

const Backend kWeb = {
    .name = "web",
    .start = Start,
    .open = Open,
    .present = Present,
    .clock = Clock,
    .timeOfDay = [] { return JsTimeOfDay(); },
    .wait = WaitFor,
    .wake = nullptr,
    .sound = Sound,
    .hush = [] { JsHush(); },
    .cursor = [](bool, bool visible) { JsCursor(visible ? 1 : 0); },
    .end = [](int status) { End(status); },
    .files = &kWebFiles,
    .warp = [](int x, int y) { JsWarp(x, y); },
    .title = Title,
    .say = [](std::string_view text, Telling kind) {
      JsSay(text.data(), static_cast<int>(text.size()), static_cast<int>(kind));
    },
};

}  // namespace

const Backend& PlatformBackend() { return kWeb; }

}  // namespace platform
