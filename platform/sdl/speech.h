// The window's speech: the game's sentences (the backend's say) spoken by
// the desktop's speech service, one after another, a place not yet begun
// giving way to a newer one. Off until the shell or the player turns it on.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace platform::sdl::speech {

// From now on the sentences are spoken (on) or not. Turned on, it says
// "Speech on"; turned off, "Speech off", and what was waiting is dropped.
// Without a speech service the game plays on, and standard error says why
// once.
void Enable(bool on);
// The backend's say.
void Say(std::string_view text, Telling kind);
// At every wait: the next sentence once the one before it is spoken.
void Pump();
// The window is closing.
void Close();

}  // namespace platform::sdl::speech
