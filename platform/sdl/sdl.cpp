// The real window: the 640 x 480 picture scaled by whole numbers into a
// resizable window, square-wave notes, the wall clock, the keyboard and the
// mouse.
//
// Every call that waits pumps the window's events in short slices, so the
// window stays responsive (move, resize, fullscreen, close) while a note
// sounds or a pause runs, and whatever the game drew is shown within a frame.
// Closing the window types Escape and lets every remaining wait return at
// once: the game finishes its action silently and saves its jackpot.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/core.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kIdleWaitMs = 16;     // the idle poll sleeps at most about a frame
constexpr int kWaitSliceMs = 10;    // the other wait loops, which also end at an event
constexpr int kSampleRate = 48000;
constexpr int kNoteSamples = static_cast<int>(kSampleRate * core::kNoteSeconds);
constexpr int kSoundingSamples = static_cast<int>(kNoteSamples * core::kSoundingFraction);
constexpr std::int16_t kAmplitude = 2600;  // a square wave is loud: keep it moderate
constexpr std::size_t kKeyBufferSize = 32;
// Room left on the usable desktop when choosing the starting scale: the
// title bar needs some height; the width may be used up to the edge.
constexpr int kMarginWidth = 0;
constexpr int kMarginHeight = 32;

struct WindowState {
  bool tried = false;  // the window is only ever tried once
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_AudioDeviceID audio = 0;
  std::uint64_t shownGeneration = 0;
  bool textureStale = true;
  bool needPresent = true;
  bool closing = false;  // closed by the player: no more waiting, no sound
  Clock::time_point nextFrame{};
  Clock::time_point lastPump{};
  int windowedWidth = 0, windowedHeight = 0;  // the size before fullscreen
  std::deque<int> keys;
  int leftPresses = 0;
};

WindowState win;

const Clock::duration kFrame =
    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(core::kFrameSeconds));

void ApplyCursor() {
  if (win.window) SDL_ShowCursor(core::CursorVisible() ? SDL_ENABLE : SDL_DISABLE);
}

// The largest whole scale that leaves the usable desktop some room.
int StartingScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  const int byWidth = (usable.w - kMarginWidth) / kScreenWidth;
  const int byHeight = (usable.h - kMarginHeight) / kScreenHeight;
  return std::max(1, std::min(byWidth, byHeight));
}

void CloseAll() {
  if (win.audio) {
    SDL_ClearQueuedAudio(win.audio);
    SDL_CloseAudioDevice(win.audio);
    win.audio = 0;
  }
  if (win.texture) SDL_DestroyTexture(win.texture);
  if (win.renderer) SDL_DestroyRenderer(win.renderer);
  if (win.window) SDL_DestroyWindow(win.window);
  win.texture = nullptr;
  win.renderer = nullptr;
  win.window = nullptr;
  SDL_Quit();
}

bool CreateTexture() {
  win.texture = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kScreenWidth, kScreenHeight);
  win.textureStale = true;
  win.needPresent = true;
  return win.texture != nullptr;
}

void OpenAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // the notes keep their time in silence
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 2048;
  win.audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (win.audio) SDL_PauseAudioDevice(win.audio, 0);
}

// Opens the window on first need; false when there is no display at all.
bool EnsureWindow() {
  if (win.window) return true;
  if (win.tried) return false;
  win.tried = true;
  // A 640 x 480 picture of 16 colours needs no graphics card: the software
  // renderer scales it exactly, draws the same everywhere, and leaves no
  // driver threads or libraries behind.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // an idle table may rest the screen
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "Cannot open the game's window: %s\n", SDL_GetError());
    return false;
  }
  // Without a display SDL falls back to drivers that show nothing; a game
  // nobody can see or touch must not sit waiting for its player.
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (driver == "offscreen" || driver == "dummy") {
    std::fprintf(stderr, "Cannot open the game's window: no display\n");
    SDL_Quit();
    return false;
  }
  const int scale = StartingScale();
  win.window = SDL_CreateWindow("Quorva", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kScreenWidth * scale, kScreenHeight * scale,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (win.window) win.renderer = SDL_CreateRenderer(win.window, -1, SDL_RENDERER_SOFTWARE);
  if (win.renderer && (SDL_RenderSetLogicalSize(win.renderer, kScreenWidth, kScreenHeight) != 0 ||
                     SDL_RenderSetIntegerScale(win.renderer, SDL_TRUE) != 0 || !CreateTexture())) {
    SDL_DestroyRenderer(win.renderer);
    win.renderer = nullptr;
  }
  if (!win.renderer) {
    std::fprintf(stderr, "Cannot open the game's window: %s\n", SDL_GetError());
    CloseAll();
    return false;
  }
  SDL_SetWindowMinimumSize(win.window, kScreenWidth, kScreenHeight);
  SDL_StopTextInput();  // keys are read as keys, not as composed text
  ApplyCursor();
  OpenAudio();
  win.nextFrame = Clock::now();
  return true;
}

// For the calls that cannot go on without a window.
void RequireWindow() {
  if (!EnsureWindow()) std::exit(1);
}

void Present() {
  if (!win.renderer) return;
  if (core::generation != win.shownGeneration || win.textureStale) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(win.texture, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < kScreenHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* src = core::framebuffer + y * kScreenWidth;
        for (int x = 0; x < kScreenWidth; ++x) row[x] = 0xFF000000u | kPalette[src[x] & 15];
      }
      SDL_UnlockTexture(win.texture);
      win.shownGeneration = core::generation;
      win.textureStale = false;
      win.needPresent = true;
    }
  }
  if (!win.needPresent) return;
  SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
  SDL_RenderClear(win.renderer);
  SDL_RenderCopy(win.renderer, win.texture, nullptr, nullptr);
  SDL_RenderPresent(win.renderer);
  win.needPresent = false;
}

// The window is going away: Escape is typed, the window disappears, and the
// game finishes what it is doing without sound or waiting.
void BeginClosing() {
  if (win.closing) return;
  win.closing = true;
  win.keys.push_back(kEscape);
  if (win.audio) SDL_ClearQueuedAudio(win.audio);
  if (win.window) SDL_HideWindow(win.window);
}

bool IsModifier(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI: case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE: case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR: case SDL_SCANCODE_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// Escape is 27, printable keys their ASCII code, every other key 256 and up.
int KeyCode(const SDL_Keysym& key) {
  if (key.sym == SDLK_ESCAPE) return kEscape;
  if (key.sym >= 32 && key.sym <= 126) {
    int code = key.sym;
    const bool shifted = (key.mod & KMOD_SHIFT) != 0;
    const bool caps = (key.mod & KMOD_CAPS) != 0;
    if (code >= 'a' && code <= 'z' && shifted != caps) code -= 'a' - 'A';
    return code;
  }
  return 256 + static_cast<int>(key.scancode);
}

// Alt+Enter: the whole screen and back, the Enter kept from the game.
void ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(win.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                    SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (!full) {
    SDL_GetWindowSize(win.window, &win.windowedWidth, &win.windowedHeight);
    SDL_SetWindowFullscreen(win.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(win.window, 0);
    // Back to the size it had. A window manager does this itself; without
    // one, SDL would go on believing the window as large as the screen.
    if (win.windowedWidth > 0)
      SDL_SetWindowSize(win.window, win.windowedWidth, win.windowedHeight);
  }
  win.needPresent = true;
}

void HandleKey(const SDL_KeyboardEvent& e) {
  if (e.repeat || IsModifier(e.keysym.scancode)) return;
  const bool enter = e.keysym.sym == SDLK_RETURN || e.keysym.sym == SDLK_KP_ENTER;
  if (enter && (e.keysym.mod & KMOD_ALT)) {
    ToggleFullscreen();
    return;
  }
  if (win.keys.size() < kKeyBufferSize) win.keys.push_back(KeyCode(e.keysym));
}

void Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      BeginClosing();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) BeginClosing();
      else win.needPresent = true;  // exposed, moved, resized, shown: draw it again
      break;
    case SDL_KEYDOWN:
      HandleKey(e.key);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) ++win.leftPresses;
      break;
    case SDL_RENDER_TARGETS_RESET:
      win.textureStale = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      if (win.texture) SDL_DestroyTexture(win.texture);
      win.texture = nullptr;
      if (!CreateTexture()) BeginClosing();
      break;
    default:
      break;
  }
}

// Handles the events already taken from the system.
void HandleQueued() {
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(e);
}

// Takes the window's events. Asking the display server costs a few system
// calls, so a call right after the previous one only looks at the queue.
void DrainEvents() {
  const auto now = Clock::now();
  if (now - win.lastPump >= std::chrono::milliseconds(1)) {
    SDL_PumpEvents();
    win.lastPump = now;
  }
  HandleQueued();
}

// Waits for the next event, at most `ms` milliseconds (returning at once
// when one is already there), then handles every event that came.
void WaitForEvents(int ms) {
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, ms)) Handle(e);
  win.lastPump = Clock::now();
  HandleQueued();
}

// Shows the picture and keeps the window alive until `deadline`; returns
// early when the window is closed or, with `untilKey`, when a key is in the
// buffer.
void WaitUntil(Clock::time_point deadline, bool untilKey) {
  for (;;) {
    DrainEvents();
    Present();
    if (win.closing || (untilKey && !win.keys.empty())) return;
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    WaitForEvents(static_cast<int>(std::min<long long>(ms, kWaitSliceMs)));
  }
}

Clock::time_point After(double seconds) {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

void ShowFrame() {
  RequireWindow();
  DrainEvents();
  Present();
  if (win.closing) return;
  const auto now = Clock::now();
  if (win.nextFrame + kFrame < now) win.nextFrame = now;  // fell behind: start the beat again
  win.nextFrame += kFrame;
  WaitUntil(win.nextFrame, false);
}

void PlayNotes(std::string_view notes) {
  RequireWindow();
  DrainEvents();
  Present();
  if (win.closing) return;
  std::vector<std::int16_t> samples;
  int count = 0;
  for (char letter : notes) {
    const int frequency = core::NoteFrequency(letter);
    if (frequency == 0) continue;
    ++count;
    if (!win.audio) continue;
    const std::size_t start = samples.size();
    samples.resize(start + kNoteSamples, 0);
    for (int i = 0; i < kSoundingSamples; ++i) {
      // Two half periods per cycle: the wave is high in the even ones.
      const long long half = 2LL * i * frequency / kSampleRate;
      samples[start + static_cast<std::size_t>(i)] = (half % 2 == 0) ? kAmplitude : -kAmplitude;
    }
  }
  if (count == 0) return;
  if (win.audio && !samples.empty())
    SDL_QueueAudio(win.audio, samples.data(),
                   static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
  // The notes keep their time by the clock, with or without a sound device.
  WaitUntil(After(count * core::kNoteSeconds), false);
  if (win.closing && win.audio) SDL_ClearQueuedAudio(win.audio);
}

void Pause(int seconds) {
  RequireWindow();
  DrainEvents();
  Present();
  if (win.closing || !win.keys.empty()) return;
  WaitUntil(After(seconds * core::kPauseSecond), true);
}

double TimeOfDay() {
  timespec now{};
  std::timespec_get(&now, TIME_UTC);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  const long hundredths = now.tv_nsec / 10'000'000;
  const long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
  return static_cast<double>(seconds * 100 + hundredths) / 100.0;
}

int ReadKey() {
  if (win.window) DrainEvents();
  if (win.keys.empty()) return kNoKey;
  const int key = win.keys.front();
  win.keys.pop_front();
  return key;
}

void ShowCursor() {
  core::CounterShow();
  ApplyCursor();
}

void HideCursor() {
  core::CounterHide();
  ApplyCursor();
}

void ReadMouse(int& x, int& y) {
  RequireWindow();
  HandleQueued();
  Present();
  if (win.closing || win.leftPresses != 0 || !win.keys.empty()) {
    DrainEvents();
  } else {
    // Idle: sleep until something happens (an event ends the sleep at once),
    // but only for a moment, so the loop neither burns the processor nor
    // lets a press wait.
    WaitForEvents(kIdleWaitMs);
    Present();
  }
  int wx = 0, wy = 0;
  SDL_GetMouseState(&wx, &wy);
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(win.renderer, wx, wy, &lx, &ly);
  x = std::clamp(static_cast<int>(std::floor(lx)), 0, kScreenWidth - 1);
  y = std::clamp(static_cast<int>(std::floor(ly)), 0, kScreenHeight - 1);
}

int TakeLeftPresses() {
  const int presses = win.leftPresses;
  win.leftPresses = 0;
  return presses;
}

void EndProgram(int status) {
  if (win.window || win.tried) CloseAll();
  core::screenOpen = false;
  std::exit(status);
}

void Fatal(std::string_view error, std::string_view module) {
  core::ShowReport(error, module);
  if (EnsureWindow()) {
    DrainEvents();
    if (!win.closing && win.keys.empty()) {
      // The report stays until a key goes down or the window is closed.
      SDL_ShowWindow(win.window);
      win.needPresent = true;
      while (!win.closing && win.keys.empty()) {
        Present();
        WaitForEvents(kIdleWaitMs);
      }
    }
  }
  EndProgram(1);
}

}  // namespace platform

// In the sanitizer build: the message bus library that the window system
// starts for input methods keeps one buffer it never frees; that is not the
// game's to answer for.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
