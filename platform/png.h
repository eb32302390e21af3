// Pictures of the screen as PNG: 640 x 480, one pixel a pixel, an indexed
// image in the standard 16-colour palette. Shared by the backends (the
// headless pictures, the window's screenshots) and the test tools.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform::png {

// Writes the 640 x 480 colour numbers to an open file; false on any error.
bool Write(std::FILE* file, const std::uint8_t* pixels);
bool WriteFile(const std::string& path, const std::uint8_t* pixels);
// Reads a 640 x 480 PNG whose colours all belong to the palette into colour
// numbers; false when it cannot.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& colours);

// The screenshot of F12: the picture as the next free quorva-NNNN.png of the
// working folder, counting on from the last one this run saved and never
// overwriting a file. Returns the name, or empty (with errno) on failure.
std::string SaveScreenshot(const std::uint8_t* pixels);
// Starts the numbering again from quorva-0001.png (for tests).
void ResetScreenshots();

}  // namespace platform::png
