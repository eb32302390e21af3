// The jackpot file: its 8 bytes, what it leaves alone, and every way it fails.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>

#include "game_fixture.h"
#include "tests/unprivileged.h"

namespace {

using namespace quorva_test;
using quorva::jackpot;
using quorva::LoadJackpot;
using quorva::Money;
using quorva::SaveJackpot;

const std::vector<std::uint8_t> k1000_01 = {0xE4, 0x96, 0x98, 0, 0, 0, 0, 0};

class Jackpot : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::Reset();
    quorva::ClearGameState();
  }
  TempFolder folder_;
};

// Runs f in a child process (as an unprivileged user when asked and we are
// root) and returns the error it stopped with, or "" when it did not stop.
std::string InChild(const std::function<void()>& f, bool unprivileged = false) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    if (unprivileged && !DropPrivileges()) _exit(3);
    std::string result;
    try {
      f();
    } catch (const platform::headless::Ended& ended) {
      result = ended.error + "|" + ended.module;
    }
    if (write(pipeFds[1], result.data(), result.size()) < 0) _exit(4);
    _exit(0);
  }
  close(pipeFds[1]);
  std::string result;
  char buffer[256];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return result;
}

// The file's bytes, what they load as, and the bytes a save leaves: a
// missing file is made empty by the load and loads as 0; a short file reads
// as far as it goes; the units are little-endian two's complement; bytes
// after the eighth are never touched.
TEST_F(Jackpot, QuirkJackpotFileFormatByteForByteAtTheLoadAndTheSave) {
  using Bytes = std::vector<std::uint8_t>;
  Bytes tail(20);
  for (std::size_t i = 0; i < tail.size(); ++i) tail[i] = static_cast<std::uint8_t>(0xA0 + i);
  Bytes tailSaved = tail;
  std::copy(k1000_01.begin(), k1000_01.end(), tailSaved.begin());
  const struct {
    const char* what;
    std::optional<Bytes> before;  // nothing: no file
    std::int64_t loaded;
    std::optional<std::int64_t> saved;  // the jackpot saved; nothing: as loaded
    bool fresh;  // the file removed between the load and the save
    Bytes after;
  } cases[] = {
      {"no file", std::nullopt, 0, std::nullopt, false, Bytes(8, 0)},
      {"four bytes", Bytes{0x10, 0x27, 0, 0}, 10000, std::nullopt, false,
       {0x10, 0x27, 0, 0, 0, 0, 0, 0}},
      {"one byte", Bytes{0x05}, 5, 7, false, {7, 0, 0, 0, 0, 0, 0, 0}},
      {"empty", Bytes{}, 0, 10000100, false, k1000_01},
      {"1000.00", Bytes{0x80, 0x96, 0x98, 0, 0, 0, 0, 0}, 10000000, std::nullopt, true,
       {0x80, 0x96, 0x98, 0, 0, 0, 0, 0}},
      {"1000.01", k1000_01, 10000100, std::nullopt, true, k1000_01},
      {"-1.00", Bytes{0xF0, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -10000, std::nullopt, true,
       {0xF0, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"the largest", Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, INT64_MAX, std::nullopt,
       true, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"twenty bytes", tail, -6366218896703053408, 10000100, false, tailSaved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(quorva::kJackpotFile);
    if (c.before) WriteBytes(quorva::kJackpotFile, *c.before);
    jackpot = Money{123};
    jackpot = LoadJackpot();
    EXPECT_EQ(jackpot.units, c.loaded);
    // The load leaves the file as it was, or makes it empty.
    ASSERT_TRUE(fs::is_regular_file(quorva::kJackpotFile));
    EXPECT_EQ(ReadBytes(quorva::kJackpotFile), c.before.value_or(Bytes{}));
    if (c.saved) jackpot = Money{*c.saved};
    if (c.fresh) fs::remove(quorva::kJackpotFile);
    SaveJackpot(jackpot);
    EXPECT_EQ(ReadBytes(quorva::kJackpotFile), c.after);
  }
}

TEST_F(Jackpot, ReadOnlyFileLoadsButRefusesTheSave) {
  fs::permissions(folder_.path(), fs::perms::all);
  WriteBytes(quorva::kJackpotFile, k1000_01);
  fs::permissions(quorva::kJackpotFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string result = InChild(
      [] {
        jackpot = LoadJackpot();
        if (jackpot != Money{10000100}) throw platform::headless::Ended{9, "wrong load", ""};
        jackpot = Money{5};
        SaveJackpot(jackpot);
      },
      /*unprivileged=*/true);
  EXPECT_EQ(result, "Path/File access error|jackpot");
  EXPECT_EQ(ReadBytes(quorva::kJackpotFile), k1000_01);
}

// The folder the game runs in, with the rights a player may have given it.
// Each case runs in a child that enters the folder, sets its mode and gives
// up any superuser rights, which would pass every check.
TEST_F(Jackpot, FolderRightsDecideWhetherTheFileOpens) {
  const struct {
    const char* what;
    fs::perms mode;
    bool fileThere;
    const char* result;
  } cases[] = {
      {"no right to make the missing file", fs::perms(0555), false, "Path/File access error|jackpot"},
      {"no right to search the folder", fs::perms::none, true, "Path/File access error|jackpot"},
      // The file is opened by its name: the folder's list is not read.
      {"no right to list the folder", fs::perms(0333), true, "loaded|"},
  };
  fs::permissions(folder_.path(), fs::perms::all);
  for (const auto& c : cases) {
    fs::create_directory("locked");
    if (c.fileThere) WriteBytes("locked/jackpot.odf", k1000_01);
    fs::permissions("locked", fs::perms::all);
    const std::string result = InChild([&c] {
      if (chdir("locked") != 0 || chmod(".", static_cast<mode_t>(c.mode)) != 0) return;
      if (!DropPrivileges()) return;
      jackpot = LoadJackpot();
      if (jackpot == Money{10000100}) throw platform::headless::Ended{0, "loaded", ""};
    });
    EXPECT_EQ(result, c.result) << c.what;
    fs::permissions("locked", fs::perms::all);
    fs::remove_all("locked");
  }
}

// Another program holds a lock on the file, as the system's ordinary
// (per-process) locks go, for a while or until the end of the test.
class HeldLock {
 public:
  HeldLock(short type, off_t start, off_t length, double seconds = -1) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(release_) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(quorva::kJackpotFile, O_RDWR | O_CREAT, 0666);
      struct flock lock {};
      lock.l_type = type;
      lock.l_whence = SEEK_SET;
      lock.l_start = start;
      lock.l_len = length;
      const char ok = fcntl(fd, F_SETLKW, &lock) == 0 ? 'y' : 'n';
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      pollfd release{release_[0], POLLIN, 0};
      poll(&release, 1, seconds < 0 ? -1 : static_cast<int>(seconds * 1000));
      _exit(0);
    }
    char ok = 'n';
    if (read(ready[0], &ok, 1) != 1 || ok != 'y') throw std::runtime_error("no lock");
    close(ready[0]);
    close(ready[1]);
  }
  ~HeldLock() {
    // The holder ends when the pipe says so or when it closes.
    [[maybe_unused]] const ssize_t sent = write(release_[1], "x", 1);
    waitpid(pid_, nullptr, 0);
    close(release_[0]);
    close(release_[1]);
  }

 private:
  pid_t pid_;
  int release_[2];
};

// A lock held for a moment is waited for; one held on is refused after
// about two seconds with "Permission denied", and the file keeps its bytes.
// Readers of the eight bytes share the file with the load.
TEST_F(Jackpot, MendLockWaitsAMomentForAnotherProgramsLock) {
  const struct {
    const char* what;
    short type;
    off_t length;    // from byte 0; 0: the whole file
    double seconds;  // how long it is held; < 0: throughout
    bool save;       // the save, else the load
    const char* error;
    double atLeast, below;  // how long the game took, in seconds
  } cases[] = {
      {"a writer throughout, at the load", F_WRLCK, 0, -1, false, "Permission denied", 1.9, 4},
      {"a reader of the eight bytes throughout, at the load", F_RDLCK, 8, -1, false, "", 0, 1},
      {"a reader of the eight bytes throughout, at the save", F_RDLCK, 8, -1, true,
       "Permission denied", 1.9, 4},
      {"a reader of the eight bytes for half a second, at the save", F_RDLCK, 8, 0.5, true, "",
       0.4, 1.9},
      {"a writer for half a second, at the load", F_WRLCK, 0, 0.5, false, "", 0.4, 1.9},
  };
  for (const auto& c : cases) {
    // A new file each time: a load holds the one before for the rest of the run.
    fs::remove(quorva::kJackpotFile);
    WriteBytes(quorva::kJackpotFile, k1000_01);
    jackpot = Money{1};
    HeldLock other(c.type, 0, c.length, c.seconds);
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    try {
      c.save ? SaveJackpot(jackpot) : void(jackpot = LoadJackpot());
    } catch (const platform::headless::Ended& ended) {
      error = ended.error + " in module " + ended.module;
      EXPECT_EQ(ended.status, 1) << c.what;
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(error, *c.error ? std::string(c.error) + " in module jackpot" : "") << c.what;
    EXPECT_GE(took, c.atLeast) << c.what;
    EXPECT_LT(took, c.below) << c.what;
    const std::vector<std::uint8_t> saved = {1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ReadBytes(quorva::kJackpotFile), c.save && !*c.error ? saved : k1000_01) << c.what;
    if (!c.save && !*c.error) {
      EXPECT_EQ(jackpot, Money{10000100}) << c.what;
    }
  }
}

// A named pipe, a device or a folder in place of the file is refused at once
// with "Path/File access error", at the load and at the save: the game never
// waits on a file's other end.
TEST_F(Jackpot, MendOrdinaryFilesOnlyNoPipeNoDevice) {
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a named pipe", [] { ASSERT_EQ(mkfifo(quorva::kJackpotFile, 0666), 0); }},
      {"the full device", [] { fs::create_symlink("/dev/full", quorva::kJackpotFile); }},
      {"the null device", [] { fs::create_symlink("/dev/null", quorva::kJackpotFile); }},
      {"a folder", [] { fs::create_directory(quorva::kJackpotFile); }},
  };
  for (const auto& c : cases) {
    fs::remove_all(quorva::kJackpotFile);
    c.make();
    for (bool save : {false, true}) {
      // In a child that a hang would not outlive.
      const std::string result = InChild([save] {
        alarm(10);
        save ? SaveJackpot(jackpot) : void(jackpot = LoadJackpot());
      });
      EXPECT_EQ(result, "Path/File access error|jackpot") << c.what << (save ? " at the save" : " at the load");
    }
  }
}

// A link in place of the file that leads nowhere: the load and the save
// stop with "Path/File access error" and nothing is made at its end, in a
// folder that exists or one that does not.
TEST_F(Jackpot, MendCreateOnlyInTheFolderALinkToNowhereIsRefused) {
  fs::create_directory("elsewhere");
  for (const char* target : {"elsewhere/x", "nowhere/x"}) {
    fs::remove(quorva::kJackpotFile);
    fs::create_symlink(target, quorva::kJackpotFile);
    for (bool save : {false, true}) {
      const std::string result =
          InChild([save] { save ? SaveJackpot(jackpot) : void(jackpot = LoadJackpot()); });
      EXPECT_EQ(result, "Path/File access error|jackpot") << target << (save ? " at the save" : " at the load");
      EXPECT_FALSE(fs::exists(target)) << target;
      EXPECT_TRUE(fs::is_symlink(quorva::kJackpotFile)) << target;
    }
  }
}

// An error report that ends the session after start-up saves the jackpot
// first; one during the start-up leaves the file as the load found it.
class JackpotGame : public GameTest {};

TEST_F(JackpotGame, MendSaveBeforeReportKeepsThePlayOfAnErrorEndedSession) {
  const std::vector<std::uint8_t> shortFile = {0x10, 0x27, 0, 0};  // 1.00
  const struct {
    const char* what;
    std::function<void()> session;
    const char* error;
    const char* module;
    std::vector<std::uint8_t> before;
    std::optional<std::vector<std::uint8_t>> after;  // nothing: a folder stands there
  } cases[] = {
      {"the font file gone during a play",
       [] {
         quorva::StartGame();
         // The play's jackpot is settled; its save at the end of the play
         // never comes, the replay's first text stops the game.
         platform::headless::OnWait([](platform::headless::Wait w, std::string_view notes) {
           if (w == platform::headless::Wait::kNotes && notes == "g" && quorva::drawn[6] != 0)
             fs::remove(quorva_test::fs::current_path() / "quorva.fon");
         });
         ScriptPressAt("card1_quick", platform::headless::Now());
         quorva::MainLoopTurn();
         ScriptPressAt("play_button", platform::headless::Now());
         quorva::MainLoopTurn();
       },
       "Illegal function call", "pfnts", {}, k1000_01},  // 0.00 is reset: 1000.01
      // The save before the report fails too: the report stays the first.
      {"the font file gone and a folder in place of the jackpot file",
       [] {
         quorva::StartGame();
         platform::headless::OnWait([](platform::headless::Wait w, std::string_view notes) {
           if (w != platform::headless::Wait::kNotes || notes != "g" || quorva::drawn[6] == 0) return;
           fs::remove(quorva_test::fs::current_path() / "quorva.fon");
           fs::remove(quorva::kJackpotFile);
           fs::create_directory(quorva::kJackpotFile);
         });
         ScriptPressAt("card1_quick", platform::headless::Now());
         quorva::MainLoopTurn();
         ScriptPressAt("play_button", platform::headless::Now());
         quorva::MainLoopTurn();
       },
       "Illegal function call", "pfnts", {}, std::nullopt},
      {"a panel file missing at start-up",
       [] {
         fs::remove(quorva_test::fs::current_path() / "ternone.scr");
         quorva::StartGame();
       },
       "File not found", "ternscrn", shortFile, shortFile},
  };
  for (const auto& c : cases) {
    fs::remove_all(quorva::kJackpotFile);
    WriteBytes(quorva::kJackpotFile, c.before);
    CopyDataFiles(folder_.path());
    platform::headless::Reset(kStartTime);
    quorva::ClearGameState();
    const auto ended = EndOf(c.session);
    EXPECT_EQ(ended.error, c.error) << c.what;
    EXPECT_EQ(ended.module, c.module) << c.what;
    if (c.after) {
      EXPECT_EQ(ReadBytes(quorva::kJackpotFile), *c.after) << c.what;
    } else {
      EXPECT_TRUE(fs::is_directory(quorva::kJackpotFile)) << c.what;
    }
  }
}

TEST_F(Jackpot, VanishedFolderGivesPathNotFound) {
  fs::create_directory("gone");
  ASSERT_EQ(chdir("gone"), 0);
  fs::remove(folder_.path() / "gone");
  EXPECT_EQ(EndOf([] { jackpot = LoadJackpot(); }).error, "Path not found");
  EXPECT_EQ(EndOf([] { SaveJackpot(jackpot); }).error, "Path not found");
  ASSERT_EQ(chdir(folder_.path().c_str()), 0);
}

TEST_F(Jackpot, NoFreeHandleGivesTooManyFiles) {
  const std::string result = InChild([] {
    const rlimit limit{16, 16};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    while (open("/dev/null", O_RDONLY) >= 0) {
    }
    jackpot = LoadJackpot();
  });
  EXPECT_EQ(result, "Too many files|jackpot");
}

}  // namespace
