// Quorva in the browser: four cards, six picks a card, six rolling balls.
#include "app/run.h"

// The browser's build catches no exception: its page reports a failure.
int main(int argc, char** argv) { app::Run(argc, argv); }
