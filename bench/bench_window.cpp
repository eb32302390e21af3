// What the real window costs to show the game, at scales 1, 2 and 4: one
// present of a ball's rectangle and of the whole screen, the roll of a play's
// six balls (87 positions, each meant to stay one display frame), and the
// painting of the whole screen into 32-bit pixels alone.
// Needs an X server with a screen of at least 2560 x 1920 for scale 4; `make
// bench` runs it in Xvfb:
//   xvfb-run -a -s "-screen 0 2600x2000x24" build/bench/quorva_bench_window
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/layout.h"
#include "platform/core.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace layout = quorva::layout;

const platform::Backend& Window() {
  static bool opened = false;
  const platform::Backend& window = platform::PlatformBackend();
  if (!opened) {
    platform::UseBackend(window);
    opened = true;
    if (!window.open()) {
      std::fprintf(stderr, "quorva_bench_window: no window (run it in an X server)\n");
      std::exit(2);
    }
    platform::OpenScreen();
    platform::FillBox(layout::messageBand.x1, layout::messageBand.y1, layout::messageBand.x2,
                      layout::messageBand.y2, 1);
  }
  return window;
}

// Sizes the window for the scale and lets the backend take the new size in.
bool SetScale(int scale) {
  const platform::Backend& window = Window();
  SDL_Window* w = platform::sdl::Window();
  const int width = platform::kScreenWidth * scale, height = platform::kScreenHeight * scale;
  SDL_SetWindowSize(w, width, height);
  const double until = window.clock() + 3.0;
  int shownW = 0, shownH = 0;
  while (window.clock() < until) {
    window.wait(platform::Wait::kIdle, window.clock() + 0.05);
    SDL_GetWindowSize(w, &shownW, &shownH);
    if (shownW == width && shownH == height) break;
  }
  for (int i = 0; i < 5; ++i) window.wait(platform::Wait::kIdle, window.clock() + 0.02);
  return shownW == width && shownH == height;
}

void Present(benchmark::State& state, platform::Rect rect) {
  const auto scale = static_cast<int>(state.range(0));
  if (!SetScale(scale)) {
    state.SkipWithError("the screen is too small for this scale");
    return;
  }
  const platform::Backend& window = Window();
  for (auto _ : state) {
    const auto start = Clock::now();
    window.present(rect);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["scale"] = scale;
}

void BM_PresentBall(benchmark::State& state) {
  const int d = 2 * layout::ballRadius + 1;
  Present(state, {layout::BallRestX(3) - layout::ballRadius, layout::ballY - layout::ballRadius, d, d});
}
BENCHMARK(BM_PresentBall)->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PresentScreen(benchmark::State& state) {
  Present(state, {0, 0, platform::kScreenWidth, platform::kScreenHeight});
}
BENCHMARK(BM_PresentScreen)->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The six balls rolled in as a play rolls them, each position shown for a
// frame; at 60 frames a second the 87 positions take 1.45 s.
void BM_Roll(benchmark::State& state) {
  const auto scale = static_cast<int>(state.range(0));
  if (!SetScale(scale)) {
    state.SkipWithError("the screen is too small for this scale");
    return;
  }
  int positions = 0;
  for (auto _ : state) {
    positions = 0;
    const auto start = Clock::now();
    for (int i = 1; i <= 6; ++i)
      for (float b = 1; b <= static_cast<float>(layout::rollFrom - layout::BallRestX(i));
           b += layout::rollStep) {
        const int x = layout::rollFrom - static_cast<int>(b);
        platform::DrawCircle(x, layout::ballY, layout::ballRadius, 0);
        platform::FloodFill(x, layout::ballY, 0, 0);
        platform::ShowFrame();
        platform::FloodFill(x, layout::ballY, 1, 1);
        ++positions;
      }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["scale"] = scale;
  state.counters["positions"] = positions;
}
BENCHMARK(BM_Roll)->Arg(1)->Arg(2)->Arg(4)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole screen converted and scaled into a window's 32-bit pixels, as a
// present after an expose paints it, without the window system's part.
void BM_PaintScaled(benchmark::State& state) {
  const auto scale = static_cast<int>(state.range(0));
  const int w = platform::kScreenWidth * scale, h = platform::kScreenHeight * scale;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  std::uint32_t colours[16];
  for (int c = 0; c < 16; ++c) colours[c] = platform::kPalette[c];
  // A screen of every colour, so no row is one run.
  for (int y = 0; y < platform::kScreenHeight; ++y)
    for (int x = 0; x < platform::kScreenWidth; ++x) platform::PlotPixel(x, y, (x + y) & 15);
  const platform::core::Fit fit = platform::core::FitWindow(w, h);
  for (auto _ : state) {
    platform::core::PaintScaled({0, 0, platform::kScreenWidth, platform::kScreenHeight}, fit,
                                pixels.data(), w * 4, w, h, colours);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.counters["scale"] = scale;
}
BENCHMARK(BM_PaintScaled)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
