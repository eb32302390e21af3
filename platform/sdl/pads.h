// The window's game controllers: SDL's game controller subsystem with its
// automatic joystick updates off, so that an untouched pad never wakes the
// game. On Linux a watcher thread sleeps on the pads' device files and on
// the folder of input devices and wakes the window's wait when one of them
// has news; SDL then reads the pads on the game's thread. Where a pad's news
// cannot be watched (Windows; a device file this program may not read) the
// wait reads the pads once a display frame while such a pad is open. A pad
// without a device file is a virtual one, driven inside the program, whose
// driver wakes the wait itself.
#pragma once

#include <SDL.h>

namespace platform::sdl {

// Starts the subsystem and the watcher; `wake` makes the window's wait
// return (thread-safe). Without the subsystem the game plays without pads.
void OpenPads(void (*wake)());
// Lets SDL read the pads: their events into SDL's queue.
void UpdatePads();
// A pad's event: plugged in or out, a button, the stick. False for any
// other event.
bool HandlePadEvent(const SDL_Event& e);
// When the window's wait must end at the latest for the pads (now plus a
// frame while a stick leans or a pad is read by polling; a moment after a
// device came or went, to find it once SDL's own device list has it), or
// infinity.
double PadDeadline(double now);
// Moves the pointer for the time a leaning stick has been held.
void DrivePads(double now);
void ClosePads();

}  // namespace platform::sdl
