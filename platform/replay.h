// A recorded session played again on the headless machine: its virtual clock,
// no window, no sound, every read of the game answered from the recording.
#pragma once

#include <string>

#include "platform/options.h"

namespace platform::replay {

// Reads options.recording and makes the replaying headless machine the one
// the game runs on. At the end of the game, unless the game parted from the
// recording, the last picture goes to options.picture and the notes to
// options.notes (either when given); then the program ends (exitAtEnd) or,
// for tests, the headless machine's end throws as usual. Returns 0, or the
// status to end with and the reason: 1 when the file cannot be read, 3 when
// it is no recording this game reads.
int Start(const Options& options, bool exitAtEnd, std::string& why);

}  // namespace platform::replay
