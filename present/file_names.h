// The names of the game's files, written once: the data files that come with
// it (the font file and the three panels) and the jackpot file it keeps.
// The game, its shell, the tools and the tests take them from here, and so
// do the build (cmake/file_names.cmake), the page's script, into which the
// build writes them, and the tests' scripts (tests/data_files.sh,
// tests/web/lib.mjs), which read this header: keep kFontFile and
// kPanelFiles plain string literals, each declaration on its own line, as
// below.
#pragma once

#include <array>

namespace quorva {

// The game takes the first ordinary file of its data folder whose name
// matches this pattern, letters in either case.
inline constexpr const char* kFontPattern = "*.fon";
// The font file that comes with the game.
inline constexpr const char* kFontFile = "quorva.fon";
// The three panels, from the left.
inline constexpr const char* kPanelFiles[3] = {"tern.scr", "ternone.scr", "terntwo.scr"};
// Every data file that comes with the game: the font file, then the panels.
inline constexpr std::array<const char*, 4> kDataFiles = {kFontFile, kPanelFiles[0], kPanelFiles[1], kPanelFiles[2]};
// The jackpot file of the save folder.
inline constexpr const char* kJackpotFile = "jackpot.odf";

}  // namespace quorva
