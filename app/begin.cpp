// The program's first call on the desktop: the command line, the screenshots
// of F12, and the backend it runs on.
#include "app/begin.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <utility>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <vector>

#include "app/options.h"
#include "app/places.h"
#include "app/play_settings.h"
#include "app/process.h"
#include "app/replay.h"
#include "app/sessions.h"
#include "app/watch.h"
#include "platform/platform.h"
#include "platform/sdl/speech.h"
#include "present/file_names.h"
#include "present/png.h"
#include "present/report_names.h"
#include "recording/session.h"

namespace app {

namespace {

Places places;

// Why the installed game's save folder is refused, when it is: it is not
// the player's alone (MendSaveFolderThePlayersAlone).
std::string refusal;

// F12: the picture as the next quorva-NNNN.png of the pictures' folder.
void SaveScreenshot(const std::uint8_t* pixels) {
  const std::string name = present::png::SaveScreenshot(pixels, places.pictures);
  if (name.empty())
    std::fprintf(stderr, "quorva: cannot save a screenshot: %s\n", std::strerror(errno));
  else
    std::printf("Screenshot %s\n", name.c_str());
  std::fflush(stdout);
}

// MendLowMemoryIsOutOfMemory: no data file helps a game out of memory, and
// an advice that cannot be worked out for want of memory is left out, so
// the report stays the game's own.
std::string Advise(std::string_view error, std::string_view module) {
  if (error == platform::kOutOfMemory) return {};
  try {
    if (!refusal.empty() && module == quorva::kJackpotModule) return "quorva: " + refusal + "; " + kChooseSaveFolder;
    return Advice(places, error, module);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

// The folders of this run: the current one when it holds the game's data,
// else the installed game's.
Places FindPlaces() {
  std::error_code error;
  const std::string current = PathText(std::filesystem::current_path(error));
  return ChoosePlaces(current, QUORVA_INSTALLED_DATA_DIR, [](const char* name) { return std::getenv(name); });
}

// False when the installed game's save folder is there but its jackpot
// cannot be written there, or the folder is refused.
bool ChooseFolders() {
  places = FindPlaces();
  std::string why;
  // MendNoHomeNoSave: a home folder that does not exist is reported, never
  // made (as root it would be made at the top of the file system); the
  // jackpot's load then reports the missing folder, with its advice.
  const bool underHome = !places.home.empty() && places.save.rfind(places.home, 0) == 0;
  // When it cannot be made, the jackpot's load reports it, with its advice.
  bool writable = true;
  if (!places.installed) {
    // A folder of the data keeps everything as it is.
  } else if (underHome && !IsFolder(places.home)) {
    std::fprintf(stderr, "quorva: the home folder %s does not exist; the game makes no folder for its jackpot file\n",
                 places.home.c_str());
  } else if (!MakeSaveFolder(places.save, why)) {
    std::fprintf(stderr, "quorva: cannot make the folder of the jackpot file: %s\n", why.c_str());
  } else if (!SaveFolderIsThePlayers(places.save, why)) {
    // MendRefusedSaveFolderOnTheScreen: the window's game shows the refusal
    // on its report screen, as it does an unwritable folder, with the reason
    // for its advice; nothing of the folder is read.
    refusal = why + "; the game keeps its jackpot only where the player alone can write";
    writable = false;
  } else {
    writable = CanWrite(places.save);
  }
  platform::SetFolders(places.data, places.save);
  // MendAdviceOnTheReportScreen: the installed game is started from a menu,
  // which shows no standard error, so its report screen shows the advice too.
  platform::SetReportAdvice(Advise, places.installed);
  return writable;
}

// The game's own files in this run's folders: the jackpot file and the data
// files (the panels and every font file the search may take).
std::string SettingsPath() { return JoinPath(places.settings, kSettingsFile); }

// The player's settings file, and the folder made for it when the installed
// game writes it.
SettingsPlace PlayersSettings() {
  SettingsPlace settings{platform::PlatformBackend().files, platform::Folder::kSave, SettingsPath(), nullptr};
  if (places.installed)
    settings.makeFolder = [folder = places.settings](std::string& reason) { return MakeFolders(folder, reason); };
  return settings;
}

std::vector<OwnFile> OwnFiles() {
  std::vector<OwnFile> own{{"the jackpot file", JoinPath(places.save, quorva::kJackpotFile)},
                           {"the settings file", SettingsPath()}};
  for (const char* name : quorva::kPanelFiles) own.push_back({"the data file", JoinPath(places.data, name)});
  own.push_back({"the data file", JoinPath(places.data, quorva::kFontFile)});
  std::error_code error;
  for (std::filesystem::directory_iterator it(places.data.empty() ? "." : places.data, error), end;
       !error && it != end; it.increment(error))
    if (platform::MatchesPattern(it->path().filename().string(), quorva::kFontPattern))
      own.push_back({"the data file", JoinPath(places.data, it->path().filename().string())});
  return own;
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
  // A watch writes nothing of the player's: it makes no folder.
  const bool watch = options.mode == Options::Mode::kWatch;
  if (watch) {
    places = FindPlaces();
    platform::SetFolders(places.data, places.save);
  }
  const bool writable = options.mode == Options::Mode::kHelp || options.mode == Options::Mode::kVersion ||
                        watch || ChooseFolders();
  if (options.mode != Options::Mode::kHelp && options.mode != Options::Mode::kVersion) {
    std::string over = OutputOverOwnFile(options, OwnFiles());
    if (over.empty()) over = OutputNotOrdinary(options);
    if (!over.empty()) {
      std::fprintf(stderr, "quorva: %s\n", over.c_str());
      std::exit(2);
    }
  }
  // MendUnwritableSaveFoundAtStart: an installed game whose jackpot cannot be
  // written says so at once, before a play it could not keep (a recording
  // of it would hold nothing but the report, so none is made).
  if (!refusal.empty() && options.mode == Options::Mode::kReplay) {
    const std::string advice =
        Advice(places, platform::FileErrorName(platform::FileError::kAccessDenied), quorva::kJackpotModule);
    std::fprintf(stderr, "quorva: %s\n%s\n", refusal.c_str(), advice.c_str());
    std::exit(1);
  }
  // A replay too, with the game's report, before a play it could not keep.
  if (!writable && options.mode == Options::Mode::kReplay) {
    const char* const error = platform::FileErrorName(platform::FileError::kAccessDenied);
    std::fprintf(stderr, "%s in module %s\n%s\n", error, quorva::kJackpotModule,
                 Advice(places, error, quorva::kJackpotModule).c_str());
    std::exit(1);
  }
  if (!writable && options.mode != Options::Mode::kReplay) {
    platform::UseBackend(platform::PlatformBackend());
    platform::StartBackend();
    platform::Fatal(platform::FileErrorName(platform::FileError::kAccessDenied), quorva::kJackpotModule);
  }
  switch (options.mode) {
    case Options::Mode::kHelp: {
      // Where this start would keep the jackpot; nothing is made for it.
      const Places found = FindPlaces();
      std::fputs(HelpText(found.installed, found.installed ? found.save : found.current, SaveFolderRule(),
                          SessionsFolderRule(), found.sessions)
                     .c_str(),
                 stdout);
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
    case Options::Mode::kWatch: {
      std::string path = options.recording;
      if (path.empty()) path = sessions::Last(places.sessions);
      if (path.empty()) {
        std::fprintf(stderr, "quorva: no session is kept in %s to watch\n", places.sessions.c_str());
        std::exit(1);
      }
      if (const int status = watch::Start(path, why); status != 0) {
        std::fprintf(stderr, "quorva: %s\n", why.c_str());
        std::exit(status);
      }
      platform::SetScreenshotSaver(SaveScreenshot);
      // The player's sound, and the session's own pace and presses.
      UseSettings(PlayersSettings(), options.classic, nullptr);
      UseSessionSettings(watch::Settings().brisk, watch::Settings().each);
      platform::StartBackend();
      SpeakWith(platform::sdl::speech::Enable, options.speak);
      return;
    }
    case Options::Mode::kRecord:
    case Options::Mode::kPlay:
      break;
  }
  platform::SetScreenshotSaver(SaveScreenshot);
  platform::UseBackend(platform::PlatformBackend());
  // A recording, asked for or kept, holds one pace from its start to its end.
  UseSettings(PlayersSettings(), options.classic, recording::IsRecording);
  // A recording names the settings that change what the game does.
  const recording::SessionSettings played{SettingsInUse().brisk, SettingsInUse().each};
  if (options.mode == Options::Mode::kRecord) {
    if (!recording::StartRecording(*platform::PlatformBackend().files, options.recording, why, played)) {
      std::fprintf(stderr, "quorva: cannot write %s: %s\n", options.recording.c_str(), why.c_str());
      std::exit(1);
    }
  } else if (!places.home.empty() && places.sessions.rfind(places.home, 0) == 0 && !IsFolder(places.home)) {
    // A session that cannot be kept leaves the game as it is; a home
    // folder that is not there is never made for one (MendNoHomeNoSave).
    std::fprintf(stderr, "quorva: this game is not kept as a session: the home folder %s does not exist\n",
                 places.home.c_str());
  } else {
    // --keep, else the settings file's keep.
    const int keep = options.keep >= 0 ? options.keep : SettingsInUse().keep;
    sessions::Start(*platform::PlatformBackend().files, places.sessions, keep, played);
  }
  platform::StartBackend();
  SpeakWith(platform::sdl::speech::Enable, options.speak);
}

void Started() {
#ifdef __GLIBC__
  // The C library keeps freed heap for later; at rest there is no later.
  malloc_trim(0);
#endif
}

}  // namespace app
