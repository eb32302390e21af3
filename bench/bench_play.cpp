// What the game itself costs: one whole play and one text output, on the
// headless backend, whose clock is virtual, so only the game's own work counts.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "game/layout.h"
#include "game/quorva.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "present/file_names.h"
#include "present/pfnts.h"

namespace {

namespace fs = std::filesystem;

// A folder holding the data files, the current directory while the
// benchmarks run.
struct Folder {
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "quorva-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
    for (const char* name : quorva::kDataFiles)
      fs::copy_file(fs::path(QUORVA_SOURCE_DIR) / "data" / name, path / name);
    fs::current_path(path);
  }
  ~Folder() {
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(path, ec);
  }
  fs::path path;
};

void StartTable() {
  platform::headless::Reset(36000.0);
  quorva::ClearGameState();
  quorva::StartGame();
  for (int slot = 1; slot <= 6; ++slot) quorva::picks[1][slot] = static_cast<std::int16_t>(slot * 4);
}

void BM_WholePlay(benchmark::State& state) {
  Folder folder;
  StartTable();
  for (auto _ : state) {
    quorva::RunPlay();
    benchmark::DoNotOptimize(quorva::bank);
  }
}
BENCHMARK(BM_WholePlay)->Unit(benchmark::kMicrosecond);

// The draw of a play alone: the six balls rolled in (two flood fills a
// position), drawn, marked, paid and replayed, without the stake, the bank
// text or the save of the jackpot that a whole play adds.
void BM_DrawBalls(benchmark::State& state) {
  Folder folder;
  StartTable();
  for (auto _ : state) {
    quorva::DrawBalls();
    benchmark::DoNotOptimize(quorva::jackpot);
  }
}
BENCHMARK(BM_DrawBalls)->Unit(benchmark::kMicrosecond);

void BM_DrawFontText(benchmark::State& state) {
  Folder folder;
  StartTable();
  using quorva::layout::messageText;
  for (auto _ : state)
    present::DrawFontText(messageText.x, messageText.y, quorva::layout::messageFont, 14,
                          "A Card Is On Must Have Six Spots");
}
BENCHMARK(BM_DrawFontText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
