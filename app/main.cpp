// Quorva: four cards, six picks a card, six rolling balls.
#include <new>

#include "app/run.h"
#include "platform/platform.h"
#include "present/report_names.h"

int main(int argc, char** argv) {
  try {
    app::Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // MendLowMemoryIsOutOfMemory: memory that runs out anywhere is the
    // game's own report, never an abort.
    platform::Fatal(platform::kOutOfMemory, quorva::kProgramModule);
  }
}
