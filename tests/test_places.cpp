// Where the game finds its data and keeps its files, and the advice below an
// error report, on folders the tests make.
#include "app/places.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/options.h"
#include "present/file_names.h"
#include "temp_folder.h"
#include "unprivileged.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The tests pass this to ChoosePlaces as the folder of installed data and expect it back unchanged
// as places.data.
constexpr const char* kInstalled = "/usr/share/games/quorva";

// Parent folders are made first because an output stream does not create them. The stream
// truncates, so an existing file ends up holding just these bytes, or nothing with the default
// argument.
void Touch(const fs::path& path, const std::string& bytes = {}) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// An environment of the variables given, nothing else.
app::Environment Env(std::map<std::string, std::string> vars) {
  // The map moves into the returned function, so the pointers it hands out stay good as long as
  // that function object lives.
  return [vars = std::move(vars)](const char* name) -> const char* {
    const auto it = vars.find(name);
    // An absent name gives null, while a variable set to "" gives a pointer to an empty string.
    // The cases below need the two kept apart.
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

// The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky. A
// failed stat gives -1, which equals no real mode, so a missing folder fails a comparison instead
// of passing it.
int Mode(const fs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// The contents of the current folder decide the outcome: one panel or one font file makes it a
// folder of data, and a font's name counts in either case of letters. A saved jackpot or a picture
// does not count.
TEST(Places, MendNoJackpotWithoutDataInstalledOutsideAFolderOfData) {
  const struct {
    std::vector<std::string> files;
    bool installed;
  } cases[] = {
      {{}, true},
      {{"jackpot.odf", "notes.txt", "quorva-0001.png"}, true},  // nothing of the data
      {{"tern.scr"}, false},
      {{"terntwo.scr"}, false},
      {{"quorva.fon"}, false},  // the missing panels are reported there, as always
      {{"OTHER.FON"}, false},   // the game takes any font file
  };
  for (const auto& c : cases) {
    // A new folder for each case, so that a data file from one case cannot decide the next.
    quorva_test::TempFolder folder;
    for (const auto& f : c.files) Touch(folder.path() / f);
    const app::Places places =
        app::ChoosePlaces(folder.path().string(), kInstalled, Env({{"HOME", "/home/player"}}));
    // The first file stands for the case in failure messages; the empty list is tested first
    // because it has no element 0.
    const std::string what = c.files.empty() ? "an empty folder" : c.files[0];
    EXPECT_EQ(places.installed, c.installed) << what;
    EXPECT_EQ(places.current, folder.path().string());
    if (c.installed) {
      EXPECT_EQ(places.data, kInstalled) << what;
      EXPECT_EQ(places.save, "/home/player/.local/share/quorva") << what;
      EXPECT_EQ(places.pictures, "/home/player") << what;
    } else {
      // Everything in the current folder, as always.
      EXPECT_EQ(places.data, "") << what;
      // An empty save or pictures path stands for the current folder, which is why it is expected
      // here and not the folder's own path.
      EXPECT_EQ(places.save, "") << what;
      EXPECT_EQ(places.pictures, "") << what;
    }
  }
}

// An empty or relative XDG_DATA_HOME counts as unset and the default under HOME is used. A
// trailing slash is not doubled: "/srv/games/" gives "/srv/games/quorva".
TEST(Places, SaveFolderFollowsAnAbsoluteXdgDataHome) {
  quorva_test::TempFolder folder;  // holds no data
  const struct {
    std::map<std::string, std::string> env;
    const char* save;
  } cases[] = {
      {{{"HOME", "/home/p"}}, "/home/p/.local/share/quorva"},
      {{{"HOME", "/home/p"}, {"XDG_DATA_HOME", ""}}, "/home/p/.local/share/quorva"},
      {{{"HOME", "/home/p"}, {"XDG_DATA_HOME", "data"}}, "/home/p/.local/share/quorva"},
      {{{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/srv/games/"}}, "/srv/games/quorva"},
      {{{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/d"}}, "/d/quorva"},
  };
  for (const auto& c : cases) {
    const auto it = c.env.find("XDG_DATA_HOME");
    // The parentheses are needed because << binds tighter than the conditional operator.
    EXPECT_EQ(app::ChoosePlaces(folder.path().string(), kInstalled, Env(c.env)).save, c.save)
        << "XDG_DATA_HOME " << (it == c.env.end() ? "unset" : "'" + it->second + "'");
  }
}

// Unlike the save folder, which is empty when the game runs in a folder of data, the sessions
// folder must be the same full path both ways. Each case is therefore asked of both folders.
TEST(Places, SessionsFollowAnAbsoluteXdgStateHomeEitherWayTheGameRuns) {
  quorva_test::TempFolder installed;  // holds no data
  quorva_test::TempFolder data;
  // One data file is enough for ChoosePlaces to take this folder as the game's own.
  Touch(data.path() / quorva::kFontFile);
  const struct {
    std::map<std::string, std::string> env;
    const char* sessions;
  } cases[] = {
      {{{"HOME", "/home/p"}}, "/home/p/.local/state/quorva/sessions"},
      {{{"HOME", "/home/p"}, {"XDG_STATE_HOME", ""}}, "/home/p/.local/state/quorva/sessions"},
      {{{"HOME", "/home/p"}, {"XDG_STATE_HOME", "state"}}, "/home/p/.local/state/quorva/sessions"},
      {{{"HOME", "/home/p"}, {"XDG_STATE_HOME", "/s"}}, "/s/quorva/sessions"},
  };
  for (const auto& c : cases) {
    const auto it = c.env.find("XDG_STATE_HOME");
    const std::string what = "XDG_STATE_HOME " + (it == c.env.end() ? "unset" : "'" + it->second + "'");
    EXPECT_EQ(app::ChoosePlaces(installed.path().string(), kInstalled, Env(c.env)).sessions, c.sessions) << what;
    EXPECT_EQ(app::ChoosePlaces(data.path().string(), kInstalled, Env(c.env)).sessions, c.sessions) << what;
  }
  // Said alike by --help and the manual page.
  const std::string help = app::HelpText(true, "/s", app::SaveFolderRule(), app::SessionsFolderRule(), "/h/s");
  // If the page cannot be opened the string stays empty, and the substring checks below fail on
  // it.
  std::ifstream in(fs::path(QUORVA_SOURCE_DIR) / "docs/quorva.6", std::ios::binary);
  // The extra parentheses around the first iterator keep this line from being read as the
  // declaration of a function.
  const std::string manual((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const std::string& text : {help, manual}) {
    EXPECT_THAT(text, HasSubstr(app::kSessionsFolder));
    EXPECT_THAT(text, HasSubstr(app::kDefaultSessionsFolder));
  }
}

// The save folder as the player reads of it: the rule and its default are
// where the game keeps its jackpot, and --help, the manual page and the
// README say the same.
TEST(Places, TheSaveFolderIsSaidAlikeByHelpTheManualAndTheReadme) {
  quorva_test::TempFolder folder;  // holds no data
  // Replaces the first occurrence only. If the placeholder is not in the text, find gives npos and
  // replace throws, so a constant that loses its "~" or "$XDG_DATA_HOME" fails the test.
  auto replaced = [](std::string text, const std::string& what, const std::string& by) {
    return text.replace(text.find(what), what.size(), by);
  };
  // The constants shown to the player are checked against real results: with "~" turned into
  // "/home/p", the default must be exactly the folder ChoosePlaces picks for that HOME.
  EXPECT_EQ(app::ChoosePlaces(folder.path().string(), kInstalled, Env({{"HOME", "/home/p"}})).save,
            replaced(app::kDefaultSaveFolder, "~", "/home/p"));
  EXPECT_EQ(app::ChoosePlaces(folder.path().string(), kInstalled,
                              Env({{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/d"}}))
                .save,
            replaced(app::kSaveFolder, "$XDG_DATA_HOME", "/d"));

  auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string help = app::HelpText(true, "/home/p/.local/share/quorva", app::SaveFolderRule(),
                                         app::SessionsFolderRule(), "/home/p/.local/state/quorva/sessions");
  // Only the help text must hold the whole rule word for word; the manual page and the README need
  // just the two folder names checked below.
  EXPECT_THAT(help, HasSubstr(app::SaveFolderRule()));
  const struct {
    const char* name;
    std::string text;
  } documents[] = {
      {"--help", help},
      {"docs/quorva.6", read(fs::path(QUORVA_SOURCE_DIR) / "docs/quorva.6")},
      {"README.md", read(fs::path(QUORVA_SOURCE_DIR) / "README.md")},
  };
  for (const auto& d : documents) {
    EXPECT_THAT(d.text, HasSubstr(app::kSaveFolder)) << d.name;
    EXPECT_THAT(d.text, HasSubstr(app::kDefaultSaveFolder)) << d.name;
  }
}

TEST(Places, PicturesGoToThePicturesFolderWhenThereIsOne) {
  quorva_test::TempFolder folder;
  const fs::path home = folder.path() / "home";
  const fs::path config = folder.path() / "config";
  // Only Bilder is made, so the case that names Missing points to a folder that does not exist and
  // falls back to the home folder.
  fs::create_directories(home / "Bilder");
  const struct {
    const char* dirs;  // user-dirs.dirs in the config folder; null: none
    fs::path pictures;
  } cases[] = {
      {nullptr, home},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home / "Bilder"},
      {"XDG_PICTURES_DIR=\"$HOME/Missing\"\n", home},  // not there: the home folder
      {"XDG_PICTURES_DIR=\"relative\"\n", home},
  };
  // The folder stays empty so that ChoosePlaces takes the installed way; in a folder of data,
  // pictures would be empty whatever the configuration says.
  fs::create_directories(folder.path() / "play");
  for (const auto& c : cases) {
    // Clears the file of the case before, so that a case with null dirs really has none.
    fs::remove_all(config);
    if (c.dirs) Touch(config / "user-dirs.dirs", c.dirs);
    const app::Places places = app::ChoosePlaces(
        (folder.path() / "play").string(), kInstalled,
        Env({{"HOME", home.string()}, {"XDG_CONFIG_HOME", config.string()}}));
    EXPECT_EQ(places.pictures, c.pictures.string()) << (c.dirs ? c.dirs : "no user-dirs.dirs");
  }
}

TEST(Places, SaveFolderIsMadeForThePlayerAlone) {
  quorva_test::TempFolder folder;
  fs::create_directories(folder.path() / "home");
  // Set outright because the mode from create_directories depends on the umask, and the check at
  // the end needs a known value that differs from 0700.
  fs::permissions(folder.path() / "home", fs::perms(0755));
  const fs::path save = folder.path() / "home/.local/share/quorva";
  std::string why;
  ASSERT_TRUE(app::MakeSaveFolder(save.string(), why)) << why;
  // The folders made on the way get the same private mode as the last one, not the umask's
  // default.
  EXPECT_EQ(Mode(folder.path() / "home/.local"), 0700);
  EXPECT_EQ(Mode(folder.path() / "home/.local/share"), 0700);
  EXPECT_EQ(Mode(save), 0700);
  EXPECT_EQ(Mode(folder.path() / "home"), 0755) << "a folder that was there is left as it was";
  // Again: it is there.
  EXPECT_TRUE(app::MakeSaveFolder(save.string(), why)) << why;
  // A file where the folder should be.
  Touch(folder.path() / "file");
  // Nothing can be made beneath a regular file, so the call must fail and give a reason that names
  // the path.
  EXPECT_FALSE(app::MakeSaveFolder((folder.path() / "file/quorva").string(), why));
  EXPECT_THAT(why, HasSubstr("file"));
}

// Each case builds a save folder, asks CanWrite from a child process without root's rights, and
// compares the exit code. The child is needed because root passes over the mode bits, which would
// make the read-only cases look writable.
TEST(Places, MendUnwritableSaveFoundAtStartByItsFileAndFolder) {
  quorva_test::TempFolder folder;
  // The child may run as another user, who must be able to pass through this folder to reach the
  // save folder.
  fs::permissions(folder.path(), fs::perms(0755));
  const struct {
    const char* what;
    int folderMode;
    int fileMode;  // -1: no jackpot file
    bool writable;
    bool immutable = false;  // a file no one may change, whatever its mode (set by root only)
  } cases[] = {
      {"a folder of the player's, no file yet", 0700, -1, true},
      {"a jackpot file that can be written", 0700, 0600, true},
      {"a read-only jackpot file", 0700, 0400, false},
      {"a read-only folder, no file yet", 0500, -1, false},
      {"a read-only folder, its jackpot file writable", 0500, 0600, true},
      // Only an open for writing tells: its mode says it may be written.
      {"an immutable jackpot file of mode 0600", 0700, 0600, false, true},
  };
  // The file system's flag that keeps a file from any change, on or off.
  const auto setImmutable = [](const fs::path& file, bool on) {
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    // The present flags are read first so that only the immutable bit changes. The comma
    // expression stores the new value and then writes it, and the chain stops at the first step
    // that fails.
    const bool set = fd != -1 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd != -1) close(fd);
    return set;
  };
  for (const auto& c : cases) {
    const fs::path save = folder.path() / "save";
    fs::create_directory(save);
    // The file is written before its mode is set, since a 0400 file could not be opened for
    // writing afterwards without root.
    if (c.fileMode >= 0) {
      Touch(save / quorva::kJackpotFile, "12345678");
      fs::permissions(save / quorva::kJackpotFile, fs::perms(c.fileMode));
    }
    // The folder's mode comes after the file is made, because a 0500 folder takes no new files
    // from an ordinary user.
    fs::permissions(save, fs::perms(c.folderMode));
    if (geteuid() == 0) {  // the folder and file are the player's, whom the child becomes
      ASSERT_EQ(chown(save.c_str(), 65534, 65534), 0);
      if (c.fileMode >= 0) {
        ASSERT_EQ(chown((save / quorva::kJackpotFile).c_str(), 65534, 65534), 0);
      }
    }
    // This has to follow the chmod and chown, which an immutable file refuses. The flag is tried
    // only as root and only for the case that asks for it.
    if (c.immutable && (geteuid() != 0 || !setImmutable(save / quorva::kJackpotFile, true))) {
      fs::remove_all(save);
      continue;  // only root may set the flag, on a file system that has it
    }
    const pid_t pid = fork();
    // The exit code carries the answer: 0 for writable, 1 for not, and 3 when the privileges could
    // not be dropped, which matches neither expectation and so fails the case. _exit ends the
    // child without running the parent's cleanup, such as the removal of the temporary folder.
    if (pid == 0) _exit(quorva_test::DropPrivileges() ? (app::CanWrite(save.string()) ? 0 : 1) : 3);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << c.what;
    EXPECT_EQ(WEXITSTATUS(status), c.writable ? 0 : 1) << c.what;
    // The flag must come off before remove_all below, as an immutable file cannot be deleted even
    // by root.
    if (c.immutable) {
      EXPECT_TRUE(setImmutable(save / quorva::kJackpotFile, false)) << c.what;
    }
    // Gives the owner full rights again, so that a 0500 folder can be listed and emptied.
    fs::permissions(save, fs::perms::owner_all);
    // CanWrite must leave nothing behind: one entry remains if the case made a jackpot file,
    // otherwise none.
    EXPECT_EQ(std::distance(fs::directory_iterator(save), fs::directory_iterator()), c.fileMode >= 0 ? 1 : 0)
        << c.what << ": the probe is gone";
    fs::remove_all(save);
  }
}

TEST(Places, AdviceNamesTheFileAndTheFoldersSearched) {
  quorva_test::TempFolder folder;
  const fs::path data = folder.path() / "data";
  fs::create_directories(data);
  const std::vector<std::string> dataFiles = {quorva::kFontFile, quorva::kPanelFiles[0], quorva::kPanelFiles[1],
                                               quorva::kPanelFiles[2]};
  for (const std::string& name : dataFiles) fs::copy_file(fs::path(QUORVA_SOURCE_DIR) / "data" / name, data / name);
  const std::string current = (folder.path() / "home").string();
  // The members are filled by position, so a change to their order in app::Places changes what
  // these values mean. The first four are installed, current, data and save.
  const app::Places installed{true, current, data.string(), "/home/p/.local/share/quorva", "/home/p", "/home/p", ""};
  // With data and save empty, paths in the advice must be built from the current folder, here the
  // data folder itself.
  const app::Places here{false, data.string(), "", "", "", "", ""};

  const struct {
    const char* what;
    // A plain function pointer, so the lambdas capture nothing and receive the folder as an
    // argument; null leaves the files whole.
    void (*spoil)(const fs::path& data);
    const app::Places* places;
    const char* error;
    const char* module;
    std::vector<std::string> says;  // empty: no advice
  } cases[] = {
      {"a missing panel, installed", [](const fs::path& d) { fs::remove(d / "ternone.scr"); }, &installed,
       "File not found", "ternscrn", {"ternone.scr is missing", data.string(), current}},
      {"a missing panel, in the folder", [](const fs::path& d) { fs::remove(d / "tern.scr"); }, &here,
       "File not found", "ternscrn", {"tern.scr is missing", "looked in " + data.string()}},
      {"a damaged panel", [](const fs::path& d) { Touch(d / "terntwo.scr", "\xFD\1\2"); }, &installed,
       "Bad file mode", "ternscrn", {(data / "terntwo.scr").string() + " is not a panel image"}},
      {"no font file", [](const fs::path& d) { fs::remove(d / "quorva.fon"); }, &installed,
       "Illegal function call", "pfnts", {"*.fon", data.string(), current}},
      {"the lock of another game", nullptr, &installed, "Permission denied", "jackpot",
       {"another game is using the jackpot file /home/p/.local/share/quorva/jackpot.odf"}},
      {"the lock, in the folder", nullptr, &here, "Permission denied", "jackpot",
       {"another game is using the jackpot file " + data.string() + "/jackpot.odf"}},
      {"no save folder, installed", nullptr, &installed, "Path not found", "jackpot",
       {"/home/p/.local/share/quorva/jackpot.odf is missing", app::kChooseSaveFolder}},
      {"a jackpot file that cannot be written, installed", nullptr, &installed, "Path/File access error",
       "jackpot", {"/home/p/.local/share/quorva/jackpot.odf cannot be", app::kChooseSaveFolder}},
      {"a jackpot file that cannot be written, in the folder", nullptr, &here, "Path/File access error",
       "jackpot", {data.string() + "/jackpot.odf cannot be read and written; check it and its folder"}},
      {"an overflow", nullptr, &installed, "Overflow", "quorva", {}},
      {"panels that read well", nullptr, &installed, "Out of memory", "ternscrn", {}},
  };
  for (const auto& c : cases) {
    // Puts back what an earlier case removed or damaged, so that each case starts from whole files
    // with at most its own fault.
    for (const std::string& name : dataFiles)
      fs::copy_file(fs::path(QUORVA_SOURCE_DIR) / "data" / name, data / name,
                    fs::copy_options::overwrite_existing);
    if (c.spoil) c.spoil(data);
    // The error and module do not say which panel failed: the first two cases pass the same pair
    // but expect different file names, so the advice has to come from the files in the folder.
    const std::string advice = app::Advice(*c.places, c.error, c.module);
    if (c.says.empty()) {
      EXPECT_EQ(advice, "") << c.what;
      // Empty advice would fail the prefix check below, so these cases end here.
      continue;
    }
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix.
    EXPECT_EQ(advice.rfind("quorva: ", 0), 0u) << c.what << ": " << advice;
    EXPECT_EQ(advice.find('\n'), std::string::npos) << c.what << ": one line";
    for (const auto& part : c.says) EXPECT_THAT(advice, HasSubstr(part)) << c.what;
  }
}

// MendAdviceBesideAQualifiedSave: a save's report that says more after its
// error still has the error's advice.
TEST(Places, MendAdviceBesideAQualifiedSaveReport) {
  // Only the current folder is given, so the jackpot file in the advice must be
  // /p/game/jackpot.odf.
  const app::Places here{false, "/p/game", "", "", "", "", ""};
  const struct {
    const char* error;
    const char* says;
  } cases[] = {
      {"Disk full (the save may have been kept)", "no room is left for the jackpot file /p/game/jackpot.odf"},
      {"Disk full (the jackpot file is left damaged)", "no room is left for the jackpot file /p/game/jackpot.odf"},
      {"Path/File access error (the save may have been kept)", "cannot be read and written"},
  };
  // The words in brackets must not hide the error before them: both "Disk full" reports lead to
  // the same advice, though their endings differ.
  for (const auto& c : cases) EXPECT_THAT(app::Advice(here, c.error, "jackpot"), HasSubstr(c.says)) << c.error;
}

}  // namespace
