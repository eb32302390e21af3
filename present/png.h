// Pictures of the screen as PNG: 640 x 480, one pixel a pixel, an indexed
// image in the standard 16-colour palette: the window's screenshots, the
// replay's last picture, and the pictures of the tests and tools.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace present::png {

// Each system's own (present/posix/png.cpp, present/windows/png.cpp):
// How the program's own files beside the game's (the pictures, the replay's
// note log) are opened: created or emptied, in binary mode, so their lines
// end in a line feed on every system, and not inherited by a child.
extern const char* const kWriteMode;
// The flags of open() for a screenshot: created only if it is not there
// yet, for writing, in binary mode, not inherited by a child.
extern const int kCreateNew;

// Writes the 640 x 480 colour numbers to an open file; false on any error.
bool Write(std::FILE* file, const std::uint8_t* pixels);
bool WriteFile(const std::string& path, const std::uint8_t* pixels);
// The screen as it stands (platform::Pixels()).
bool WriteScreen(const std::string& path);
// Reads a 640 x 480 PNG whose colours all belong to the palette into colour
// numbers; false when it cannot.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& colours);

// The screenshot of F12: the picture as the next free quorva-NNNN.png of the
// folder (empty: the working folder), counting on from the last one this run
// saved and never overwriting a file. Returns its path, or empty (with errno)
// on failure.
std::string SaveScreenshot(const std::uint8_t* pixels, const std::string& folder = {});
// Starts the numbering again from quorva-0001.png (for tests).
void ResetScreenshots();

}  // namespace present::png
