// quorva_snap: runs the real game on the headless machine in the current
// folder and writes the final picture as PNG, so the window's screenshots
// can be held against what the game draws.
//
//   quorva_snap OUT.png [--time SECONDS] [--fixed-time-of-day SECONDS] [EVENT...]
//     press X Y T     a left press at (X, Y), T seconds after the start
//     rpress X Y T    the same with the right button
//     key CODE T      a key going down (27 is Escape)
//
// The virtual clock starts at --time (seconds since midnight, 36000 unless
// given). --fixed-time-of-day holds the time of day that the game reads (and
// so its draws) still while the clock runs, as the browser page's test hook
// does. When the events are used up the game is sent Escape, so every run
// ends; the picture is taken after the end (or after the error report). The
// exit status is the game's.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/quorva.h"
#include "platform/headless/headless.h"
#include "present/png.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: quorva_snap OUT.png [--time SECONDS] [--fixed-time-of-day SECONDS] "
               "[press X Y T | rpress X Y T | key CODE T]...\n");
  return 2;
}

double fixedTimeOfDay = 0.0;

bool Number(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string out = argv[1];
  double start = 36000.0;
  int i = 2;
  if (i + 1 < argc && std::string_view(argv[i]) == "--time") {
    if (!Number(argv[i + 1], start)) return Usage();
    i += 2;
  }
  bool fixed = false;
  if (i + 1 < argc && std::string_view(argv[i]) == "--fixed-time-of-day") {
    if (!Number(argv[i + 1], fixedTimeOfDay)) return Usage();
    fixed = true;
    i += 2;
  }
  platform::headless::Reset(start);
  static platform::Backend frozen = platform::headless::TheBackend();
  if (fixed) {
    frozen.timeOfDay = [] { return fixedTimeOfDay; };
    platform::UseBackend(frozen);
  }
  for (; i < argc;) {
    const std::string_view kind = argv[i];
    double a = 0, b = 0, t = 0;
    if ((kind == "press" || kind == "rpress") && i + 3 < argc && Number(argv[i + 1], a) &&
        Number(argv[i + 2], b) && Number(argv[i + 3], t)) {
      platform::headless::ScriptPress(static_cast<int>(a), static_cast<int>(b), start + t,
                                      kind == "press" ? platform::headless::Button::kLeft
                                                      : platform::headless::Button::kRight);
      i += 4;
    } else if (kind == "key" && i + 2 < argc && Number(argv[i + 1], a) && Number(argv[i + 2], t)) {
      platform::headless::ScriptKey(static_cast<int>(a), start + t);
      i += 3;
    } else {
      return Usage();
    }
  }

  int status = 0;
  try {
    quorva::StartGame();
    quorva::MainLoop();
    quorva::QuitGame();
  } catch (const platform::headless::Ended& ended) {
    status = ended.status;
  }
  if (!present::png::WriteScreen(out)) {
    std::fprintf(stderr, "quorva_snap: cannot write %s\n", out.c_str());
    return 2;
  }
  return status;
}
