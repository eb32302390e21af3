// The program's first call in the browser: the page has no command line; it
// plays and keeps the game as a session in its storage, or watches the
// recording the page put in the game's file system. F12 is the page's own.
#include <emscripten.h>

#include "app/begin.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "app/watch.h"
#include "platform/platform.h"
#include "present/report_names.h"
#include "recording/session.h"

// clang-format off
// 1 when the page put a recording to watch at kWatchFile.
EM_JS(int, JsWatching, (), { return Module.page.watching(); });
// The session's file has grown: the page keeps it in its storage soon.
EM_JS(void, JsSessionWrote, (), { Module.page.sessionWrote(); });
// clang-format on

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

// The game's files in the page's file system, besides its folder /play.
constexpr const char* kWatchFile = "/watch.txt";
constexpr const char* kSessionFile = "/session.txt";

platform::Files sessionFiles;

platform::FileError WriteSession(platform::File file, std::uint64_t offset, const void* bytes, std::size_t n,
                                 std::size_t& put) {
  const platform::FileError error = platform::PlatformBackend().files->write(file, offset, bytes, n, put);
  JsSessionWrote();
  return error;
}

std::string watchProblem;

std::string WatchProblem(std::string_view, std::string_view) { return watchProblem; }

}  // namespace

void Begin(int, char**) {
  platform::SetReportAdvice(Advise, true);
  platform::UseBackend(platform::PlatformBackend());
  platform::StartBackend();
  std::string why;
  if (JsWatching()) {
    if (watch::Start(kWatchFile, why) == 0) return;
    watchProblem = why;
    platform::SetReportAdvice(WatchProblem, true);
    platform::Fatal("The recording cannot be watched", "watch");
  }
  // A session that cannot be kept leaves the game as it is.
  sessionFiles = *platform::PlatformBackend().files;
  sessionFiles.write = WriteSession;
  if (!recording::StartRecording(sessionFiles, kSessionFile, why, false))
    std::fprintf(stderr, "quorva: this game is not kept as a session: %s\n", why.c_str());
}

void Started() {}

}  // namespace app
