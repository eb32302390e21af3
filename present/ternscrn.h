// The three panel images that hold the resting picture of the table.
#pragma once

namespace present {

// Reads "tern.scr", "ternone.scr" and "terntwo.scr" from the current
// directory and XORs them onto the screen at (1, 1), (249, 1) and (494, 1).
void LoadPanels();

}  // namespace present
