// Quorva: four cards, six picks a card, six rolling balls.
#include <new>

#include "app/begin.h"
#include "game/quorva.h"
#include "platform/platform.h"
#include "present/report_names.h"

namespace {

void Run(int argc, char** argv) {
  app::Begin(argc, argv);
  quorva::StartGame();
  app::Started();
  quorva::MainLoop();
  quorva::QuitGame();
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
  // The browser's build catches no exception: its page reports a failure.
  Run(argc, argv);
#else
  try {
    Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // MendLowMemoryIsOutOfMemory: memory that runs out anywhere is the
    // game's own report, never an abort.
    platform::Fatal(platform::kOutOfMemory, quorva::kProgramModule);
  }
#endif
}
