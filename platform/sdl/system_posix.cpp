#include "platform/sdl/system.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/core.h"

namespace platform {

void WatchSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // MendHangupClosesTheGame: closing the terminal ends the game as SIGTERM
  // does, so the plays of the session are kept.
  sigaddset(&set, SIGHUP);
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
  std::thread([set] {
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) == 0) core::RequestClose();
    }
  }).detach();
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
