// The headless backend: no window, no sound, a virtual clock that moves only
// when the game waits, and scripted input.
#include "platform/headless/headless.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <utility>

#include "platform/core.h"
#include "platform/desktop_files.h"

namespace platform {

namespace {

struct Event {
  double time;
  bool isKey;
  int code;  // key code
  int x, y;
  headless::Button button;
  bool isClose = false;  // the window closed
  enum Pointer { kNone, kArrow, kNudge, kEnter, kStick } pointer = kNone;
  double stickX = 0, stickY = 0;
};

struct State {
  double now = 0.0;
  std::deque<Event> script;  // kept in time order
  std::vector<headless::SoundedNote> notes;
  std::vector<headless::CursorEvent> cursor;
  std::vector<headless::Told> told;
  bool keepLogs = true;
  std::function<void(const headless::SoundedNote&)> noteSink;
  int frames = 0;
  double stickX = 0, stickY = 0;  // the pad's stick as it leans now
};

// Made at its first use, not before the program starts: the window's game,
// which never uses it, is not ended short of memory before it can say so
// (MendLowMemoryIsOutOfMemory).
State& TheState() {
  static State state;
  return state;
}

static_assert(static_cast<int>(headless::Arrow::kDown) == static_cast<int>(core::Arrow::kDown) &&
              static_cast<int>(headless::Arrow::kUp) == static_cast<int>(core::Arrow::kUp) &&
              static_cast<int>(headless::Arrow::kRight) == static_cast<int>(core::Arrow::kRight));

// Hands every scripted event that is due by now to core.
void ApplyDue() {
  while (!TheState().script.empty() && TheState().script.front().time <= TheState().now) {
    const Event e = TheState().script.front();
    TheState().script.pop_front();
    if (e.pointer != Event::kNone) {
      const auto arrow = static_cast<core::Arrow>(e.code);
      if (e.pointer == Event::kArrow) core::StepPointer(arrow);
      if (e.pointer == Event::kNudge) core::NudgePointer(arrow);
      if (e.pointer == Event::kEnter) core::PressLeft();
      if (e.pointer == Event::kStick) {
        TheState().stickX = e.stickX;
        TheState().stickY = e.stickY;
      }
    } else if (e.isClose) {
      core::Close();
    } else if (e.isKey) {
      core::KeyDown(e.code);
    } else {
      core::MoveMouse(e.x, e.y);
      if (e.button == headless::Button::kLeft) core::PressLeft();
    }
  }
}

void Insert(const Event& e) {
  auto at = std::upper_bound(TheState().script.begin(), TheState().script.end(), e.time,
                             [](double t, const Event& other) { return t < other.time; });
  TheState().script.insert(at, e);
}

bool Open() { return true; }

double Clock() { return TheState().now; }

double LocalTime() {
  double t = std::fmod(TheState().now, 86400.0);
  if (t < 0) t += 86400.0;
  return std::floor(t * 100.0 + 1e-6) / 100.0;
}

// The clock on to `to`; a leaning stick drives the pointer meanwhile.
void AdvanceTo(double to) {
  if (to <= TheState().now) return;
  if (core::StickMoves(TheState().stickX, TheState().stickY))
    core::StickPointer(TheState().stickX, TheState().stickY, to - TheState().now);
  TheState().now = to;
}

// Frames and notes take their whole time; a pause ends at the first key
// scripted within it; with no timeout the clock jumps to the next scripted
// event, and when there is none Escape is typed, so a scripted run ends.
void WaitFor(Wait kind, double until) {
  ApplyDue();
  if (until <= TheState().now) return;
  if (kind == Wait::kFrame) ++TheState().frames;
  if (std::isinf(until)) {
    const bool leaning = core::StickMoves(TheState().stickX, TheState().stickY);
    if (TheState().script.empty() && !leaning) {
      core::KeyDown(kEscape);
      return;
    }
    // A leaning stick moves the pointer a frame at a time.
    double next = leaning ? TheState().now + core::kFrameSeconds : kForever;
    if (!TheState().script.empty()) next = std::min(next, TheState().script.front().time);
    AdvanceTo(next);
  } else {
    double stop = until;
    if (kind == Wait::kPause)
      for (const Event& e : TheState().script) {
        if (e.time > until) break;
        if (e.isKey) {
          stop = std::max(TheState().now, e.time);
          break;
        }
      }
    AdvanceTo(stop);
  }
  ApplyDue();
}

void Sound(std::span<const Note> notes) {
  double start = TheState().now;
  for (const Note& n : notes) {
    const headless::SoundedNote sounded{n.letter, n.frequency, start};
    if (TheState().noteSink) TheState().noteSink(sounded);
    if (TheState().keepLogs) TheState().notes.push_back(sounded);
    start += core::NoteSeconds();
  }
}

void Cursor(bool shown, bool visible) {
  if (TheState().keepLogs) TheState().cursor.push_back({shown, visible, TheState().now});
}

void Say(std::string_view text, Telling kind) {
  if (TheState().keepLogs) TheState().told.push_back({std::string(text), kind});
}

void End(int status) { throw headless::Ended{status, core::ReportError(), core::ReportModule()}; }

const Backend kHeadless = {
    .name = "headless",
    .start = nullptr,
    .open = Open,
    .present = nullptr,
    .clock = Clock,
    .timeOfDay = LocalTime,
    .wait = WaitFor,
    .wake = nullptr,
    .sound = Sound,
    .hush = nullptr,
    .cursor = Cursor,
    .end = End,
    .files = kDesktopFiles,
    .warp = nullptr,  // no pointer to show
    .title = nullptr,
    .say = Say,
};

}  // namespace

namespace headless {

const platform::Backend& TheBackend() { return kHeadless; }

void Reset(double timeOfDay) {
  TheState() = State{};
  TheState().now = timeOfDay;
  core::ResetAll();
  UseBackend(kHeadless);
}

void SetTime(double secondsSinceMidnight) { TheState().now = secondsSinceMidnight; }
double Now() { return TheState().now; }

void ScriptPress(int x, int y, double time, Button button) {
  Insert(Event{time, false, 0, x, y, button});
}

void ScriptKey(int code, double time) { Insert(Event{time, true, code, 0, 0, Button::kLeft}); }

void ScriptClose(double time) { Insert(Event{time, false, 0, 0, 0, Button::kLeft, true}); }

void ScriptArrow(Arrow arrow, double time, bool shift) {
  Event e{time, false, static_cast<int>(arrow), 0, 0, Button::kLeft};
  e.pointer = shift ? Event::kNudge : Event::kArrow;
  Insert(e);
}

void ScriptEnter(double time) {
  Event e{time, false, 0, 0, 0, Button::kLeft};
  e.pointer = Event::kEnter;
  Insert(e);
}

void ScriptStick(double x, double y, double time) {
  Event e{time, false, 0, 0, 0, Button::kLeft};
  e.pointer = Event::kStick;
  e.stickX = x;
  e.stickY = y;
  Insert(e);
}

void PointerAt(int& x, int& y) { core::MouseAt(x, y); }

bool ScriptPending() { return !TheState().script.empty(); }

void KeepLogs(bool keep) { TheState().keepLogs = keep; }
void OnNote(std::function<void(const SoundedNote&)> sink) { TheState().noteSink = std::move(sink); }

const std::vector<SoundedNote>& Notes() { return TheState().notes; }

std::string NoteLetters() {
  std::string letters;
  for (const SoundedNote& n : TheState().notes) letters += n.letter;
  return letters;
}

void ClearNotes() { TheState().notes.clear(); }
const std::vector<CursorEvent>& CursorLog() { return TheState().cursor; }
void ClearCursorLog() { TheState().cursor.clear(); }
int FramesShown() { return TheState().frames; }
const std::vector<Told>& ToldLog() { return TheState().told; }
void ClearToldLog() { TheState().told.clear(); }
void OnWait(std::function<void(Wait, std::string_view)> hook) { core::OnWait(std::move(hook)); }


}  // namespace headless

}  // namespace platform
