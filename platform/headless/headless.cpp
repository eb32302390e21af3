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
  bool keepLogs = true;
  std::function<void(const headless::SoundedNote&)> noteSink;
  int frames = 0;
  double stickX = 0, stickY = 0;  // the pad's stick as it leans now
};

State state;

static_assert(static_cast<int>(headless::Arrow::kDown) == static_cast<int>(core::Arrow::kDown) &&
              static_cast<int>(headless::Arrow::kUp) == static_cast<int>(core::Arrow::kUp) &&
              static_cast<int>(headless::Arrow::kRight) == static_cast<int>(core::Arrow::kRight));

// Hands every scripted event that is due by now to core.
void ApplyDue() {
  while (!state.script.empty() && state.script.front().time <= state.now) {
    const Event e = state.script.front();
    state.script.pop_front();
    if (e.pointer != Event::kNone) {
      const auto arrow = static_cast<core::Arrow>(e.code);
      if (e.pointer == Event::kArrow) core::StepPointer(arrow);
      if (e.pointer == Event::kNudge) core::NudgePointer(arrow);
      if (e.pointer == Event::kEnter) core::PressLeft();
      if (e.pointer == Event::kStick) {
        state.stickX = e.stickX;
        state.stickY = e.stickY;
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
  auto at = std::upper_bound(state.script.begin(), state.script.end(), e.time,
                             [](double t, const Event& other) { return t < other.time; });
  state.script.insert(at, e);
}

bool Open() { return true; }

double Clock() { return state.now; }

double LocalTime() {
  double t = std::fmod(state.now, 86400.0);
  if (t < 0) t += 86400.0;
  return std::floor(t * 100.0 + 1e-6) / 100.0;
}

// The clock on to `to`; a leaning stick drives the pointer meanwhile.
void AdvanceTo(double to) {
  if (to <= state.now) return;
  if (core::StickMoves(state.stickX, state.stickY))
    core::StickPointer(state.stickX, state.stickY, to - state.now);
  state.now = to;
}

// Frames and notes take their whole time; a pause ends at the first key
// scripted within it; with no timeout the clock jumps to the next scripted
// event, and when there is none Escape is typed, so a scripted run ends.
void WaitFor(Wait kind, double until) {
  ApplyDue();
  if (until <= state.now) return;
  if (kind == Wait::kFrame) ++state.frames;
  if (std::isinf(until)) {
    const bool leaning = core::StickMoves(state.stickX, state.stickY);
    if (state.script.empty() && !leaning) {
      core::KeyDown(kEscape);
      return;
    }
    // A leaning stick moves the pointer a frame at a time.
    double next = leaning ? state.now + core::kFrameSeconds : kForever;
    if (!state.script.empty()) next = std::min(next, state.script.front().time);
    AdvanceTo(next);
  } else {
    double stop = until;
    if (kind == Wait::kPause)
      for (const Event& e : state.script) {
        if (e.time > until) break;
        if (e.isKey) {
          stop = std::max(state.now, e.time);
          break;
        }
      }
    AdvanceTo(stop);
  }
  ApplyDue();
}

void Sound(std::span<const Note> notes) {
  double start = state.now;
  for (const Note& n : notes) {
    const headless::SoundedNote sounded{n.letter, n.frequency, start};
    if (state.noteSink) state.noteSink(sounded);
    if (state.keepLogs) state.notes.push_back(sounded);
    start += core::kNoteSeconds;
  }
}

void Cursor(bool shown, bool visible) {
  if (state.keepLogs) state.cursor.push_back({shown, visible, state.now});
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
};

}  // namespace

namespace headless {

const platform::Backend& TheBackend() { return kHeadless; }

void Reset(double timeOfDay) {
  state = State{};
  state.now = timeOfDay;
  core::ResetAll();
  UseBackend(kHeadless);
}

void SetTime(double secondsSinceMidnight) { state.now = secondsSinceMidnight; }
double Now() { return state.now; }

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

bool ScriptPending() { return !state.script.empty(); }

void KeepLogs(bool keep) { state.keepLogs = keep; }
void OnNote(std::function<void(const SoundedNote&)> sink) { state.noteSink = std::move(sink); }

const std::vector<SoundedNote>& Notes() { return state.notes; }

std::string NoteLetters() {
  std::string letters;
  for (const SoundedNote& n : state.notes) letters += n.letter;
  return letters;
}

void ClearNotes() { state.notes.clear(); }
const std::vector<CursorEvent>& CursorLog() { return state.cursor; }
void ClearCursorLog() { state.cursor.clear(); }
int FramesShown() { return state.frames; }
void OnWait(std::function<void(Wait, std::string_view)> hook) { core::OnWait(std::move(hook)); }


}  // namespace headless

}  // namespace platform
