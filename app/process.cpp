// What the program sets for its whole process once, before the game runs.
#include "app/process.h"

#include <csignal>
#include <cstdlib>
#include <new>

#include <unistd.h>

namespace app {

namespace {

// MendLowMemoryIsOutOfMemory: memory kept back from the start, given up the
// first time the memory runs out, so that the report of it (the exception
// that carries it, the report's own few strings) still finds some.
void* reserve = nullptr;

// Out of memory: the reserve given up, the memory's exception thrown to the
// game's report of it; with no reserve (none could be had, or it is spent)
// the report's line alone, and the end.
void GiveUpTheReserve() {
  if (reserve) {
    std::free(reserve);
    reserve = nullptr;
    throw std::bad_alloc();
  }
  static const char kLine[] = "Out of memory in module quorva\n";
  (void)!write(2, kLine, sizeof kLine - 1);
  _exit(1);
}

}  // namespace

void SetUpProcess() {
  reserve = std::malloc(64 * 1024);
  std::set_new_handler(GiveUpTheReserve);
#ifdef SIGXFSZ
  // MendFileSizeLimitIsADiskFull: past the file size limit a write fails
  // (the jackpot's save reports "Disk full", the recording says it cannot
  // be written) instead of ending the game by the limit's signal.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace app
