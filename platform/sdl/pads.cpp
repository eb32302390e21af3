// The window's game controllers; see pads.h.
#include "platform/sdl/pads.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "platform/core.h"
#include "platform/sdl/system.h"

#if defined(__linux__)
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <pthread.h>
#include <climits>
#endif

namespace platform::sdl {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
// A button that is none of the pointer's is a key of its own, beyond the
// keyboard's codes (256 + scancode), so it cuts a pause as any key does.
constexpr int kPadButtonCodes = 1024;
// After a device comes or goes, SDL is asked again for a while: its own
// list may learn of the device a moment after its file appears.
constexpr double kLookAgainEvery = 0.25;
constexpr double kLookAgainFor = 2.0;

struct Pad {
  SDL_GameController* controller = nullptr;
  double stickX = 0, stickY = 0;  // -1 to 1
  bool polled = false;            // its news cannot be watched
  int watched = -1;               // the watcher's own open of its device file
};

bool opened = false;
std::map<SDL_JoystickID, Pad> pads;
double lastDrive = -1.0;  // when the stick last moved the pointer
double lookAgainUntil = -1.0, nextLook = kNever;

#if defined(__linux__)
// Sleeps on the pads' device files and the input folder; wakes the window.
struct Watcher {
  pthread_t thread{};
  bool running = false;
  int folder = -1;          // inotify on the input devices' folder
  int control[2] = {-1, -1};  // a byte: the list changed; closed: stop
  std::mutex mutex;
  std::vector<int> files;   // the pads' device files, read by the watcher
  std::vector<int> retired;  // files of pads gone, closed by the watcher once unwatched
  std::atomic<bool> deviceNews{false};
  void (*wake)() = nullptr;

  void Run() {
    std::vector<int> watched;
    for (;;) {
      std::vector<pollfd> fds{{control[0], POLLIN, 0}};
      if (folder != -1) fds.push_back({folder, POLLIN, 0});
      for (int f : watched) fds.push_back({f, POLLIN, 0});
      if (poll(fds.data(), fds.size(), -1) < 0) continue;  // a signal: poll again
      char buffer[4096];
      if (fds[0].revents != 0) {
        const ssize_t n = read(control[0], buffer, sizeof buffer);
        if (n == 0) return;  // closed: the program is ending
        const std::lock_guard<std::mutex> lock(mutex);
        watched = files;
        // Closed only here, so that no number of a closed file is read
        // again once the program's next open takes it.
        for (int f : retired) close(f);
        retired.clear();
        continue;
      }
      bool news = false;
      for (std::size_t i = 1; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        if (fds[i].fd == folder) {
          while (read(folder, buffer, sizeof buffer) > 0) {
          }
          deviceNews = true;
        } else if ((fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
          // Gone: unwatched until the list comes again.
          std::erase(watched, fds[i].fd);
        } else {
          while (read(fds[i].fd, buffer, sizeof buffer) > 0) {
          }
        }
        news = true;
      }
      if (news && wake) wake();
    }
  }

  void Start(void (*wakeWith)()) {
    wake = wakeWith;
    if (pipe2(control, O_CLOEXEC) != 0) return;
    folder = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (folder != -1 &&
        inotify_add_watch(folder, "/dev/input", IN_CREATE | IN_DELETE | IN_ATTRIB) < 0) {
      close(folder);
      folder = -1;
    }
    // A small stack of its own: the thread only sleeps on files. One that
    // cannot start (no memory left to map a stack) leaves the pads polled,
    // never an abort (MendLowMemoryIsOutOfMemory).
    constexpr std::size_t kStack = 64 * 1024;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) == 0) {
      const std::size_t least = PTHREAD_STACK_MIN;
      pthread_attr_setstacksize(&attributes, kStack > least ? kStack : least);
      running = pthread_create(&thread, &attributes, [](void* self) -> void* {
        // Memory that runs out in the watcher stops it: the pads plugged in
        // later go unseen, the game goes on (MendLowMemoryIsOutOfMemory).
        try {
          static_cast<Watcher*>(self)->Run();
        } catch (const std::bad_alloc&) {
        }
        return nullptr;
      }, this) == 0;
      pthread_attr_destroy(&attributes);
    }
    if (!running) {
      close(control[0]);
      close(control[1]);
      control[0] = control[1] = -1;
      if (folder != -1) close(folder);
      folder = -1;
    }
  }

  void Changed() {
    const char byte = 1;
    if (control[1] != -1) (void)!write(control[1], &byte, 1);
  }

  void Stop() {
    if (!running) return;
    close(control[1]);
    control[1] = -1;
    pthread_join(thread, nullptr);
    running = false;
    close(control[0]);
    if (folder != -1) close(folder);
    folder = -1;
    for (int f : retired) close(f);
    retired.clear();
  }
};

// Never destroyed: the program may end from anywhere, its thread running.
// Made in storage of its own, not on the heap, so that a program short of
// memory is not ended before it starts (MendLowMemoryIsOutOfMemory).
alignas(Watcher) unsigned char watcherStorage[sizeof(Watcher)];
Watcher& watcher = *new (watcherStorage) Watcher;

void ListChanged() {
  {
    const std::lock_guard<std::mutex> lock(watcher.mutex);
    watcher.files.clear();
    for (const auto& [id, pad] : pads)
      if (pad.watched != -1) watcher.files.push_back(pad.watched);
  }
  watcher.Changed();
}

// The watcher's own open of the pad's device file; a pad whose news cannot
// be watched so is polled.
void Watch(Pad& pad, bool isVirtual) {
  const char* path = SDL_GameControllerPath(pad.controller);
  if (!path || !*path) {
    pad.polled = !isVirtual;
    return;
  }
  pad.watched = watcher.running ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  pad.polled = pad.watched == -1;
}

// The pad's device file to the watcher, which closes it (ListChanged).
void Unwatch(Pad& pad) {
  if (pad.watched == -1) return;
  const std::lock_guard<std::mutex> lock(watcher.mutex);
  watcher.retired.push_back(pad.watched);
  pad.watched = -1;
}
#else
void ListChanged() {}
void Watch(Pad& pad, bool isVirtual) {
  // Windows tells no file of a pad to sleep on: the wait reads the pads.
  pad.polled = !isVirtual;
}
void Unwatch(Pad&) {}
#endif

void AddPad(int index) {
  if (!SDL_IsGameController(index)) return;
  SDL_GameController* controller = SDL_GameControllerOpen(index);
  if (!controller) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (pads.count(id) != 0) {
    SDL_GameControllerClose(controller);  // opened twice: SDL counts it
    return;
  }
  Pad& pad = pads[id];
  pad.controller = controller;
  Watch(pad, SDL_JoystickIsVirtual(index) == SDL_TRUE);
  ListChanged();
}

void RemovePad(SDL_JoystickID id) {
  const auto found = pads.find(id);
  if (found == pads.end()) return;
  Unwatch(found->second);
  SDL_GameControllerClose(found->second.controller);
  pads.erase(found);
  ListChanged();
}

// The stick of every pad together, as one.
void Stick(double& x, double& y) {
  x = y = 0;
  for (const auto& [id, pad] : pads) {
    x += pad.stickX;
    y += pad.stickY;
  }
  x = std::clamp(x, -1.0, 1.0);
  y = std::clamp(y, -1.0, 1.0);
}

bool Leaning() {
  double x = 0, y = 0;
  Stick(x, y);
  return core::StickMoves(x, y);
}

void Button(Uint8 button) {
  // Under the error report every button is a key: "Hit any key".
  if (!core::ReportError().empty()) {
    core::KeyDown(kPadButtonCodes + button);
    return;
  }
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: core::StepPointer(core::Arrow::kLeft); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: core::StepPointer(core::Arrow::kRight); break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: core::StepPointer(core::Arrow::kUp); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: core::StepPointer(core::Arrow::kDown); break;
    case SDL_CONTROLLER_BUTTON_A: core::PressLeft(); break;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK: core::KeyDown(kEscape); break;
    default: core::KeyDown(kPadButtonCodes + button); break;
  }
}

}  // namespace

void OpenPads(void (*wake)()) {
  if (opened) return;  // a window opened again keeps its pads
  // The pads are read when the wait asks, never by SDL on its own: SDL's
  // own reading would wake the game a thousand times a second.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
  opened = true;
#if defined(__linux__)
  watcher.Start(wake);
#else
  (void)wake;
#endif
  // Those plugged in already come as events of their own.
}

void UpdatePads() {
  if (!opened) return;
#if defined(__linux__)
  if (watcher.deviceNews.exchange(false)) {
    lookAgainUntil = MonotonicSeconds() + kLookAgainFor;
    nextLook = MonotonicSeconds();
  }
#endif
  const double now = MonotonicSeconds();
  if (now >= nextLook) nextLook = now < lookAgainUntil ? now + kLookAgainEvery : kNever;
  SDL_JoystickUpdate();
}

bool HandlePadEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      AddPad(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      RemovePad(e.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
      Button(e.cbutton.button);
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      const auto found = pads.find(e.caxis.which);
      if (found == pads.end()) return true;
      const double value = std::max(-1.0, e.caxis.value / 32767.0);
      const bool was = Leaning();
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) found->second.stickX = value;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) found->second.stickY = value;
      if (!was && Leaning()) lastDrive = MonotonicSeconds();
      return true;
    }
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_JOYAXISMOTION: case SDL_JOYBALLMOTION: case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN: case SDL_JOYBUTTONUP:
    case SDL_JOYDEVICEADDED: case SDL_JOYDEVICEREMOVED:
      return true;
    default:
      return false;
  }
}

double PadDeadline(double now) {
  double deadline = nextLook;
  const bool polling = std::any_of(pads.begin(), pads.end(), [](const auto& p) { return p.second.polled; });
  if (Leaning() || polling) deadline = std::min(deadline, now + core::kFrameSeconds);
  return deadline;
}

void DrivePads(double now) {
  if (!Leaning()) return;
  double x = 0, y = 0;
  Stick(x, y);
  // A wait that slept long (a stick leant while the game was busy) moves it
  // no more than a tenth of a second's way.
  const double held = std::clamp(now - lastDrive, 0.0, 0.1);
  lastDrive = now;
  core::StickPointer(x, y, held);
}

void ClosePads() {
  if (!opened) return;
#if defined(__linux__)
  watcher.Stop();
#endif
  for (auto& [id, pad] : pads) {
#if defined(__linux__)
    if (pad.watched != -1) close(pad.watched);  // the watcher has stopped
    pad.watched = -1;
#endif
    SDL_GameControllerClose(pad.controller);
  }
  pads.clear();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  opened = false;
}

}  // namespace platform::sdl
