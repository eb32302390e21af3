// The program's first call: the machine it runs on.
#include "platform/core.h"

namespace platform {

void Begin(int, char**) {
  UseBackend(MachineBackend());
  if (core::Current().start) core::Current().start();
}

}  // namespace platform
