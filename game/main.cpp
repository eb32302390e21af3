// Quorva: four cards, six picks a card, six rolling balls.
#include "game/quorva.h"

int main() {
  quorva::StartGame();
  quorva::MainLoop();
  quorva::QuitGame();
}
