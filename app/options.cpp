// The game's command line.
#include "app/options.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace app {

// Turns the argument list into an Options and checks the files those options would write.
// ParseOptions reads the arguments from left to right and tests their combinations only at the
// end, so the order of the options is free. Outputs lists the paths to be written, and
// OutputOverOwnFile and OutputNotOrdinary both walk that list, so an output added there is covered
// by both. Begin calls the two in that order before a replay or a recording starts, and ends the
// program on the first message. OpenOutput then judges the path again when it is opened.
const char* const kUsage =
    "usage: quorva [--classic] [[--speak] [--keep N | --record FILE] | --replay FILE [--picture OUT.png]\n"
    "              [--notes OUT.txt] [--speech OUT.txt] | --watch [FILE] | --help | --version]\n"
    "\n"
    "  (no option)           play in the window, keeping the game as a session\n"
    "  --classic             play the classic game, whatever the settings file says\n"
    "  --speak               and speak the table in words, for this run (see speech below)\n"
    "  --keep N              keep the newest N sessions (0 keeps none), whatever the settings say\n"
    "  --record FILE         play in the window and write every input the game reads to FILE\n"
    "  --replay FILE         replay the recorded session FILE without a window, exactly\n"
    "    --picture OUT.png   and write its last picture to OUT.png\n"
    "    --notes OUT.txt     and write the notes it played to OUT.txt, one a line\n"
    "    --speech OUT.txt    and write what it said in words to OUT.txt, one sentence a line\n"
    "  --watch [FILE]        watch the recorded session FILE (the last session kept when none\n"
    "                        is named) in the window: Space pauses, Right goes on to the next\n"
    "                        play, Escape ends\n"
    "  --help                show this text\n"
    "  --version             show the game's version\n";

// Where the installed game keeps its settings, as the player would look for them.
#ifdef _WIN32
constexpr const char* kSettingsFolderRule = "the save folder";
#else
// HelpText sets this between "of " and ":", so it breaks its own line and has no line end of its
// own.
constexpr const char* kSettingsFolderRule = "$XDG_CONFIG_HOME/quorva (~/.config/quorva) for the installed game,\n"
                                            "the data folder for a game started in it";
#endif

// The two rules say where files go in general, while `folder` and `sessions` are the paths of this
// start. Begin takes those from FindPlaces, which makes no folder, so asking for help leaves the
// disk as it was.
std::string HelpText(bool installed, const std::string& folder, std::string_view saveFolderRule,
                     std::string_view sessionsRule, std::string_view sessions) {
  std::string text = kUsage;
  text += "\n"
          "Started in a folder that holds the game's data files, the game keeps its jackpot in\n"
          "jackpot.odf there, and F12 in the window saves the picture as quorva-0001.png,\n"
          "quorva-0002.png, ... there too. Started anywhere else, it plays as the installed game:\n"
          "its jackpot is kept in the save folder, ";
  text += saveFolderRule;
  // The numbers in this text are written out, not taken from constants such as kMostKeptSessions,
  // so a changed limit or default has to be changed here by hand as well.
  text += ",\nand its pictures in the Pictures folder. Either way, every game in the window is kept\n"
          "as a recorded session, the newest 20 (see keep and --keep), in\n";
  text += sessionsRule;
  text += ",\nhere ";
  text += sessions;
  text += "; quorva --watch plays the last one again.\n\n";
  text += "Settings, in settings.ini (section [quorva]) of ";
  text += kSettingsFolderRule;
  text += ":\n"
          "  pace = classic | brisk      brisk plays every note, pause and roll four times as fast\n"
          "  presses = as-one | each     each counts every press made during an action, in turn\n"
          "  sound = on | off\n"
          "  speech = off | on           on speaks the table in words in the window (--speak: this run)\n"
          "  volume = 0 .. 100\n"
          "  keep = 0 .. 10000           the newest sessions kept (20 unless told; 0 keeps none)\n"
          "In the window F5 switches the sound on or off, F2 the speech, and F6 the pace (a recorded\n"
          "game, as a kept session is, keeps its own: F6 sets the next game's); each change is kept\n"
          "in the file.\n"
          "Without the file, or with --classic, the game is the classic one.\n\n";
  text += installed ? "Started here, it keeps its jackpot in the save folder "
                    : "Started here, it keeps its jackpot in the data folder ";
  text += folder;
  text += "\n";
  return text;
}

const char* const kVersion = QUORVA_VERSION;

// On false, `options` may be half filled and its mode is still kPlay, so a caller must not go on
// with it. --help and --version return at once: what follows them is not read, but a mistake
// before them is still reported.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& why) {
  options = Options{};
  bool record = false, replay = false, watch = false, keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string& into) {
      // An empty name is refused here, which lets a non-empty `into` mean below that the option
      // was already given.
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
      // At most one of the three flags is ever set, because a second such option ends here.
      // "--record a --watch" gives "--record and --watch cannot go together", and "--watch
      // --watch" gives "--watch is given twice".
      const char* before = record ? "--record" : replay ? "--replay" : watch ? "--watch" : nullptr;
      if (before != nullptr) {
        why = arg == before ? std::string(arg) + " is given twice"
                            : std::string(before) + " and " + std::string(arg) + " cannot go together";
        return false;
      }
      // An argument that begins with a dash stays an option of its own: in "--watch --speak" no
      // file is taken, the recording stays empty, and Begin looks up the last session.
      if (arg == "--watch") {
        // The file is optional: without one, the last session kept.
        if (i + 1 < argc && argv[i + 1][0] != '\0' && argv[i + 1][0] != '-') options.recording = argv[++i];
        watch = true;
        continue;
      }
      if (!value(options.recording)) return false;
      (arg == "--record" ? record : replay) = true;
    } else if (arg == "--classic") {
      options.classic = true;
    } else if (arg == "--keep") {
      if (keep) {
        why = "--keep is given twice";
        return false;
      }
      const std::string_view n = i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
      int count = 0;
      // At most five digits are read, so the sum stays at 99999 or less and cannot overflow before
      // it is compared with the limit. "250" grows as 2, 25, 250.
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
      // The flag is kept apart from options.keep, whose -1 tells Begin to use the settings file's
      // number; 0 is a real choice that keeps none.
      keep = true;
      ++i;
    } else if (arg == "--picture") {
      if (!value(options.picture)) return false;
    } else if (arg == "--notes") {
      if (!value(options.notes)) return false;
    } else if (arg == "--speech") {
      if (!value(options.speech)) return false;
    } else if (arg == "--speak") {
      options.speak = true;
    } else {
      why = arg.size() > 0 && arg[0] == '-' ? "unknown option " + std::string(arg)
                                            : "unexpected argument " + std::string(arg);
      return false;
    }
  }
  // These checks wait until every argument is read, so "--notes n.txt --replay s.txt" is as good
  // as the other way round.
  if (replay && options.speak) {
    why = "--speak goes with the window, not with --replay (--speech FILE writes what it says)";
    return false;
  }
  if (!replay) {
    for (const auto& [given, option] : {std::pair{&options.picture, "--picture"}, std::pair{&options.notes, "--notes"},
                                        std::pair{&options.speech, "--speech"}})
      if (!given->empty()) {
        why = std::string(option) + " goes with --replay";
        return false;
      }
  }
  // Only a plain game reaches sessions::Start in Begin, so a number given with another mode would
  // have no effect.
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

// Two files that both exist are compared as files, so a link or another spelling of the path still
// matches. If either is missing, the full paths are compared with their existing part resolved:
// started in /data, "./jackpot.odf" and "/data/jackpot.odf" are the same even before the file is
// made.
bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error);
  const fs::path whole = fs::weakly_canonical(fs::absolute(a, error), error);
  if (error) return false;
  // The second path is worked out before `error` is read, so a failure there also gives false.
  return whole == fs::weakly_canonical(fs::absolute(b, error), error) && !error;
}

// Every file the options write: each output by its option and path, as it
// is written (the output itself, or its temporary name).
struct Output {
  const char* option;
  std::string path;
  // Equals `path` except for a temporary name; OutputOverOwnFile compares the two to decide
  // whether to add "written first as".
  std::string written;
};

std::vector<Output> Outputs(const Options& options) {
  std::vector<Output> outputs;
  if (!options.picture.empty()) outputs.push_back({"--picture", options.picture, options.picture});
  // Notes and speech are listed twice, as both names get written: "out.txt" and "out.txt.part".
  if (!options.notes.empty()) {
    outputs.push_back({"--notes", options.notes, options.notes});
    outputs.push_back({"--notes", options.notes, TemporaryName(options.notes)});
  }
  if (!options.speech.empty()) {
    outputs.push_back({"--speech", options.speech, options.speech});
    outputs.push_back({"--speech", options.speech, TemporaryName(options.speech)});
  }
  // Only in this mode is the recording an output; --replay and --watch read it.
  if (options.mode == Options::Mode::kRecord && !options.recording.empty())
    outputs.push_back({"--record", options.recording, options.recording});
  return outputs;
}

}  // namespace

// MendOutputsNeverOverOwnFiles: --picture, --notes, --speech and --record never write
// over the jackpot file, a data file or the recording being replayed.
std::string OutputOverOwnFile(const Options& options, const std::vector<OwnFile>& own) {
  std::vector<OwnFile> files = own;
  // The replay reads this file, so it is protected like the game's own. With "--replay s.part
  // --notes s", the second entry of --notes matches, and the message says "--notes s (written
  // first as s.part)".
  if (options.mode == Options::Mode::kReplay) files.push_back({"the recording being replayed", options.recording});
  for (const Output& out : Outputs(options)) {
    for (const OwnFile& file : files)
      if (SameFile(out.written, file.path))
        return std::string(out.option) + " " + out.path +
               (out.written == out.path ? "" : " (written first as " + out.written + ")") + " would write over " +
               file.what + " " + file.path;
  }
  return {};
}

// Added to the whole path, so the file stays in the output's folder. Whoever writes the output has
// to take the name from here, since the checks look at this one.
std::string TemporaryName(const std::string& output) { return output + ".part"; }

// MendOutputsOnlyOrdinaryFiles: an output and its temporary name are each
// missing or an ordinary file of one name: never a link (followed, it
// writes elsewhere), a file of other names (writing it changes them too), a
// named pipe (its open waits for a reader), a device or a folder.
std::string OutputNotOrdinary(const Options& options) {
  namespace fs = std::filesystem;
  for (const Output& out : Outputs(options)) {
    std::error_code error;
    // symlink_status looks at the link itself; status would follow it and report its target.
    const fs::file_status status = fs::symlink_status(out.written, error);
    const char* what = nullptr;
    if (error || status.type() == fs::file_type::not_found) continue;
    // The link count is asked last, of regular files only, as folders commonly have a count above
    // one. A failed count returns the largest number, so `error` must be tested too.
    if (status.type() == fs::file_type::symlink) what = "a link";
    else if (status.type() == fs::file_type::fifo) what = "a named pipe";
    else if (status.type() == fs::file_type::directory) what = "a folder";
    else if (status.type() != fs::file_type::regular) what = "not an ordinary file";
    else if (fs::hard_link_count(out.written, error) > 1 && !error) what = "a file of more than one name (a hard link)";
    if (!what) continue;
    return std::string(out.option) + " " + out.path + ": " + out.written + " is " + what +
           "; the game writes its outputs only as ordinary files of their own";
  }
  return {};
}

std::FILE* OpenOutput(const std::string& path, std::string& why) {
  // Further down, an empty `why` means that nothing has been refused yet, so text left by the
  // caller must go.
  why.clear();
#ifdef _WIN32
  // No named pipe or device lives among this system's files: what it is is
  // asked of its name.
  Options options;
  // The picture stands in for any output because it adds just one entry to Outputs, with no
  // temporary name.
  options.picture = path;
  if (!OutputNotOrdinary(options).empty()) {
    why = "it is not an ordinary file of its own";
    return nullptr;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) why = std::strerror(errno);
  return file;
#else
  // Never through a link, never waiting for a pipe's reader; what it is
  // is then asked of what was opened.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  // The open does not empty the file, as its kind is not yet known. ELOOP comes from O_NOFOLLOW at
  // a link, and ENXIO from O_NONBLOCK at a pipe nobody reads; a pipe with a reader does open and
  // is refused below.
  if (fd == -1) {
    why = errno == ELOOP ? "it is a link" : errno == ENXIO ? "it is a named pipe" : std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  // Asked of the descriptor, not the name, so the answer holds for the very file that will be
  // written even if the name changes meanwhile. `st` is read only when fstat succeeded.
  if (fstat(fd, &st) != 0) why = std::strerror(errno);
  else if (!S_ISREG(st.st_mode)) why = "it is not an ordinary file";
  else if (st.st_nlink != 1) why = "it is a file of more than one name (a hard link)";
  // The order matters: a refused file is never emptied, and the stream is made only after the
  // emptying worked. From then on the stream owns the descriptor, and the caller's fclose closes
  // both.
  std::FILE* file = why.empty() && ftruncate(fd, 0) == 0 ? fdopen(fd, "wb") : nullptr;
  if (!file) {
    // An empty `why` here means ftruncate or fdopen failed; errno is read before close, which may
    // change it.
    if (why.empty()) why = std::strerror(errno);
    close(fd);
  }
  return file;
#endif
}

}  // namespace app
