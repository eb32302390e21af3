// The real window's own handle, for the benchmarks of its backend.
#pragma once

struct SDL_Window;

namespace platform::sdl {

// The game's window once the backend has opened it, else null.
SDL_Window* Window();

}  // namespace platform::sdl
