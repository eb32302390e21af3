// The services the game takes from its machine: a 640 x 480 screen of 16
// colours, notes, the clock, random numbers, the keyboard and the mouse.
//
// This is the only header of the platform that the game includes. The
// framebuffer and its raster operations are shared by every backend; the
// backends (a real window, a headless twin for tests and tools) supply the
// rest. Every call that waits (Pause, PlayNotes, ShowFrame and the idle poll
// inside ReadMouse) does its waiting inside the backend, so a backend that
// must hand control back to its host between frames can do so there.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kEscape = 27;
inline constexpr int kNoKey = -1;

// The standard 16-colour palette as 0xRRGGBB, indexed by colour number.
extern const std::uint32_t kPalette[16];

// --- screen -----------------------------------------------------------------

// 640 x 480, every pixel colour 0.
void OpenScreen();
// Every pixel with x1 <= x <= x2 and y1 <= y <= y2 (corners given in either
// order), clipped to the screen.
void FillBox(int x1, int y1, int x2, int y2, int colour);
// The outline of a circle with square pixels, clipped.
void DrawCircle(int x, int y, double radius, int colour);
// Every pixel reached from (x, y) by left, right, up and down steps without
// entering the border colour takes the fill colour.
void FloodFill(int x, int y, int fill, int border);
// XORs a planar image onto the screen with its top left pixel at (x, y).
// rows: h rows, each four planes (values 1, 2, 4, 8) of (w + 7) / 8 bytes,
// most significant bit leftmost. Returns false, and draws nothing, when the
// image does not lie wholly on the screen.
bool PutImage(int x, int y, int w, int h, const std::uint8_t* rows);
// One pixel, for text; off-screen pixels are skipped.
void PlotPixel(int x, int y, int colour);
int GetPixel(int x, int y);  // -1 off the screen
// The framebuffer, kScreenWidth * kScreenHeight colour numbers, row by row.
const std::uint8_t* Pixels();
// Lets what has been drawn so far stay on the screen for one display frame.
void ShowFrame();

// --- notes, clock, random numbers -------------------------------------------

// Each letter a to g (either case) is a note of 0.5 s, sounding for the first
// 7/8; returns when the last note is over.
void PlayNotes(std::string_view notes);
// Waits the given whole seconds (18 ticks of the 18.2 Hz clock a second), or
// returns as soon as a key is in the keyboard buffer; the key stays there.
void Pause(int seconds);
// Seconds since local midnight, in hundredths.
double TimeOfDay();
// Seeds the generator from the time of day.
void Reseed();
// 0 <= r < 1.
float NextRandom();

// --- keyboard and mouse -----------------------------------------------------

// The next key from the buffer, removed, or kNoKey. Escape reads as kEscape.
int ReadKey();
// The cursor's show/hide counter: hidden at start, hides nest, surplus shows
// do nothing.
void ShowCursor();
void HideCursor();
// The cursor position now, x 0-639, y 0-479. This is the main loop's poll:
// when nothing has happened the backend may wait here for a moment.
void ReadMouse(int& x, int& y);
// Left-button presses since the previous call, which resets the count.
int TakeLeftPresses();

// --- the program --------------------------------------------------------------

// Closes the screen and ends the program with the given status.
[[noreturn]] void EndProgram(int status);
// The error report: the error text and the module in which it arose, then
// "Hit any key to return to system" on the screen and on standard error;
// after a key the program ends with status 1.
[[noreturn]] void Fatal(std::string_view error, std::string_view module);
// Called once, by the first Fatal of a run, before its report is shown, with
// the report's module (null: none). A Fatal inside the hook shows its own
// report and ends the program without calling the hook again.
void SetReportHook(void (*hook)(std::string_view module));

}  // namespace platform
