// The program's first call: the command line, and the machine it runs on.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core.h"
#include "platform/options.h"
#include "platform/replay.h"
#include "platform/session.h"

namespace platform {

// Turns the command line into a running backend or an early exit: bad options end with status 2,
// help with 0, a failed recording with 1 and a failed replay with its own status. Only play and
// record reach the machine's backend at the end.
void Begin(int argc, char** argv) {
  Options options;
  std::string why;
  if (!ParseOptions(argc, argv, options, why)) {
    std::fprintf(stderr, "quorva: %s\n%s", why.c_str(), kUsage);
    std::exit(2);
  }
  switch (options.mode) {
    case Options::Mode::kHelp:
      std::fputs(kUsage, stdout);
      // exit never returns, so control cannot fall into the replay case.
      std::exit(0);
    case Options::Mode::kReplay:
      if (const int status = replay::Start(options, true, why); status != 0) {
        std::fprintf(stderr, "quorva: %s\n", why.c_str());
        std::exit(status);
      }
      // Leaves before UseBackend, so a replay does not get the machine's backend from here.
      return;
    case Options::Mode::kRecord:
      // Comes before the backend starts, so an unwritable file ends the program first.
      if (!core::StartRecording(options.recording, why)) {
        std::fprintf(stderr, "quorva: cannot write %s: %s\n", options.recording.c_str(), why.c_str());
        std::exit(1);
      }
      break;
    case Options::Mode::kPlay:
      break;
  }
  UseBackend(MachineBackend());
  // A backend may leave start null, hence the test.
  if (core::Current().start) core::Current().start();
}

}  // namespace platform
