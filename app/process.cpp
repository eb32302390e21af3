// What the program sets for its whole process once, before the game runs.
#include "app/process.h"

#include <csignal>

namespace app {

void SetUpProcess() {
#ifdef SIGXFSZ
  // MendFileSizeLimitIsADiskFull: past the file size limit a write fails
  // (the jackpot's save reports "Disk full", the recording says it cannot
  // be written) instead of ending the game by the limit's signal.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace app
