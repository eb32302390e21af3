// A recorded session watched in the window: the game plays it again at its
// own pace, with its pictures and notes, every read answered from the
// recording. Space pauses and goes on; the right arrow goes on at once to
// the start of the next play; Escape (or closing the window) ends. At the
// end the last picture stays until a key.
//
// The save folder is never touched: the game's jackpot file is one in
// memory that holds the jackpot the recording started with (its first
// check line), so the watch shows the session as it was whatever the
// player's jackpot is now. A recording that the game does not follow says
// where, on the screen and on standard error, and ends with status 3.
#pragma once

#include <string>

namespace app::watch {

// Opens the recording at `path` and makes the watching window the backend
// the game runs on. Returns 0, or the status to end with and the reason: 1
// when the file cannot be read, 3 when it is no recording this game reads.
int Start(const std::string& path, std::string& why);

}  // namespace app::watch
