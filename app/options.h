// The game's command line. No option is needed to play; the others record a
// session, replay one, or list the options.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/settings.h"

namespace app {


struct Options {
  enum class Mode { kPlay, kRecord, kReplay, kWatch, kHelp, kVersion };
  Mode mode = Mode::kPlay;
  std::string recording;  // the file of --record, --replay or --watch (empty: the last session)
  int keep = -1;  // --keep: how many sessions are kept, the newest; -1: as the settings say
  std::string picture;    // --picture: the replay's last picture, as PNG
  std::string notes;      // --notes: the replay's notes, one a line
  bool classic = false;   // --classic: the settings file left alone for this run
  std::string speech;     // --speech: the replay's sentences in words, one a line
  bool speak = false;     // --speak: the window speaks the table (F2 switches it)
};

// The usage text, ending in a line end.
extern const char* const kUsage;
// What --help shows: the usage text, where the game keeps its jackpot in
// either way it runs, and the folder it would use now (`installed`: the save
// folder of the installed game, else the data folder it was started in), and
// where every game's session is kept: by its rule, and here (`sessions`).
std::string HelpText(bool installed, const std::string& folder, std::string_view saveFolderRule,
                     std::string_view sessionsRule, std::string_view sessions);
// The game's version, such as "1.0.0".
extern const char* const kVersion;

// Reads argv[1...]; false, with what is wrong, for anything it does not know.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& why);

// A file of the game's own that no output may write over: what it is to a
// player ("the jackpot file") and its path.
struct OwnFile {
  std::string what;
  std::string path;
};

// Empty when no output of the options (--picture, --notes, --record) is one
// of `own` or, in a replay, the recording being replayed; else the message
// that names the output and the file. A file is the same by what it is (a
// link or another path to it included), or by its path where either is
// missing.
std::string OutputOverOwnFile(const Options& options, const std::vector<OwnFile>& own);

// The file beside an output that the output is written into first and that
// takes the output's name only at a good end (--notes).
std::string TemporaryName(const std::string& output);

// Empty when every output of the options and its temporary name is missing or
// an ordinary file of one name; else the message that names the output, the
// file and what it is (a link, a file of other names, a named pipe...).
std::string OutputNotOrdinary(const Options& options);

// Opens an output for writing as OutputNotOrdinary allows it: made, or an
// ordinary file of one name emptied, never through a link and never waiting
// on a pipe's other end; null, with why, else.
std::FILE* OpenOutput(const std::string& path, std::string& why);

}  // namespace app
