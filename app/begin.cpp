// The program's first call on the desktop: the command line, the screenshots
// of F12, and the backend it runs on.
#include "app/begin.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/options.h"
#include "app/places.h"
#include "app/png.h"
#include "app/process.h"
#include "app/replay.h"
#include "platform/platform.h"
#include "recording/session.h"

namespace app {

namespace {

Places places;

// F12: the picture as the next quorva-NNNN.png of the pictures' folder.
void SaveScreenshot(const std::uint8_t* pixels) {
  const std::string name = png::SaveScreenshot(pixels, places.pictures);
  if (name.empty())
    std::fprintf(stderr, "quorva: cannot save a screenshot: %s\n", std::strerror(errno));
  else
    std::printf("Screenshot %s\n", name.c_str());
  std::fflush(stdout);
}

std::string Advise(std::string_view error, std::string_view module) {
  return Advice(places, error, module);
}

// The folders of this run: the current one when it holds the game's data,
// else the installed game's.
Places FindPlaces() {
  std::error_code error;
  const std::string current = PathText(std::filesystem::current_path(error));
  return ChoosePlaces(current, QUORVA_INSTALLED_DATA_DIR, [](const char* name) { return std::getenv(name); });
}

// False when the installed game's save folder is there but its jackpot
// cannot be written there.
bool ChooseFolders() {
  places = FindPlaces();
  std::string why;
  // When it cannot be made, the jackpot's load reports it, with its advice.
  bool writable = true;
  if (places.installed && !MakeSaveFolder(places.save, why))
    std::fprintf(stderr, "quorva: cannot make the folder of the jackpot file: %s\n", why.c_str());
  else if (places.installed)
    writable = CanWrite(places.save);
  platform::SetFolders(places.data, places.save);
  // MendAdviceOnTheReportScreen: the installed game is started from a menu,
  // which shows no standard error, so its report screen shows the advice too.
  platform::SetReportAdvice(Advise, places.installed);
  return writable;
}

}  // namespace

void Begin(int argc, char** argv) {
  SetUpProcess();
  Options options;
  std::string why;
  if (!ParseOptions(argc, argv, options, why)) {
    std::fprintf(stderr, "quorva: %s\n%s", why.c_str(), kUsage);
    std::exit(2);
  }
  const bool writable =
      options.mode == Options::Mode::kHelp || options.mode == Options::Mode::kVersion || ChooseFolders();
  // MendUnwritableSaveFoundAtStart: an installed game whose jackpot cannot be
  // written says so at once, before a play it could not keep (a recording
  // of it would hold nothing but the report, so none is made).
  if (!writable && options.mode != Options::Mode::kReplay) {
    platform::UseBackend(platform::PlatformBackend());
    platform::StartBackend();
    platform::Fatal(platform::FileErrorName(platform::FileError::kAccessDenied), "jackpot");
  }
  switch (options.mode) {
    case Options::Mode::kHelp: {
      // Where this start would keep the jackpot; nothing is made for it.
      const Places found = FindPlaces();
      std::fputs(HelpText(found.installed, found.installed ? found.save : found.current).c_str(), stdout);
      std::exit(0);
    }
    case Options::Mode::kVersion:
      std::printf("quorva %s\n", kVersion);
      std::exit(0);
    case Options::Mode::kReplay:
      if (const int status = replay::Start(options, true, why); status != 0) {
        std::fprintf(stderr, "quorva: %s\n", why.c_str());
        std::exit(status);
      }
      return;
    case Options::Mode::kRecord:
      if (!recording::StartRecording(*platform::PlatformBackend().files, options.recording, why)) {
        std::fprintf(stderr, "quorva: cannot write %s: %s\n", options.recording.c_str(), why.c_str());
        std::exit(1);
      }
      break;
    case Options::Mode::kPlay:
      break;
  }
  platform::SetScreenshotSaver(SaveScreenshot);
  platform::UseBackend(platform::PlatformBackend());
  platform::StartBackend();
}

void Started() {
#ifdef __GLIBC__
  // The C library keeps freed heap for later; at rest there is no later.
  malloc_trim(0);
#endif
}

}  // namespace app
