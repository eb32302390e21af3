// The program's first call: the command line, and the backend it runs on.
#pragma once

namespace app {

// Chooses the backend from the platform and the command line, and lets it
// start; ends the program itself for --help and for a bad command line.
void Begin(int argc, char** argv);
// The game has started (its table drawn, its start-up notes played): what
// the start-up freed goes back to the system, so the resting game holds no
// more than it uses.
void Started();

}  // namespace app
