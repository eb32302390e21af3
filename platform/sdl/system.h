// What the window's backend takes from the operating system beside SDL: the
// requests to end the game from outside the window, and the two clocks.
// system_posix.cpp serves Linux; platform/windows/system.cpp serves Windows.
#pragma once

namespace platform {

// From now on every outside request to end the game asks core to close, as
// the window's close button does (Escape typed at once, every wait cut short,
// the jackpot saved on the way out). On Linux those are SIGINT, SIGTERM and
// SIGHUP, blocked in every thread the program starts later and taken by one
// thread that sleeps until one comes, so nothing runs inside a signal
// handler. On Windows they are the console's close and break events and the
// end of the session (log-off, shutdown). Call once, before any other thread
// starts. false when its thread cannot start (no memory left for it).
bool WatchSignals();

// Seconds on a monotonic clock.
double MonotonicSeconds();
// Seconds since local midnight, in hundredths.
double LocalSeconds();

}  // namespace platform
