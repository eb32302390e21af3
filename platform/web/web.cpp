// The browser: the 640 x 480 picture on a canvas, square-wave notes through
// the page's audio, the page's clock, the keyboard and the mouse.
//
// The page (platform/web/index.html) holds everything that touches the
// browser: its handlers only queue input and wake a sleeping wait, and never
// call into the game. The game's blocking waits suspend the program with
// ASYNCIFY, so the browser runs while the game waits; an idle table sleeps
// with no timer at all until the next event. Files kept by the game (the
// jackpot after a save) are copied into the page's storage and put back
// into the in-memory file system at start.
#include <emscripten.h>
#include <errno.h>
#include <fcntl.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core.h"

// All JavaScript below goes through Module.page, the page's side of the
// machine.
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
// Resolves after `ms` milliseconds (never when negative) or at the next event.
EM_ASYNC_JS(void, JsSleep, (double ms, int resting), {
  await Module.page.sleep(ms, resting);
});
EM_JS(void, JsSound, (const int* frequencies, int count, double noteSeconds, double sounding), {
  Module.page.sound(Array.from(HEAP32.subarray(frequencies >> 2, (frequencies >> 2) + count)),
                    noteSeconds, sounding);
});
EM_JS(void, JsHush, (), { Module.page.hush(); });
EM_JS(void, JsCursor, (int visible), { Module.page.cursor(visible); });
// 0 when the page's storage holds the file now, 1 when it refuses, 2 when full.
EM_JS(int, JsKeep, (const char* name), { return Module.page.keep(UTF8ToString(name)); });
// 0 when the kept files are back in the file system, 1 when storage refuses.
EM_JS(int, JsRestore, (), { return Module.page.restore(FS); });
EM_JS(void, JsEnded, (int status), { Module.page.ended(status); });
// clang-format on

namespace platform {

namespace {

enum EventKind { kKey = 1, kMove = 2, kPress = 3, kClose = 4 };

// What the page queued since the last look, handed to core; true when any.
bool Deliver() {
  constexpr int kRoom = 64;
  int events[3 * kRoom];
  bool any = false;
  for (;;) {
    const int n = JsTakeEvents(events, kRoom);
    for (int i = 0; i < n; ++i) {
      const int* e = events + 3 * i;
      switch (e[0]) {
        case kKey: core::KeyDown(e[1]); break;
        case kMove: core::MoveMouse(e[1], e[2]); break;
        case kPress: core::MoveMouse(e[1], e[2]); core::PressLeft(); break;
        case kClose: core::Close(); break;
        default: break;
      }
    }
    any = any || n > 0;
    if (n < kRoom) return any;
  }
}

double Clock() { return emscripten_get_now() / 1000.0; }

void Start() {
  // The only file the game keeps is its jackpot: storage that the page
  // refuses is that file's failure, reported before the game begins.
  if (JsRestore() != 0) Fatal("Permission denied", "jackpot");
}

bool Open() { return JsOpen(kPalette) != 0; }

void Present(Rect r) { JsPresent(core::framebuffer, r.x, r.y, r.w, r.h); }

void WaitFor(Wait kind, double until) {
  if (Deliver()) return;
  const double left = until - Clock();
  if (left <= 0) return;
  const bool forever = std::isinf(until);
  JsSleep(forever ? -1.0 : left * 1000.0, kind == Wait::kIdle && forever);
  Deliver();
}

void Sound(std::span<const Note> notes) {
  std::vector<int> frequencies;
  for (const Note& n : notes) frequencies.push_back(n.frequency);
  JsSound(frequencies.data(), static_cast<int>(frequencies.size()), core::kNoteSeconds,
          core::kSoundingFraction);
}

void Kept(const char* file) {
  const int result = JsKeep(file);
  if (result == 0) return;
  // Reported as the desktop reports a file that cannot be written, in the
  // module named after the file.
  std::string module = file;
  module = module.substr(0, module.rfind('.'));
  Fatal(result == 2 ? "Disk full" : "Permission denied", module);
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
    .kept = Kept,
    .end = [](int status) { End(status); },
};

}  // namespace

const Backend& MachineBackend() { return kWeb; }

// The page has no command line and nothing to record or replay: it plays.
void Begin(int, char**) {
  UseBackend(kWeb);
  Start();
}

}  // namespace platform

// The browser's in-memory file system belongs to this one program, and its
// fcntl knows only the classic lock commands; the locks that belong to an
// open file (which the jackpot file takes) are the same there, since no other
// process can hold one. So they are passed on as classic locks.
extern "C" long __syscall_fcntl64(long fd, long cmd, ...);

extern "C" int fcntl(int fd, int cmd, ...) {
  void* arg = nullptr;
  if (cmd != F_GETFL && cmd != F_GETFD && cmd != F_GETOWN) {
    std::va_list ap;
    va_start(ap, cmd);
    arg = va_arg(ap, void*);
    va_end(ap);
  }
  switch (cmd) {
    case F_OFD_GETLK: cmd = F_GETLK; break;
    case F_OFD_SETLK: cmd = F_SETLK; break;
    case F_OFD_SETLKW: cmd = F_SETLKW; break;
    default: break;
  }
  const long result = __syscall_fcntl64(fd, cmd, arg);
  if (result < 0) {
    errno = static_cast<int>(-result);
    return -1;
  }
  return static_cast<int>(result);
}
