// What a replay costs: `quorva --replay` of a recorded session of 100 plays,
// the whole program from its start to its end, on the headless backend.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/quorva.h"
#include "platform/headless/headless.h"
#include "present/file_names.h"
#include "recording/session.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kPlays = 100;

// Records, on the headless backend in `folder`, a quick pick on card 1 and
// then kPlays plays, 30 s apart, and Escape.
void RecordSession(const fs::path& folder) {
  fs::current_path(folder);
  platform::headless::Reset(36000.0);
  quorva::ClearGameState();
  std::string why;
  if (!recording::StartRecording(*platform::headless::TheBackend().files, "session.txt", why)) std::abort();
  platform::headless::ScriptPress(43, 93, 36030.0);
  for (int i = 1; i <= kPlays; ++i) platform::headless::ScriptPress(558, 437, 36030.0 + 30.0 * i);
  try {
    quorva::StartGame();
    quorva::MainLoop();
    quorva::QuitGame();
  } catch (const platform::headless::Ended&) {
  }
  recording::StopSession();
}

void BM_Replay100Plays(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "quorva-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  const fs::path folder = pattern;
  const fs::path previous = fs::current_path();
  for (const char* name : quorva::kDataFiles)
    fs::copy_file(fs::path(QUORVA_SOURCE_DIR) / "data" / name, folder / name);
  // Recorded by a child of its own: the game holds its folder until its
  // program ends, and the replay must find the folder free.
  const pid_t recorder = fork();
  if (recorder < 0) std::abort();
  if (recorder == 0) {
    RecordSession(folder);
    _exit(0);
  }
  int recorded = 0;
  if (waitpid(recorder, &recorded, 0) != recorder || !WIFEXITED(recorded) || WEXITSTATUS(recorded) != 0) {
    state.SkipWithError("the session could not be recorded");
  }
  fs::current_path(folder);
  fs::remove(folder / "jackpot.odf");  // the session began without one
  const std::string program = QUORVA_PROGRAM;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(folder / "jackpot.odf");
    state.ResumeTiming();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--replay"),
                    const_cast<char*>("session.txt"), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start the game");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the replay diverged from its recording");
      break;
    }
  }
  fs::current_path(previous);
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_Replay100Plays)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
