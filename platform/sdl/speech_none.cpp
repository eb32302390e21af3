// A window built without a speech service: the sentences go nowhere, and
// asking for speech says so once.
#include <cstdio>

#include "platform/sdl/speech.h"

namespace platform::sdl::speech {

namespace {
bool told = false;
}  // namespace

void Enable(bool on) {
  if (!on || told) return;
  std::fprintf(stderr, "quorva: no speech in this build; the game plays on without it\n");
  told = true;
}
bool Enabled() { return false; }
void Toggle() { Enable(true); }
void Say(std::string_view, Telling) {}
void Pump() {}
void Close() {}

}  // namespace platform::sdl::speech
