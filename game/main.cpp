// Quorva: four cards, six picks a card, six rolling balls.
#include "game/quorva.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  platform::Begin(argc, argv);
  quorva::StartGame();
  quorva::MainLoop();
  quorva::QuitGame();
}
