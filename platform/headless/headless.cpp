// The headless backend: no window, no sound, a virtual clock.
#include "platform/headless/headless.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <utility>

#include "platform/core.h"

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

bool WritePng(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i].red = static_cast<png_byte>(kPalette[i] >> 16);
    palette[i].green = static_cast<png_byte>(kPalette[i] >> 8);
    palette[i].blue = static_cast<png_byte>(kPalette[i]);
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y)
    png_write_row(png, const_cast<png_bytep>(core::framebuffer + y * kScreenWidth));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

bool ReadPng(const std::string& path, std::vector<std::uint8_t>& colours) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  if (image.width != kScreenWidth || image.height != kScreenHeight) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  colours.assign(kScreenWidth * kScreenHeight, 0);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint32_t c = (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) |
                            rgb[3 * i + 2];
    const auto* hit = std::find(std::begin(kPalette), std::end(kPalette), c);
    if (hit == std::end(kPalette)) return false;
    colours[i] = static_cast<std::uint8_t>(hit - std::begin(kPalette));
  }
  return true;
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
