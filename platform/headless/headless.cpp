// The headless backend: no window, no sound, a virtual clock.
#include "platform/headless/headless.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <utility>

#include "platform/core.h"
#include "platform/png.h"

namespace platform {

namespace {

struct Event {
  double time;
  bool isKey;
  int code;  // key code
  int x, y;
  headless::Button button;
};

struct State {
  double now = 0.0;
  std::deque<Event> script;  // kept in time order
  std::deque<int> keys;
  int mouseX = 0, mouseY = 0;
  int leftPresses = 0;
  std::vector<headless::Note> notes;
  std::vector<headless::CursorEvent> cursor;
  int frames = 0;
  std::function<void(headless::Wait, std::string_view)> waitHook;
};

State state;

// Applies every scripted event that is due by now.
void ApplyDue() {
  while (!state.script.empty() && state.script.front().time <= state.now) {
    const Event e = state.script.front();
    state.script.pop_front();
    if (e.isKey) {
      state.keys.push_back(e.code);
    } else {
      state.mouseX = std::clamp(e.x, 0, kScreenWidth - 1);
      state.mouseY = std::clamp(e.y, 0, kScreenHeight - 1);
      if (e.button == headless::Button::kLeft) ++state.leftPresses;
    }
  }
}

void Insert(const Event& e) {
  auto at = std::upper_bound(state.script.begin(), state.script.end(), e.time,
                             [](double t, const Event& other) { return t < other.time; });
  state.script.insert(at, e);
}

}  // namespace

namespace headless {

void Reset(double timeOfDay) {
  state = State{};
  state.now = timeOfDay;
  std::fill(std::begin(core::framebuffer), std::end(core::framebuffer), std::uint8_t{0});
  core::screenOpen = false;
  ++core::generation;
  core::ResetCursor();
  core::ResetGenerator();
}

void SetTime(double secondsSinceMidnight) { state.now = secondsSinceMidnight; }
double Now() { return state.now; }

void ScriptPress(int x, int y, double time, Button button) {
  Insert(Event{time, false, 0, x, y, button});
}

void ScriptKey(int code, double time) { Insert(Event{time, true, code, 0, 0, Button::kLeft}); }

bool ScriptPending() { return !state.script.empty(); }

const std::vector<Note>& Notes() { return state.notes; }

std::string NoteLetters() {
  std::string letters;
  for (const Note& n : state.notes) letters += n.letter;
  return letters;
}

void ClearNotes() { state.notes.clear(); }
const std::vector<CursorEvent>& CursorLog() { return state.cursor; }
void ClearCursorLog() { state.cursor.clear(); }
int FramesShown() { return state.frames; }
void OnWait(std::function<void(Wait, std::string_view)> hook) { state.waitHook = std::move(hook); }

bool WritePng(const std::string& path) { return png::WriteFile(path, core::framebuffer); }

bool ReadPng(const std::string& path, std::vector<std::uint8_t>& colours) {
  return png::ReadFile(path, colours);
}

}  // namespace headless

void ShowFrame() {
  if (state.waitHook) state.waitHook(headless::Wait::kFrame, {});
  state.now += core::kFrameSeconds;
  ++state.frames;
  ApplyDue();
}

void PlayNotes(std::string_view notes) {
  if (state.waitHook) state.waitHook(headless::Wait::kNotes, notes);
  for (char letter : notes) {
    const int frequency = core::NoteFrequency(letter);
    if (frequency == 0) continue;
    state.notes.push_back({letter, frequency, state.now});
    state.now += core::kNoteSeconds;
  }
  ApplyDue();
}

void Pause(int seconds) {
  if (state.waitHook) state.waitHook(headless::Wait::kPause, {});
  ApplyDue();
  if (!state.keys.empty()) return;
  const double end = state.now + seconds * core::kPauseSecond;
  for (const Event& e : state.script) {
    if (e.time > end) break;
    if (e.isKey) {
      state.now = std::max(state.now, e.time);
      ApplyDue();
      return;
    }
  }
  state.now = end;
  ApplyDue();
}

double TimeOfDay() {
  double t = std::fmod(state.now, 86400.0);
  if (t < 0) t += 86400.0;
  return std::floor(t * 100.0 + 1e-6) / 100.0;
}

int ReadKey() {
  ApplyDue();
  if (state.keys.empty()) return kNoKey;
  const int key = state.keys.front();
  state.keys.pop_front();
  return key;
}

void ShowCursor() {
  const bool visible = core::CounterShow();
  state.cursor.push_back({true, visible, state.now});
}

void HideCursor() {
  const bool visible = core::CounterHide();
  state.cursor.push_back({false, visible, state.now});
}

void ReadMouse(int& x, int& y) {
  ApplyDue();
  if (state.leftPresses == 0 && state.keys.empty()) {
    // Idle: nothing to do until the next scripted event.
    if (!state.script.empty()) {
      state.now = std::max(state.now, state.script.front().time);
      ApplyDue();
    } else {
      state.keys.push_back(kEscape);
    }
  }
  x = state.mouseX;
  y = state.mouseY;
}

int TakeLeftPresses() {
  const int presses = state.leftPresses;
  state.leftPresses = 0;
  return presses;
}

void EndProgram(int status) {
  core::screenOpen = false;
  throw headless::Ended{status, {}, {}};
}

void Fatal(std::string_view error, std::string_view module) {
  core::ShowReport(error, module);
  // Wait for a key, as the report asks.
  ApplyDue();
  if (state.keys.empty() && !state.script.empty()) {
    for (const Event& e : state.script)
      if (e.isKey) {
        state.now = std::max(state.now, e.time);
        break;
      }
    ApplyDue();
  }
  if (!state.keys.empty()) state.keys.pop_front();
  core::screenOpen = false;
  throw headless::Ended{1, std::string(error), std::string(module)};
}

}  // namespace platform
