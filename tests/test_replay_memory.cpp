// A long replay's memory: `quorva --replay` of a session of 10,000 plays
// needs at its peak no more than 1 MB above what a session of 10 plays needs,
// so nothing of a replay grows with its length.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/quorva.h"
#include "game_fixture.h"
#include "platform/headless/headless.h"
#include "recording/session.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUORVA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVA_ASAN 1
#endif
#endif

namespace {

namespace fs = std::filesystem;
namespace headless = platform::headless;

// Records, in `folder` and by a child of its own (the game holds its folder
// until its program ends), a quick pick on card 1 and `plays` plays.
bool RecordPlays(const fs::path& folder, int plays) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    fs::current_path(folder);
    headless::Reset(36000.0);
    quorva::ClearGameState();
    std::string why;
    if (!recording::StartRecording(*platform::headless::TheBackend().files, "session.txt", why)) _exit(100);
    quorva_test::ScriptPressAt("card1_quick", 36030.0);
    for (int i = 1; i <= plays; ++i) quorva_test::ScriptPressAt("play_button", 36030.0 + 30.0 * i);
    try {
      quorva::StartGame();
      quorva::MainLoop();
      quorva::QuitGame();
    } catch (const headless::Ended&) {
    }
    _exit(0);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The replay's peak resident memory in kB, or -1 when it did not replay.
long ReplayPeak(const fs::path& folder) {
  fs::remove(folder / "jackpot.odf");  // the session began without one
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(100);
    execl(QUORVA_PROGRAM, QUORVA_PROGRAM, "--replay", "session.txt", static_cast<char*>(nullptr));
    _exit(101);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

TEST(ReplayMemory, TenThousandPlaysPeakWithinAMegabyteOfTen) {
#ifdef QUORVA_ASAN
  GTEST_SKIP() << "the address sanitizer keeps freed memory aside: its peaks are its own";
#endif
  quorva_test::TempFolder folder;
  long peak[2] = {};
  const int plays[2] = {10, 10'000};
  for (int i = 0; i < 2; ++i) {
    const fs::path session = folder.path() / std::to_string(plays[i]);
    fs::create_directory(session);
    quorva_test::CopyDataFiles(session);
    ASSERT_TRUE(RecordPlays(session, plays[i])) << plays[i] << " plays";
    peak[i] = ReplayPeak(session);
    ASSERT_GT(peak[i], 0) << "the replay of " << plays[i] << " plays";
  }
  EXPECT_LE(peak[1] - peak[0], 1024) << "peaks " << peak[0] << " kB at 10 plays, " << peak[1]
                                     << " kB at 10,000";
}

}  // namespace
