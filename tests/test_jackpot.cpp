// The jackpot file: its 8 bytes, what it leaves alone, and every way it fails.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "game_fixture.h"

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
    if (unprivileged && geteuid() == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    }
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

TEST_F(Jackpot, MissingFileIsCreatedEmptyAndGivesZero) {
  jackpot = Money{123};
  LoadJackpot();
  EXPECT_EQ(jackpot, Money{0});
  ASSERT_TRUE(fs::exists(quorva::kJackpotFile));
  EXPECT_EQ(fs::file_size(quorva::kJackpotFile), 0u);
  SaveJackpot();
  EXPECT_EQ(ReadBytes(quorva::kJackpotFile), std::vector<std::uint8_t>(8, 0));
}

TEST_F(Jackpot, ShortFileReadsAsFarAsItGoes) {
  WriteBytes(quorva::kJackpotFile, {0x10, 0x27, 0x00, 0x00});
  LoadJackpot();
  EXPECT_EQ(jackpot, Money::Cents(100));
  SaveJackpot();
  EXPECT_EQ(ReadBytes(quorva::kJackpotFile),
            (std::vector<std::uint8_t>{0x10, 0x27, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Jackpot, LittleEndianTwosComplementBothWays) {
  const struct {
    std::vector<std::uint8_t> bytes;
    std::int64_t units;
  } cases[] = {
      {{0x80, 0x96, 0x98, 0, 0, 0, 0, 0}, 10000000},
      {k1000_01, 10000100},
      {{0xF0, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -10000},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, INT64_MAX},
  };
  for (const auto& c : cases) {
    WriteBytes(quorva::kJackpotFile, c.bytes);
    LoadJackpot();
    EXPECT_EQ(jackpot.units, c.units);
    fs::remove(quorva::kJackpotFile);
    SaveJackpot();
    EXPECT_EQ(ReadBytes(quorva::kJackpotFile), c.bytes);
  }
}

TEST_F(Jackpot, BytesAfterTheFirstEightAreNeverTouched) {
  std::vector<std::uint8_t> bytes(20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
  WriteBytes(quorva::kJackpotFile, bytes);
  LoadJackpot();
  jackpot = Money{10000100};
  SaveJackpot();
  const auto after = ReadBytes(quorva::kJackpotFile);
  ASSERT_EQ(after.size(), 20u);
  EXPECT_TRUE(std::equal(k1000_01.begin(), k1000_01.end(), after.begin()));
  EXPECT_TRUE(std::equal(bytes.begin() + 8, bytes.end(), after.begin() + 8));
}

TEST_F(Jackpot, ReadOnlyFileLoadsButRefusesTheSave) {
  fs::permissions(folder_.path(), fs::perms::all);
  WriteBytes(quorva::kJackpotFile, k1000_01);
  fs::permissions(quorva::kJackpotFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string result = InChild(
      [] {
        LoadJackpot();
        if (jackpot != Money{10000100}) throw platform::headless::Ended{9, "wrong load", ""};
        jackpot = Money{5};
        SaveJackpot();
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
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return;
      LoadJackpot();
      if (jackpot == Money{10000100}) throw platform::headless::Ended{0, "loaded", ""};
    });
    EXPECT_EQ(result, c.result) << c.what;
    fs::permissions("locked", fs::perms::all);
    fs::remove_all("locked");
  }
}

// Another process holds the file locked while we try.
class HeldLock {
 public:
  explicit HeldLock(short type) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(release_) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(quorva::kJackpotFile, O_RDWR | O_CREAT, 0666);
      struct flock lock {};
      lock.l_type = type;
      lock.l_whence = SEEK_SET;
      const char ok = fcntl(fd, F_SETLKW, &lock) == 0 ? 'y' : 'n';
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      char c;
      if (read(release_[0], &c, 1) < 0) _exit(1);
      _exit(0);
    }
    char ok = 'n';
    if (read(ready[0], &ok, 1) != 1 || ok != 'y') throw std::runtime_error("no lock");
    close(ready[0]);
    close(ready[1]);
  }
  ~HeldLock() {
    if (write(release_[1], "x", 1) < 0) {
    }
    waitpid(pid_, nullptr, 0);
    close(release_[0]);
    close(release_[1]);
  }

 private:
  pid_t pid_;
  int release_[2];
};

TEST_F(Jackpot, FileLockedByAnotherProgramIsRefused) {
  WriteBytes(quorva::kJackpotFile, k1000_01);
  {
    HeldLock writer(F_WRLCK);
    const auto ended = EndOf([] { LoadJackpot(); });
    EXPECT_EQ(ended.error, "Permission denied");
    EXPECT_EQ(ended.module, "jackpot");
    EXPECT_EQ(ended.status, 1);
  }
  {
    HeldLock reader(F_RDLCK);
    LoadJackpot();  // readers share
    EXPECT_EQ(jackpot, Money{10000100});
    jackpot = Money{1};
    EXPECT_EQ(EndOf([] { SaveJackpot(); }).error, "Permission denied");
  }
  EXPECT_EQ(ReadBytes(quorva::kJackpotFile), k1000_01);
}

TEST_F(Jackpot, FullDeviceGivesDiskFull) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no full device";
  fs::create_symlink("/dev/full", quorva::kJackpotFile);
  jackpot = Money{10000100};
  const auto ended = EndOf([] { SaveJackpot(); });
  EXPECT_EQ(ended.error, "Disk full");
  EXPECT_EQ(ended.module, "jackpot");
}

TEST_F(Jackpot, VanishedFolderGivesPathNotFound) {
  fs::create_directory("gone");
  ASSERT_EQ(chdir("gone"), 0);
  fs::remove(folder_.path() / "gone");
  EXPECT_EQ(EndOf([] { LoadJackpot(); }).error, "Path not found");
  EXPECT_EQ(EndOf([] { SaveJackpot(); }).error, "Path not found");
  ASSERT_EQ(chdir(folder_.path().c_str()), 0);
}

TEST_F(Jackpot, NoFreeHandleGivesTooManyFiles) {
  const std::string result = InChild([] {
    const rlimit limit{16, 16};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    while (open("/dev/null", O_RDONLY) >= 0) {
    }
    LoadJackpot();
  });
  EXPECT_EQ(result, "Too many files|jackpot");
}

}  // namespace
