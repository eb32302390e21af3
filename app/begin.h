// The program's first call: the command line, and the backend it runs on.
#pragma once

namespace app {

// Chooses the backend from the platform and the command line, and lets it
// start; ends the program itself for --help and for a bad command line.
void Begin(int argc, char** argv);

}  // namespace app
