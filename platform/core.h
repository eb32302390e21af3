// What the backends share: the framebuffer, the cursor counter, the
// generator, the note table and the error report's picture. Only the
// platform's own sources include this; the game sees platform.h alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform::core {

// The framebuffer, row by row. `generation` grows with every change, so a
// backend can tell whether the picture must be shown again.
extern std::uint8_t framebuffer[kScreenWidth * kScreenHeight];
extern std::uint64_t generation;
extern bool screenOpen;

// The mouse driver's show/hide counter: 0 shows the cursor, below 0 hides it.
// Both return whether the cursor is visible afterwards.
bool CounterShow();
bool CounterHide();
bool CursorVisible();
void ResetCursor();  // hidden, as at start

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

// The lines of the error report, each without a line end.
std::string ReportLine(std::string_view error, std::string_view module);
inline constexpr std::string_view kReportPrompt = "Hit any key to return to system";
// Paints the report over the framebuffer with the built-in face, which does
// not depend on any data file, and writes its lines to standard error.
void ShowReport(std::string_view error, std::string_view module);

// The built-in face of the report: characters 32 to 126, each
// kReportGlyphHeight rows of one byte, most significant bit leftmost.
extern const int kReportGlyphWidth;
extern const int kReportGlyphHeight;
extern const std::uint8_t kReportFont[];

}  // namespace platform::core
