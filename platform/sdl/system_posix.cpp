#include "platform/sdl/system.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <climits>
#include <cstddef>
#include <ctime>

#include "platform/core.h"

namespace platform {

namespace {

void* TakeSignals(void* watched) {
  const sigset_t set = *static_cast<const sigset_t*>(watched);
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) == 0) core::RequestClose();
  }
  return nullptr;
}

}  // namespace

// MendLowMemoryIsOutOfMemory: the thread that takes the signals sleeps in
// sigwait and asks core to close, so it starts with a small stack of its
// own, and a thread that cannot start (no memory left to map its stack) is
// the game's "Out of memory" report, never an abort.
bool WatchSignals() {
  static sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // MendHangupClosesTheGame: closing the terminal ends the game as SIGTERM
  // does, so the plays of the session are kept.
  sigaddset(&set, SIGHUP);
  sigset_t before;
  if (pthread_sigmask(SIG_BLOCK, &set, &before) != 0) return true;  // signals end the game as usual
  constexpr std::size_t kStack = 64 * 1024;
  pthread_attr_t attributes;
  bool started = pthread_attr_init(&attributes) == 0;
  if (started) {
    const std::size_t least = PTHREAD_STACK_MIN;
    pthread_attr_setstacksize(&attributes, kStack > least ? kStack : least);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    started = pthread_create(&thread, &attributes, TakeSignals, &set) == 0;
    pthread_attr_destroy(&attributes);
  }
  if (!started) pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}

double MonotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double LocalSeconds() {
  timespec now{};
  std::timespec_get(&now, TIME_UTC);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  const long hundredths = now.tv_nsec / 10'000'000;
  const long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
  return static_cast<double>(seconds * 100 + hundredths) / 100.0;
}

}  // namespace platform
