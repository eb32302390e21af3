// The program's first call in the browser: the page has no command line and
// nothing to record or replay, and F12 is the page's own: it plays.
#include "app/begin.h"

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "present/report_names.h"

namespace app {

namespace {

// The page's storage is one save for every tab and window of the page, and
// only the one whose game holds it may use it: the others are refused as a
// second game is refused on the desktop. The report says where the game is,
// and what to do when the storage is full or holds a damaged jackpot.
std::string Advise(std::string_view error, std::string_view module) {
  if (module != quorva::kJackpotModule) return {};
  using platform::FileError;
  using platform::FileErrorName;
  if (error == FileErrorName(FileError::kLocked))
    return "The game is open in another tab or window: end it there, then reload.";
  if (error == FileErrorName(FileError::kDiskFull))
    return "The browser has no room left to keep the jackpot: free some disk space, then reload.";
  // MendWebStorageHoldsOnlySaves: only the page's check of a stored jackpot
  // gives this report here.
  if (error == FileErrorName(FileError::kDeviceError))
    return "The jackpot kept in this browser is damaged: clear this site's data in the browser to start a new one.";
  return {};
}

}  // namespace

void Begin(int, char**) {
  platform::SetReportAdvice(Advise, true);
  platform::UseBackend(platform::PlatformBackend());
  platform::StartBackend();
}

void Started() {}

}  // namespace app
