#include "platform/sdl/signals.h"

#include <pthread.h>
#include <signal.h>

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

}  // namespace platform
