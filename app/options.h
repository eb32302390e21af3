// The game's command line. No option is needed to play; the others record a
// session, replay one, or list the options.
#pragma once

#include <string>

namespace app {

struct Options {
  enum class Mode { kPlay, kRecord, kReplay, kHelp, kVersion };
  Mode mode = Mode::kPlay;
  std::string recording;  // the file of --record or --replay
  std::string picture;    // --picture: the replay's last picture, as PNG
  std::string notes;      // --notes: the replay's notes, one a line
};

// The usage text, ending in a line end.
extern const char* const kUsage;
// What --help shows: the usage text, where the game keeps its jackpot in
// either way it runs, and the folder it would use now (`installed`: the save
// folder of the installed game, else the data folder it was started in).
std::string HelpText(bool installed, const std::string& folder);
// The game's version, such as "1.0.0".
extern const char* const kVersion;

// Reads argv[1...]; false, with what is wrong, for anything it does not know.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& why);

}  // namespace app
