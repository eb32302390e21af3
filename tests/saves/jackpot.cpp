// quorva_jackpot: the game's jackpot file in a program of its own, for tests
// that need real processes (two games at once, a kill, failures injected by a
// preloaded library). It runs on the headless machine in the current folder,
// its process set up as the game program's is.
//
//   quorva_jackpot save UNITS      loads the jackpot, sets it to UNITS and saves
//   quorva_jackpot hold UNITS      loads, writes "ready" on standard output,
//                                  waits for the end of standard input, then
//                                  sets UNITS and saves: a game that runs on
//   quorva_jackpot play N escape   the whole game (its data files in the
//   quorva_jackpot play N kill     folder): N quick picks and plays on card 1,
//                                  then Escape, or a kill without a word
//   quorva_jackpot record N FILE   the same N plays and Escape, recorded to FILE
//   quorva_jackpot replay FILE     the game's own replay of FILE, which ends the
//                                  program with the replay's status
//
// QUORVA_JACKPOT_SAVE, when set, is the folder of the jackpot file, as the
// installed game's is: a path of its own rather than the current folder.
//
// The exit status is the game's: 0, or 1 after an error report, whose lines
// go to standard error.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "app/process.h"
#include "app/replay.h"
#include "game/quorva.h"
#include "platform/headless/headless.h"
#include "recording/session.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: quorva_jackpot save UNITS | hold UNITS | play N escape | play N kill | record N FILE |"
               " replay FILE\n");
  return 2;
}

void Press(int x, int y) {
  platform::headless::ScriptPress(x, y, platform::headless::Now());
  quorva::MainLoopTurn();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return Usage();
  app::SetUpProcess();
  const std::string_view mode = argv[1];
  const long long number = std::atoll(argv[2]);
  if (mode == "replay" && argc == 3) {
    app::Options options;
    options.mode = app::Options::Mode::kReplay;
    options.recording = argv[2];
    std::string why;
    if (const int status = app::replay::Start(options, true, why); status != 0) {
      std::fprintf(stderr, "quorva: %s\n", why.c_str());
      return status;
    }
    quorva::ClearGameState();
    quorva::StartGame();
    quorva::MainLoop();
    quorva::QuitGame();
    return 0;
  }
  platform::headless::Reset(36000.0);
  if (const char* save = std::getenv("QUORVA_JACKPOT_SAVE"); save && *save) platform::SetFolders("", save);
  quorva::ClearGameState();
  try {
    if (mode == "save" && argc == 3) {
      quorva::jackpot = quorva::LoadJackpot();
      quorva::jackpot = quorva::Money{number};
      quorva::SaveJackpot(quorva::jackpot);
    } else if (mode == "hold" && argc == 3) {
      quorva::jackpot = quorva::LoadJackpot();
      std::cout << "ready" << std::endl;
      std::string line;
      while (std::getline(std::cin, line)) {
      }
      quorva::jackpot = quorva::Money{number};
      quorva::SaveJackpot(quorva::jackpot);
    } else if ((mode == "play" || mode == "record") && argc == 4) {
      const std::string_view end = mode == "record" ? "escape" : argv[3];
      if (end != "escape" && end != "kill") return Usage();
      std::string why;
      if (mode == "record" && !recording::StartRecording(*platform::headless::TheBackend().files, argv[3], why)) {
        std::fprintf(stderr, "quorva: cannot write %s: %s\n", argv[3], why.c_str());
        return 1;
      }
      quorva::StartGame();
      for (long long i = 0; i < number; ++i) {
        Press(40, 90);    // card 1's Quick Pick
        Press(550, 430);  // Play
      }
      if (end == "kill") std::raise(SIGKILL);
      quorva::QuitGame();
    } else {
      return Usage();
    }
  } catch (const platform::headless::Ended& ended) {
    return ended.status;
  }
  return 0;
}
