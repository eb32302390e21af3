// The names an error report gives: the module that stopped the game, and the
// errors that are not a file call's (those are platform::FileErrorName's,
// and "Out of memory" is platform::kOutOfMemory). The parts of the game
// report with them, and the shell chooses its advice by them.
#pragma once

namespace quorva {

// The modules of the report.
inline constexpr const char* kFontsModule = "pfnts";      // the raster fonts
inline constexpr const char* kPanelsModule = "ternscrn";  // the panel images
inline constexpr const char* kJackpotModule = "jackpot";  // the jackpot file
inline constexpr const char* kProgramModule = "quorva";   // the game as a whole

// A font file without a raster font.
inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
// An amount of money out of range.
inline constexpr const char* kOverflow = "Overflow";

}  // namespace quorva
