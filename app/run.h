// The game's run from the command line to its end, the same on every system:
// the shell's start, the game's, its main loop and its end.
#pragma once

namespace app {

[[noreturn]] void Run(int argc, char** argv);

}  // namespace app
