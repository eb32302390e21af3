// What every backend shares and what a backend calls to hand over its input.
// Only the platform's own sources include this (and the tests and benchmarks
// of its insides): their targets link quorva_platform_internals. The game,
// present/ and the program's shell see platform.h alone.
#pragma once

#ifndef QUORVA_PLATFORM_INTERNALS
#error "platform/core.h is the platform's own; include platform/platform.h"
#endif

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform::core {

// The framebuffer, row by row. Whoever changes it outside the raster
// operations calls MarkChanged.
extern std::uint8_t framebuffer[kScreenWidth * kScreenHeight];
// Adds a rectangle to what the next present shows; MarkAll the whole screen.
void MarkChanged(int x1, int y1, int x2, int y2);
void MarkAll();
// The rectangle changed since the last present (empty when none), and
// forgetting it once it is shown.
Rect Changed();
void ClearChanged();
// Whether (x, y) is a pixel of the screen; a colour number as its pixel's
// value (the low four bits).
inline bool OnScreen(int x, int y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}
inline std::uint8_t Colour(int colour) { return static_cast<std::uint8_t>(colour & 15); }
// FloodFill worked out pixel by pixel every time, without the shapes it has
// learnt (the yardstick of FloodFill's shapes).
void FloodFillAfresh(int x, int y, int fill, int border);
// The widths of lane, in pixels, that FloodFill's shapes can be tested and
// painted with on this processor, the widest (the one the game takes)
// first; and the one to use from now on, forgetting the shapes learnt
// (false, and no change, for a width not there).
std::vector<int> FillLaneWidths();
bool UseFillLanes(int bytes);

// --- input, from the backend --------------------------------------------------

// A key going down: Escape is kEscape, printable keys their ASCII code,
// others 256 and up. Into the key buffer by its rule (see ReadKey).
void KeyDown(int code);
// Whether the shell takes this key for itself (see SetKeyTaker); the
// backend then hands it no further.
bool TakeShellKey(ShellKey key);
// The mouse is at (x, y) of the game's screen, clamped onto it.
void MoveMouse(int x, int y);
// The left button went down (at the mouse position).
void PressLeft();
// Where the mouse is now, as MoveMouse left it.
void MouseAt(int& x, int& y);
// The window is going away: Escape is typed, every note stops, and from now
// on no wait of the game waits, so the action in progress finishes at once.
void Close();
bool Closing();
// The machine may end the program any moment now (a page hidden or frozen
// by its browser): the action in progress finishes at once, as at Close, but
// the game goes on; its next idle read waits as ever.
void Rush();
// Asks for Close from another thread (a signal watcher); acted on by the
// game's thread at its next wait, which the backend's wake cuts short.
void RequestClose();

// --- the pointer moved by keys and pads (platform/pointer.cpp) -----------------

enum class Arrow { kLeft, kRight, kUp, kDown };
// An arrow key or a D-pad: the pointer to the middle of the next stop that
// way (see SetPointerStops), or nowhere at an edge.
void StepPointer(Arrow arrow);
// Shift and an arrow: the pointer kNudgePixels that way, clamped.
void NudgePointer(Arrow arrow);
inline constexpr int kNudgePixels = 4;
// A stick held at (x, y), each -1 to 1, for `seconds`: the pointer moves that
// way, faster the further the stick leans; nothing inside kStickDeadZone.
void StickPointer(double x, double y, double seconds);
inline constexpr double kStickDeadZone = 0.2;
inline constexpr double kStickTopSpeed = 600.0;  // pixels a second, the stick leant all the way
// Whether a stick held at (x, y) moves the pointer.
bool StickMoves(double x, double y);

// The stop an arrow leads to from (x, y), the nearest whose middle lies that
// way, distance across the way counting double. From a point inside a stop
// (the first that holds it) the way starts at that stop's middle, and only
// a stop no further across than along, its side facing the stop's over a
// gap of at most half the way, may come next; -1 when none does.
int NextStop(std::span<const Rect> stops, int x, int y, Arrow arrow);
// The middle pixel of a stop.
void StopMiddle(const Rect& stop, int& x, int& y);
// The stops as SetPointerStops left them.
std::span<const Rect> PointerStops();
// No stops, the stick's leftover motion forgotten (part of ResetAll).
void ResetPointer();

// --- for a machine with a window and sound -------------------------------------

// F12: the picture as it stands, through the shell's saver (see
// SetScreenshotSaver).
void SaveScreenshot();

// Where the picture lies in a window: the largest whole scale that fits it
// (at least 1), the picture centred, black bands round it.
struct Fit {
  int scale = 1, x = 0, y = 0;
  bool operator==(const Fit&) const = default;
};
Fit FitWindow(int w, int h);
// The scale a window starts at: the largest whole scale whose picture, with
// the window's frame (frameW, frameH: the frame's whole width and height) round
// it, fits the screen's usable area; 1 when even scale 2 does not.
int StartScale(int usableW, int usableH, int frameW, int frameH);
// MoveMouse to the game pixel under the window pixel (x, y).
void MoveMouseInWindow(const Fit& fit, int x, int y);
// Converts the rectangle r of the framebuffer, scaled as `fit` lays it out,
// into a window of w x h 32-bit pixels (`pitch` bytes a row), colour c as
// colours[c]. Returns the window's rectangle it painted, clipped to the
// window (empty when none).
Rect PaintScaled(Rect r, const Fit& fit, std::uint32_t* pixels, int pitch, int w, int h,
                 const std::uint32_t (&colours)[16]);
// The notes as signed 16-bit mono samples at `rate` a second: square waves at
// a moderate level, each note kNoteSeconds long, sounding for the first
// kSoundingFraction of it and silent for the rest.
std::vector<std::int16_t> NoteSamples(std::span<const Note> notes, int rate);

// --- state for backends and tests --------------------------------------------

// The mouse driver's show/hide counter: 0 shows the cursor, below 0 hides it.
// Both return whether the cursor is visible afterwards.
bool CounterShow();
bool CounterHide();
bool CursorVisible();
void ResetCursor();  // hidden, as at start
// The current backend; aborts when none was chosen.
const Backend& Current();
// Everything back to a fresh machine: screen closed and black, buffers
// empty, cursor hidden, generator at its start, no report, no hooks and no
// tap on the reads (the one set is released).
void ResetAll();
// Called at every Pause, every PlayNotes (with its notes) and every
// ShowFrame, as the wait begins (the headless backend's test hook).
void OnWait(std::function<void(Wait, std::string_view notes)> hook);
// The error and module of the report being shown, empty outside one.
const std::string& ReportError();
const std::string& ReportModule();

// The generator's state; Reseed mixes `seconds` into it.
void ResetGenerator();
void ReseedFrom(double seconds);

// A note letter's pitch in Hz, or 0 for anything that is not a note.
int NoteFrequency(char letter);
// The length of one note and of one pause second, in seconds.
inline constexpr double kNoteSeconds = 0.5;
inline constexpr double kSoundingFraction = 7.0 / 8.0;
inline constexpr double kPauseSecond = 18.0 / 18.2;
inline constexpr double kFrameSeconds = 1.0 / 60.0;
inline constexpr std::size_t kKeyBufferSize = 32;

// The lines of the error report, each without a line end.
std::string ReportLine(std::string_view error, std::string_view module);
inline constexpr std::string_view kReportPrompt = "Hit any key to return to system";
// Paints the report over the framebuffer with the built-in face, which does
// not depend on any data file, and writes its lines to standard error. The
// advice, when given, is shown between them (not written: Fatal writes it).
void ShowReport(std::string_view error, std::string_view module, std::string_view advice = {});

// The built-in face of the report: characters 32 to 126, each
// kReportGlyphHeight rows of one byte, most significant bit leftmost.
extern const int kReportGlyphWidth;
extern const int kReportGlyphHeight;
extern const std::uint8_t kReportFont[];

}  // namespace platform::core
