// The game's command line.
#include "app/options.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace app {

const char* const kUsage =
    "usage: quorva [--keep N | --record FILE | --replay FILE [--picture OUT.png] [--notes OUT.txt] |\n"
    "               --watch [FILE] | --help | --version]\n"
    "\n"
    "  (no option)           play in the window, keeping the game as a session\n"
    "  --keep N              keep the newest N sessions (20 unless told; 0 keeps none)\n"
    "  --record FILE         play in the window and write every input the game reads to FILE\n"
    "  --replay FILE         replay the recorded session FILE without a window, exactly\n"
    "    --picture OUT.png   and write its last picture to OUT.png\n"
    "    --notes OUT.txt     and write the notes it played to OUT.txt, one a line\n"
    "  --watch [FILE]        watch the recorded session FILE (the last session kept when none\n"
    "                        is named) in the window: Space pauses, Right goes on to the next\n"
    "                        play, Escape ends\n"
    "  --help                show this text\n"
    "  --version             show the game's version\n";

std::string HelpText(bool installed, const std::string& folder, std::string_view saveFolderRule,
                     std::string_view sessionsRule, std::string_view sessions) {
  std::string text = kUsage;
  text += "\n"
          "Started in a folder that holds the game's data files, the game keeps its jackpot in\n"
          "jackpot.odf there, and F12 in the window saves the picture as quorva-0001.png,\n"
          "quorva-0002.png, ... there too. Started anywhere else, it plays as the installed game:\n"
          "its jackpot is kept in the save folder, ";
  text += saveFolderRule;
  text += ",\nand its pictures in the Pictures folder. Either way, every game in the window is kept\n"
          "as a recorded session, the newest 20 (see --keep), in\n";
  text += sessionsRule;
  text += ",\nhere ";
  text += sessions;
  text += "; quorva --watch plays the last one again.\n\n";
  text += installed ? "Started here, it keeps its jackpot in the save folder "
                    : "Started here, it keeps its jackpot in the data folder ";
  text += folder;
  text += "\n";
  return text;
}

const char* const kVersion = QUORVA_VERSION;

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& why) {
  options = Options{};
  bool record = false, replay = false, watch = false, keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
        why = std::string(arg) + " needs a file name";
        return false;
      }
      if (!into.empty()) {
        why = std::string(arg) + " is given twice";
        return false;
      }
      into = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      options.mode = Options::Mode::kHelp;
      return true;
    } else if (arg == "--version") {
      options.mode = Options::Mode::kVersion;
      return true;
    } else if (arg == "--record" || arg == "--replay" || arg == "--watch") {
      const char* before = record ? "--record" : replay ? "--replay" : watch ? "--watch" : nullptr;
      if (before != nullptr) {
        why = arg == before ? std::string(arg) + " is given twice"
                            : std::string(before) + " and " + std::string(arg) + " cannot go together";
        return false;
      }
      if (arg == "--watch") {
        // The file is optional: without one, the last session kept.
        if (i + 1 < argc && argv[i + 1][0] != '\0' && argv[i + 1][0] != '-') options.recording = argv[++i];
        watch = true;
        continue;
      }
      if (!value(options.recording)) return false;
      (arg == "--record" ? record : replay) = true;
    } else if (arg == "--keep") {
      if (keep) {
        why = "--keep is given twice";
        return false;
      }
      const std::string_view n = i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
      int count = 0;
      bool digits = !n.empty() && n.size() <= 5;
      for (char c : n) digits = digits && c >= '0' && c <= '9';
      if (digits) {
        for (char c : n) count = count * 10 + (c - '0');
      }
      if (!digits || count > kMostKeptSessions) {
        why = "--keep needs a number of sessions from 0 to " + std::to_string(kMostKeptSessions);
        return false;
      }
      options.keep = count;
      keep = true;
      ++i;
    } else if (arg == "--picture") {
      if (!value(options.picture)) return false;
    } else if (arg == "--notes") {
      if (!value(options.notes)) return false;
    } else {
      why = arg.size() > 0 && arg[0] == '-' ? "unknown option " + std::string(arg)
                                            : "unexpected argument " + std::string(arg);
      return false;
    }
  }
  if (!replay && (!options.picture.empty() || !options.notes.empty())) {
    why = std::string(options.picture.empty() ? "--notes" : "--picture") + " goes with --replay";
    return false;
  }
  if (keep && (record || replay || watch)) {
    why = std::string("--keep goes with a game in the window, not with ") +
          (record ? "--record" : replay ? "--replay" : "--watch");
    return false;
  }
  options.mode = record   ? Options::Mode::kRecord
                 : replay ? Options::Mode::kReplay
                 : watch  ? Options::Mode::kWatch
                          : Options::Mode::kPlay;
  return true;
}

namespace {

bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error);
  const fs::path whole = fs::weakly_canonical(fs::absolute(a, error), error);
  if (error) return false;
  return whole == fs::weakly_canonical(fs::absolute(b, error), error) && !error;
}

}  // namespace

// MendOutputsNeverOverOwnFiles: --picture, --notes and --record never write
// over the jackpot file, a data file or the recording being replayed.
std::string OutputOverOwnFile(const Options& options, const std::vector<OwnFile>& own) {
  std::vector<OwnFile> files = own;
  if (options.mode == Options::Mode::kReplay) files.push_back({"the recording being replayed", options.recording});
  const struct {
    const char* option;
    std::string path;
  } outputs[] = {{"--picture", options.picture},
                 {"--notes", options.notes},
                 {"--record", options.mode == Options::Mode::kRecord ? options.recording : std::string()}};
  for (const auto& out : outputs) {
    if (out.path.empty()) continue;
    for (const OwnFile& file : files)
      if (SameFile(out.path, file.path))
        return std::string(out.option) + " " + out.path + " would write over " + file.what + " " + file.path;
  }
  return {};
}

}  // namespace app
