// Quorva: four cards, six picks a card, six rolling balls.
#include "app/begin.h"
#include "game/quorva.h"

int main(int argc, char** argv) {
  app::Begin(argc, argv);
  quorva::StartGame();
  app::Started();
  quorva::MainLoop();
  quorva::QuitGame();
}
