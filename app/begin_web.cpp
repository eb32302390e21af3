// The program's first call in the browser: the page has no command line and
// nothing to record or replay, and F12 is the page's own: it plays.
#include "app/begin.h"
#include "platform/platform.h"

namespace app {

void Begin(int, char**) {
  platform::UseBackend(platform::PlatformBackend());
  platform::StartBackend();
}

void Started() {}

}  // namespace app
