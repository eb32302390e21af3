// The desktop's signals that end the game: SIGINT, SIGTERM and SIGHUP.
#pragma once

namespace platform {

// From now on each of the three signals asks core to close, as the window's
// close button does (Escape typed at once, every wait cut short, the jackpot
// saved on the way out). They are blocked in every thread the program starts
// later and taken by one thread that sleeps until one comes, so nothing runs
// inside a signal handler. Call once, before any other thread starts.
void WatchSignals();

}  // namespace platform
