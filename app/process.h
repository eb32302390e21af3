// What the program sets for its whole process once, before the game runs.
#pragma once

namespace app {

// A write past the process's file size limit fails with its reason, as a
// full disk, instead of ending the game by the limit's signal.
void SetUpProcess();

}  // namespace app
