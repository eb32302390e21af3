// The game's run, the same on every system.
#include "app/run.h"

#include "app/begin.h"
#include "game/quorva.h"

namespace app {

void Run(int argc, char** argv) {
  Begin(argc, argv);
  quorva::StartGame();
  Started();
  quorva::MainLoop();
  quorva::QuitGame();
}

}  // namespace app
