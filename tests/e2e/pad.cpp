// quorva_pad: the game in its window with a virtual game controller that
// the test drives through standard input, one command a line:
//
//   attach             plugs the controller in
//   detach             pulls it out
//   button NAME        presses and lets go one button (a, b, back, start,
//                      x, y, up, down, left, right)
//   stick X Y          leans the left stick, X and Y from -1 to 1 (0 0: at
//                      rest)
//
// The controller is SDL's virtual joystick: no device is needed. Each
// change wakes the window's wait, as the watcher of a real pad's device
// file does. Everything else is the game itself, with its command line.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "app/begin.h"
#include "game/quorva.h"
#include "platform/core.h"

namespace {

SDL_Joystick* pad = nullptr;
int padIndex = -1;

void Wake() {
  const platform::Backend& backend = platform::core::Current();
  if (backend.wake) backend.wake();
}

void Commands() {
  const std::map<std::string, SDL_GameControllerButton> buttons = {
      {"a", SDL_CONTROLLER_BUTTON_A},         {"b", SDL_CONTROLLER_BUTTON_B},
      {"x", SDL_CONTROLLER_BUTTON_X},         {"y", SDL_CONTROLLER_BUTTON_Y},
      {"back", SDL_CONTROLLER_BUTTON_BACK},   {"start", SDL_CONTROLLER_BUTTON_START},
      {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},  {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
      {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT}, {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
  };
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "attach" && !pad) {
      padIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
      pad = padIndex < 0 ? nullptr : SDL_JoystickOpen(padIndex);
      if (!pad) std::fprintf(stderr, "quorva_pad: no virtual controller: %s\n", SDL_GetError());
    } else if (command == "detach" && pad) {
      SDL_JoystickClose(pad);
      pad = nullptr;
      SDL_JoystickDetachVirtual(padIndex);
    } else if (command == "button" && pad) {
      std::string name;
      words >> name;
      const auto found = buttons.find(name);
      if (found == buttons.end()) continue;
      SDL_JoystickSetVirtualButton(pad, found->second, 1);
      Wake();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      SDL_JoystickSetVirtualButton(pad, found->second, 0);
    } else if (command == "stick" && pad) {
      double x = 0, y = 0;
      words >> x >> y;
      SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(std::lround(x * 32767)));
      SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(std::lround(y * 32767)));
    } else {
      continue;
    }
    Wake();
    std::printf("done %s\n", line.c_str());
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  app::Begin(argc, argv);
  std::thread(Commands).detach();
  quorva::StartGame();
  quorva::MainLoop();
  quorva::QuitGame();
}
