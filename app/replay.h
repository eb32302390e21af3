// A recorded session played again on the headless backend: its virtual clock,
// no window, no sound, every read of the game answered from the recording.
#pragma once

#include <string>

#include "app/options.h"

namespace app::replay {

// Opens options.recording (an ordinary file, read a line at a time as the
// game comes to it) and makes the replaying headless backend the one the
// game runs on. Of every file of the save folder that the game opens for
// writing, its length and each byte before the game first writes it are
// kept; when the game leaves the recording, each is put back as it was, by
// those bytes where they differ and its length (and one that the game made
// is removed). At the end of the
// game, unless it left the recording, the last picture goes to
// options.picture and the notes to options.notes (either when given); then
// the program ends (exitAtEnd) or, for tests, the headless backend's end
// throws as usual. Returns 0, or the
// status to end with and the reason: 1 when the file cannot be read, 3 when
// it is no recording this game reads.
int Start(const Options& options, bool exitAtEnd, std::string& why);

// The status of a replay that left its recording and could not put a file
// back as it found it; the message names the file, why, and what it holds.
inline constexpr int kPutBackFailed = 4;

}  // namespace app::replay
