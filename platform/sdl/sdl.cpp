// The real window: the 640 x 480 picture scaled by whole numbers into a
// resizable window, square-wave notes, the wall clock, the keyboard and the
// mouse.
//
// Only what changed is converted and scaled, straight into the window's
// surface; the whole window after an expose, a resize or a fullscreen
// switch. At rest the game sleeps in SDL_WaitEvent with no timeout, and the
// sound device is closed after a moment of silence, so no thread of the game
// wakes while nothing happens.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <clocale>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core.h"
#include "platform/desktop_files.h"
#include "platform/sdl/pads.h"
#include "platform/sdl/sdl.h"
#include "platform/sdl/speech.h"
#include "platform/sdl/system.h"
#include "platform/sdl/window_icon.h"

#if defined(__unix__)
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

constexpr int kSampleRate = 48000;
constexpr const char* kWindowClass = "quorva";
constexpr double kSilenceBeforeClose = 1.0;  // seconds of silence that close the device
constexpr std::size_t kDisplayRoom = 4 << 20;  // bytes the display's libraries take to start, and more
// The frame assumed round a window whose frame the system cannot tell before
// the window is shown (X11 learns it from the window manager only then): a
// title bar's height.
constexpr int kAssumedFrameWidth = 0;
constexpr int kAssumedFrameHeight = 32;
// How long a shown window waits for the window manager to tell its frame.
constexpr double kFrameWait = 0.5;

struct WindowState {
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // the window's, until its size changes
  SDL_Surface* shadow = nullptr;   // 32 bits a pixel, when the window's are not
  std::uint32_t colours[16] = {};  // the palette in the painted surface's format
  core::Fit fit;
  bool repaint = true;  // the whole window must be painted again
  SDL_AudioDeviceID audio = 0;
  bool audioFailed = false;
  double audioIdleAt = 0.0;  // when the device may close
  std::atomic<std::uint32_t> wakeEvent{0};  // read by the signal watcher
  double lastPump = -1.0;
  int windowedWidth = 0, windowedHeight = 0;  // the size before fullscreen
  bool padsAsked = false;  // the pads are opened at the first wait
  std::string title = "Quorva";
  // The ring round the place where the keys or a pad put the pointer, in
  // game pixels, and that pixel; until the mouse moves elsewhere.
  bool ringOn = false;
  Rect ring;
  int ringX = 0, ringY = 0;
};

WindowState win;

double Clock() { return MonotonicSeconds(); }

void ApplyCursor() {
  if (win.window) SDL_ShowCursor(core::CursorVisible() ? SDL_ENABLE : SDL_DISABLE);
}

// MendWindowFitsTheScreen: the scale whose window, frame included, fits the
// usable desktop, so the client area is exactly the picture at that scale; a
// window chosen without its frame was made smaller by the system than asked,
// and its picture fell to scale 1 in a sea of black.
int FittingScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(win.window), &usable) != 0 &&
      SDL_GetDisplayUsableBounds(0, &usable) != 0)
    return 1;
  int top = 0, left = 0, bottom = 0, right = 0;
  int frameW = kAssumedFrameWidth, frameH = kAssumedFrameHeight;
  if (SDL_GetWindowBordersSize(win.window, &top, &left, &bottom, &right) == 0 && top + left + bottom + right > 0) {
    frameW = left + right;
    frameH = top + bottom;
  }
  return core::StartScale(usable.w, usable.h, frameW, frameH);
}

// Whether the window's frame may still be told: on X11, by the window
// manager, once the window is shown (a display without one frames nothing,
// and then only the wait below tells).
bool FrameUnknown() {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(win.window, &top, &left, &bottom, &right) == 0 && top + left + bottom + right > 0)
    return false;
  return std::string_view(SDL_GetCurrentVideoDriver()) == "x11";
}

// Sizes the window's client area to the picture at the fitting scale, when
// it is not that already.
void SizeToFit() {
  const int scale = FittingScale();
  int w = 0, h = 0;
  SDL_GetWindowSize(win.window, &w, &h);
  if (w != kScreenWidth * scale || h != kScreenHeight * scale) {
    SDL_SetWindowSize(win.window, kScreenWidth * scale, kScreenHeight * scale);
    SDL_SetWindowPosition(win.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    win.surface = nullptr;
  }
}

// Runs `call` with standard error sent nowhere: the sound library writes a
// screenful of its own complaints there when the machine has no sound
// device, and a game without sound simply plays in silence.
template <typename Call>
auto Quietly(Call call) {
#if defined(__unix__)
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved != -1 && nowhere != -1) dup2(nowhere, STDERR_FILENO);
  if (nowhere != -1) close(nowhere);
  const auto result = call();
  std::fflush(stderr);
  if (saved != -1) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  return result;
#else
  return call();
#endif
}

void CloseAudio() {
  if (!win.audio) return;
  SDL_ClearQueuedAudio(win.audio);
  SDL_CloseAudioDevice(win.audio);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  win.audio = 0;
}

bool OpenAudio() {
  if (win.audio) return true;
  if (win.audioFailed) return false;
  if (Quietly([] { return SDL_InitSubSystem(SDL_INIT_AUDIO); }) == 0) {
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 2048;
    win.audio = Quietly([&want] { return SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0); });
    if (win.audio) {
      SDL_PauseAudioDevice(win.audio, 0);
      return true;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  win.audioFailed = true;  // the notes keep their time in silence
  return false;
}

// --- the picture ---------------------------------------------------------------

// The window's surface and where the picture lies in it. A window whose
// pixels are not 32 bits is painted through a 32-bit surface of its size.
SDL_Surface* Surface() {
  if (win.surface) return win.surface;
  win.surface = SDL_GetWindowSurface(win.window);
  if (!win.surface) return nullptr;
  if (win.shadow) SDL_FreeSurface(win.shadow);
  win.shadow = nullptr;
  SDL_Surface* target = win.surface;
  if (win.surface->format->BytesPerPixel != 4) {
    win.shadow = SDL_CreateRGBSurfaceWithFormat(0, win.surface->w, win.surface->h, 32,
                                                SDL_PIXELFORMAT_XRGB8888);
    if (!win.shadow) return win.surface = nullptr;
    target = win.shadow;
  }
  for (int i = 0; i < 16; ++i)
    win.colours[i] = SDL_MapRGB(target->format, static_cast<Uint8>(kPalette[i] >> 16),
                                static_cast<Uint8>(kPalette[i] >> 8), static_cast<Uint8>(kPalette[i]));
  win.fit = core::FitWindow(win.surface->w, win.surface->h);
  win.repaint = true;
  return win.surface;
}

// Paints the rectangle of the framebuffer into the surface; returns the
// window's rectangle it covers.
SDL_Rect Paint(Rect r) {
  SDL_Surface* target = win.shadow ? win.shadow : win.surface;
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  const Rect out = core::PaintScaled(r, win.fit, static_cast<std::uint32_t*>(target->pixels),
                                     target->pitch, target->w, target->h, win.colours);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  SDL_Rect shown{out.x, out.y, out.w, out.h};
  if (win.shadow && !out.Empty()) SDL_BlitSurface(win.shadow, &shown, win.surface, &shown);
  return shown;
}

// --- the keys' place -----------------------------------------------------------

// The ring's four sides in the window, round the place and clear of it: a
// yellow band with black on both sides, so it shows on any colour.
constexpr int kRingGap = 1;  // window pixels between the place and the ring

struct RingSides {
  SDL_Rect sides[4];
  SDL_Rect bounds;
};

RingSides RingOf(const Rect& r, int inset, int width) {
  const int scale = win.fit.scale, band = 2 * scale;
  const int outset = kRingGap + band + 2 - inset;  // from the place's edge to the outside of this ring
  const int x = win.fit.x + r.x * scale - outset, y = win.fit.y + r.y * scale - outset;
  const int w = r.w * scale + 2 * outset, h = r.h * scale + 2 * outset;
  return {{{x, y, w, width}, {x, y + h - width, w, width}, {x, y, width, h}, {x + w - width, y, width, h}},
          {x, y, w, h}};
}

// Draws the ring over the picture just painted into the surface.
void DrawRing() {
  if (!win.ringOn) return;
  SDL_Surface* s = win.surface;
  const int band = 2 * win.fit.scale;
  const RingSides outer = RingOf(win.ring, 0, band + 2), inner = RingOf(win.ring, 1, band);
  SDL_FillRects(s, outer.sides, 4, SDL_MapRGB(s->format, 0, 0, 0));
  SDL_FillRects(s, inner.sides, 4, SDL_MapRGB(s->format, 0xFF, 0xFF, 0x55));
}

// The window's rectangle the ring covers, clipped to the surface.
SDL_Rect RingBounds() {
  SDL_Rect b = RingOf(win.ring, 0, 1).bounds, all{0, 0, win.surface->w, win.surface->h}, out{};
  SDL_IntersectRect(&b, &all, &out);
  return out;
}

// The game pixels under a window rectangle, for painting them again.
Rect GamePixelsUnder(const SDL_Rect& w) {
  const int scale = win.fit.scale;
  const int x1 = std::max(0, (w.x - win.fit.x) / scale - 1), y1 = std::max(0, (w.y - win.fit.y) / scale - 1);
  const int x2 = std::min(kScreenWidth, (w.x + w.w - win.fit.x) / scale + 2);
  const int y2 = std::min(kScreenHeight, (w.y + w.h - win.fit.y) / scale + 2);
  return Rect{x1, y1, std::max(0, x2 - x1), std::max(0, y2 - y1)};
}

void PaintWindow();

// Takes the ring away: the picture under it painted again.
void HideRing() {
  if (!win.ringOn) return;
  win.ringOn = false;
  if (!win.window || !win.surface || win.repaint) return;
  SDL_Rect b = RingBounds();
  // Black round the picture, where the ring may reach past it.
  SDL_FillRect(win.surface, &b, SDL_MapRGB(win.surface->format, 0, 0, 0));
  const Rect under = GamePixelsUnder(b);
  if (!under.Empty()) Paint(under);
  SDL_UpdateWindowSurfaceRects(win.window, &b, 1);
}

void ShowRing(int x, int y) {
  HideRing();
  for (const Rect& stop : core::PointerStops())
    if (stop.x <= x && x < stop.x + stop.w && stop.y <= y && y < stop.y + stop.h) {
      win.ring = stop;
      win.ringOn = true;
      break;
    }
  win.ringX = x;
  win.ringY = y;
  if (!win.ringOn || !win.window || !Surface() || win.repaint) return;
  DrawRing();
  SDL_Rect b = RingBounds();
  SDL_UpdateWindowSurfaceRects(win.window, &b, 1);
}

void PaintWindow() {
  SDL_Surface* s = Surface();
  if (!s) return;
  // Black round the picture; the picture itself is painted once.
  const int w = kScreenWidth * win.fit.scale, h = kScreenHeight * win.fit.scale;
  const int right = win.fit.x + w, bottom = win.fit.y + h;
  const SDL_Rect round[4] = {{0, 0, s->w, win.fit.y},
                             {0, bottom, s->w, s->h - bottom},
                             {0, win.fit.y, win.fit.x, h},
                             {right, win.fit.y, s->w - right, h}};
  SDL_FillRects(s, round, 4, SDL_MapRGB(s->format, 0, 0, 0));
  Paint(Rect{0, 0, kScreenWidth, kScreenHeight});
  DrawRing();
  SDL_UpdateWindowSurface(win.window);
  win.repaint = false;
}

void Present(Rect changed) {
  if (!win.window || !Surface()) return;
  if (win.repaint) {
    PaintWindow();
    return;
  }
  const SDL_Rect out = Paint(changed);
  if (out.w <= 0) return;
  // The picture painted over the ring: the ring again on top.
  SDL_Rect ring = win.ringOn ? RingBounds() : SDL_Rect{}, both = out;
  if (win.ringOn && SDL_HasIntersection(&out, &ring)) {
    DrawRing();
    SDL_UnionRect(&out, &ring, &both);
  }
  SDL_UpdateWindowSurfaceRects(win.window, &both, 1);
}

// --- input ---------------------------------------------------------------------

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
  win.surface = nullptr;
  win.repaint = true;
}

// F12: the picture as it stands, one pixel a pixel, into the working folder.
// The key is the window's own: it goes to no game buffer and cuts no pause
// short. (The browser's page hands the same picture to its player as a
// download.)
void Screenshot() { core::SaveScreenshot(); }

// An arrow key's way, or false for any other key.
bool ArrowOf(SDL_Keycode key, core::Arrow& arrow) {
  switch (key) {
    case SDLK_LEFT: arrow = core::Arrow::kLeft; return true;
    case SDLK_RIGHT: arrow = core::Arrow::kRight; return true;
    case SDLK_UP: arrow = core::Arrow::kUp; return true;
    case SDLK_DOWN: arrow = core::Arrow::kDown; return true;
    default: return false;
  }
}

// The key as a shell's key (see SetKeyTaker).
ShellKey ShellKeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_SPACE: return ShellKey::kSpace;
    case SDLK_RIGHT: return ShellKey::kRight;
    case SDLK_ESCAPE: return ShellKey::kEscapeKey;
    default: return ShellKey::kOther;
  }
}

void HandleKey(const SDL_KeyboardEvent& e) {
  const bool enter = e.keysym.sym == SDLK_RETURN || e.keysym.sym == SDLK_KP_ENTER;
  const bool machines = e.keysym.sym == SDLK_F12 || (enter && (e.keysym.mod & KMOD_ALT));
  if (!e.repeat && !machines && !IsModifier(e.keysym.scancode) && core::TakeShellKey(ShellKeyOf(e.keysym.sym)))
    return;
  // MendPointerKeysLeavePauses: the arrows move the pointer and Enter and
  // Space press where it is, as the mouse does; like the mouse they go to
  // no key buffer and cut no pause.
  // Under the error report every key is a key: "Hit any key".
  const bool pointerKeys = core::ReportError().empty();
  core::Arrow arrow;
  if (pointerKeys && ArrowOf(e.keysym.sym, arrow)) {
    if (e.keysym.mod & KMOD_SHIFT)
      core::NudgePointer(arrow);  // held down, it goes on
    else if (!e.repeat)
      core::StepPointer(arrow);  // one key, one place
    return;
  }
  if (e.repeat || IsModifier(e.keysym.scancode)) return;
  if (enter && (e.keysym.mod & KMOD_ALT)) {
    ToggleFullscreen();
    return;
  }
  if (pointerKeys && (enter || e.keysym.sym == SDLK_SPACE)) {
    core::PressLeft();
    return;
  }
  if (e.keysym.sym == SDLK_F12) {
    Screenshot();
    return;
  }
  // F5 the sound, F6 the pace: the player's settings, changed at once and
  // kept; like F12 they go to no key buffer and cut no pause.
  if (pointerKeys && (e.keysym.sym == SDLK_F5 || e.keysym.sym == SDLK_F6)) {
    core::PressSettingKey(e.keysym.sym == SDLK_F5 ? SettingKey::kSound : SettingKey::kPace);
    return;
  }
  // F2: speech on and off, a setting as F5 and F6 are, and like them no
  // game key and no pause cut short; under the report too.
  if (e.keysym.sym == SDLK_F2) {
    core::PressSettingKey(SettingKey::kSpeech);
    return;
  }
  core::KeyDown(KeyCode(e.keysym));
}

// A window position to the game's pixel under it.
void MoveTo(int x, int y) {
  if (win.window && !win.surface) Surface();
  core::MoveMouseInWindow(win.fit, x, y);
  // The mouse moved elsewhere than the keys put the pointer: no ring.
  if (win.ringOn) {
    int atX = 0, atY = 0;
    core::MouseAt(atX, atY);
    if (atX != win.ringX || atY != win.ringY) HideRing();
  }
}

// The window is going away: it disappears, and core lets the game finish.
void CloseWindow() {
  if (win.window) SDL_HideWindow(win.window);
  core::Close();
}

void Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      CloseWindow();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          CloseWindow();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          win.surface = nullptr;
          win.repaint = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          win.repaint = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      HandleKey(e.key);
      break;
    case SDL_MOUSEMOTION:
      MoveTo(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
      MoveTo(e.button.x, e.button.y);
      if (e.button.button == SDL_BUTTON_LEFT) core::PressLeft();
      break;
    default:
      sdl::HandlePadEvent(e);
      break;
  }
}

void HandleQueued() {
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(e);
}

// --- the backend's calls --------------------------------------------------------

// The game's icon, the same picture as the one the desktop shows for it.
// A window without its icon is still the game: any failure leaves it out.
void SetIcon() {
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  if (!sdl::WindowIconPixels(rgba, width, height)) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), width, height, 32, width * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(win.window, icon);
  SDL_FreeSurface(icon);
}

void Start() {
  if (!WatchSignals()) Fatal(kOutOfMemory, "quorva");
}

void Wake();
void ShowTitle();

// The pointer moved by a key or a pad: the machine's pointer goes to the
// middle of that game pixel, where a mouse move would put it back.
// A ring round the place it went to, drawn over the
// scaled picture and never into the game's, until the mouse moves elsewhere.
void Warp(int x, int y) {
  if (!win.window || !Surface()) return;
  const int scale = win.fit.scale;
  SDL_WarpMouseInWindow(win.window, win.fit.x + x * scale + scale / 2,
                        win.fit.y + y * scale + scale / 2);
  ShowRing(x, y);
}

bool Open() {
  // A 640 x 480 picture of 16 colours needs no graphics card: the window's
  // own surface shows it exactly, the same everywhere, and leaves no driver
  // threads or libraries behind.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // an idle table may rest the screen
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");       // signals are watched by WatchSignals
#if defined(__unix__)
  // The window's class is the desktop entry's StartupWMClass, whatever the
  // program file is called; SDL takes it from its environment only.
  setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 1);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 1);
#endif
  // The display libraries SDL tries in turn write their own complaints as
  // they fail (one of a shell without a session: "XDG_RUNTIME_DIR is invalid
  // or not set"); what the player reads is the game's one line below.
  // MendLowMemoryIsOutOfMemory: the display's libraries do not all survive
  // memory that runs out while they start (the X library's locale tables
  // follow a failed allocation), so the room they take is made sure first.
  if (void* room = std::malloc(kDisplayRoom)) {
    std::free(room);
  } else {
    std::fprintf(stderr, "Cannot open the game's window: Out of memory\n");
    return false;
  }
  if (Quietly([] { return SDL_Init(SDL_INIT_VIDEO); }) != 0) {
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
  // Made at scale 1 and hidden, so that its frame can be asked before its
  // size is chosen.
  win.window = SDL_CreateWindow("Quorva", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                                kScreenHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (win.window) SizeToFit();
  if (!win.window || !Surface()) {
    std::fprintf(stderr, "Cannot open the game's window: %s\n", SDL_GetError());
    if (win.window) SDL_DestroyWindow(win.window);
    win.window = nullptr;
    SDL_Quit();
    return false;
  }
  // Shown only once it has its icon and its least size: a desktop may read
  // them only when the window first appears.
  SetIcon();
  ShowTitle();
  SDL_SetWindowMinimumSize(win.window, kScreenWidth, kScreenHeight);
  SDL_ShowWindow(win.window);
  // A frame learnt only now, larger than the one assumed, takes a smaller
  // scale.
  // MendWindowFrameFitsOnX11: X11 learns the frame from the window manager
  // a moment after the window is shown (openbox: 1 pixel each side, a title
  // of 20 and a bottom of 5, so the window at scale 2 on a 1280 x 1024
  // screen was pushed off its right edge); so it is waited for, briefly,
  // at most half a second (as long as a window without a frame waits).
  if (FrameUnknown()) {
    const double until = Clock() + kFrameWait;
    while (FrameUnknown() && Clock() < until) {
      SDL_PumpEvents();
      SDL_Delay(5);
    }
  }
  int shownWidth = 0, shownHeight = 0;
  SDL_GetWindowSize(win.window, &shownWidth, &shownHeight);
  if (shownWidth > kScreenWidth * FittingScale()) SizeToFit();
  win.wakeEvent = SDL_RegisterEvents(1);
  SDL_StopTextInput();  // keys are read as keys, not as composed text
  PaintWindow();
  // After the first picture: hiding the pointer makes the X server's cursor
  // library look through the cursor themes, which takes longer than the
  // picture itself.
  ApplyCursor();
  return true;
}

void WaitFor(Wait, double until) {
  sdl::speech::Pump();
  if (!win.window) return;
  // The pads are opened once the first picture is on the screen: looking
  // for them takes longer than the picture, and one plugged in already
  // comes as an event of its own.
  if (!win.padsAsked) {
    win.padsAsked = true;
    sdl::OpenPads(Wake);
  }
  const double now = Clock();
  double deadline = std::min(until, sdl::PadDeadline(now));
  if (win.audio) deadline = std::min(deadline, win.audioIdleAt);
  SDL_Event e;
  if (deadline <= now) {
    // A poll. Asking the display server costs a few system calls, so a poll
    // right after the previous one only looks at the queue.
    if (now - win.lastPump >= 0.001) {
      SDL_PumpEvents();
      sdl::UpdatePads();
      win.lastPump = now;
    }
  } else {
    // The pads' news wakes this wait (see pads.h); what came before it is
    // read first.
    sdl::UpdatePads();
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      Handle(e);
    } else if (std::isinf(deadline)) {
      if (SDL_WaitEvent(&e)) Handle(e);
    } else {
      const double ms = std::ceil((deadline - now) * 1000.0);
      if (SDL_WaitEventTimeout(&e, static_cast<int>(std::min(ms, 1e6)))) Handle(e);
    }
    sdl::UpdatePads();
  }
  HandleQueued();
  sdl::DrivePads(Clock());
  if (win.repaint) PaintWindow();
  // A moment after the last note the device closes, and its thread with it.
  if (win.audio && Clock() >= win.audioIdleAt) CloseAudio();
}

void Wake() {
  SDL_Event e{};
  e.type = win.wakeEvent.load();
  if (e.type != 0 && e.type != static_cast<std::uint32_t>(-1)) SDL_PushEvent(&e);
}

void Sound(std::span<const Note> notes) {
  if (!OpenAudio()) return;
  const std::vector<std::int16_t> samples = core::NoteSamples(notes, kSampleRate);
  SDL_QueueAudio(win.audio, samples.data(), static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
  const double queued = SDL_GetQueuedAudioSize(win.audio) / (2.0 * kSampleRate);
  win.audioIdleAt = Clock() + queued + kSilenceBeforeClose;
}

void Hush() {
  if (win.audio) SDL_ClearQueuedAudio(win.audio);
}

void Cursor(bool, bool) { ApplyCursor(); }

// The window's title, as the player's system writes text. X11 converts it
// by the C library's locale, which the game otherwise leaves at "C": the
// player's, for this call alone, and where it holds no UTF-8 the title's
// dash becomes a hyphen. A title of ASCII alone is Latin-1 as it stands.
void ShowTitle() {
  if (!win.window) return;
#if defined(__unix__)
  const bool ascii = std::all_of(win.title.begin(), win.title.end(), [](char c) { return c > 0 && c < 127; });
  if (ascii) {
    SDL_SetWindowTitle(win.window, win.title.c_str());
    return;
  }
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "");
  std::string text = win.title;
  if (std::string_view(nl_langinfo(CODESET)) != "UTF-8")
    for (std::size_t at; (at = text.find("\xe2\x80\x94")) != std::string::npos;) text.replace(at, 3, "-");
  SDL_SetWindowTitle(win.window, text.c_str());
  std::setlocale(LC_CTYPE, saved.c_str());
#else
  SDL_SetWindowTitle(win.window, win.title.c_str());
#endif
}

void Title(const char* title) {
  win.title = title;
  ShowTitle();
}

void End(int status) {
  sdl::speech::Close();
  sdl::ClosePads();
  CloseAudio();
  if (win.shadow) SDL_FreeSurface(win.shadow);
  win.shadow = nullptr;
  // On X11 the window and the display's connections go with the program.
  // Every input event that comes while the game waits makes SDL send a
  // wake-up to the window over a second connection; a busy display server
  // may take the window's destruction before the last of them, and SDL's
  // closing of that connection then meets the error and ends the program
  // with status 1 and an X error on the terminal.
  const char* driver = win.window ? SDL_GetCurrentVideoDriver() : nullptr;
  if (driver && std::string_view(driver) == "x11") std::exit(status);
  if (win.window) SDL_DestroyWindow(win.window);
  win.window = nullptr;
  SDL_Quit();
  std::exit(status);
}

const Backend kWindow = {
    .name = "window",
    .start = Start,
    .open = Open,
    .present = Present,
    .clock = Clock,
    .timeOfDay = LocalSeconds,
    .wait = WaitFor,
    .wake = Wake,
    .sound = Sound,
    .hush = Hush,
    .cursor = Cursor,
    .end = End,
    .files = kDesktopFiles,
    .warp = Warp,
    .title = Title,
    .say = sdl::speech::Say,
};

}  // namespace

const Backend& PlatformBackend() { return kWindow; }

SDL_Window* sdl::Window() { return win.window; }

}  // namespace platform

// In the sanitizer build: the message bus library that the window system
// starts for input methods keeps one buffer it never frees, and the speech
// library keeps the texts it printed (through the C library's vasprintf, the
// frame its allocation is seen from) when it cannot reach its server; that is
// not the game's to answer for, and the game's own code prints with neither.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libspeechd.so\nleak:__vasprintf_internal\n";
}
