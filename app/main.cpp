// Quorva: four cards, six picks a card, six rolling balls.
#include <new>

#include "app/begin.h"
#include "game/quorva.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  try {
    app::Begin(argc, argv);
    quorva::StartGame();
    app::Started();
    quorva::MainLoop();
    quorva::QuitGame();
  } catch (const std::bad_alloc&) {
    // MendLowMemoryIsOutOfMemory: memory that runs out anywhere is the
    // game's own report, never an abort.
    platform::Fatal("Out of memory", "quorva");
  }
}
