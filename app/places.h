// Where the game finds its data files and keeps its own: in a folder that
// holds any of its data files (a panel file, a *.fon font file), that
// folder, as always; anywhere else, as an installed game, the installed data
// folder and a save folder of the player's. And, below an error report, the
// one line that tells a player what to do about it.
//
// What every system shares is app/places.cpp; where a system keeps the
// installed game's files (ChoosePlaces, MakeSaveFolder, kPathSeparator) is
// its own file: app/posix/places.cpp, app/windows/places.cpp.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace app {

struct Places {
  bool installed = false;  // the installed data folder, not the current one
  std::string current;     // the current folder, whole, for messages
  std::string data;        // the data files' folder; empty: the current one
  std::string save;        // the jackpot file's folder; empty: the current one
  std::string pictures;    // where F12 saves; empty: the current folder
  std::string home;        // the player's home folder, where the system has one (either way)
  // Where every window game keeps its session, either way it runs (the game
  // run in a folder of its data writes nothing more there than it did).
  std::string sessions;
};

// Reads a variable of the environment; null when it is unset.
using Environment = std::function<const char*(const char*)>;

// The places for a game started in `current` (a whole path). An installed
// game keeps its jackpot in $XDG_DATA_HOME/quorva, where an unset, empty or
// relative XDG_DATA_HOME means ~/.local/share, and saves its pictures in the
// Pictures folder that ~/.config/user-dirs.dirs names (when it is there),
// else in the home folder. Its sessions, either way, go to
// $XDG_STATE_HOME/quorva/sessions (~/.local/state as for XDG_DATA_HOME;
// %LOCALAPPDATA%\Quorva\sessions on Windows).
Places ChoosePlaces(const std::string& current, const std::string& installedData, const Environment& env);

// Each system's own (app/posix/places.cpp, app/windows/places.cpp):
// The system's separator of a path's folders, as a player reads paths.
extern const char kPathSeparator;
// Makes the folder and every folder missing above it, each the player's
// alone; false, with the system's reason in why, when one cannot be made.
bool MakeFolders(const std::string& path, std::string& why);
// Whether the path names a folder.
bool IsFolder(const std::string& path);
// How a player chooses another save folder for the installed game, for the
// advice.
extern const char* const kChooseSaveFolder;
// Where the installed game keeps its jackpot, as the player would look for
// it: the folder by its rule, and the folder where the rule leaves it by
// default (the same where the rule has no default). --help says it as
// SaveFolderRule() does, and the manual page and the README name both.
extern const char* const kSaveFolder;
extern const char* const kDefaultSaveFolder;
std::string SaveFolderRule();
// Where every game in the window keeps its session, said as the save folder
// is.
extern const char* const kSessionsFolder;
extern const char* const kDefaultSessionsFolder;
std::string SessionsFolderRule();
// Whether the installed game can keep its jackpot in the folder: its jackpot
// file there opens for writing, or, when there is none, a file can be made
// there. False only when the system refuses the writing (a read-only file,
// folder or disk); the game's own load reports anything else.
bool CanWrite(const std::string& folder);
// Whether the installed game's save folder and the jackpot file in it are the
// player's alone: the folder no link, the player's, and no one else may
// write it; the file, when there, no link, the player's, and no one else may
// write it (Windows leaves who else may write to the access lists). false,
// with what is wrong in why, else.
bool SaveFolderIsThePlayers(const std::string& folder, std::string& why);

// Shared by every system (app/places.cpp):
// The game's paths are UTF-8. As the standard library's paths they go
// through these two, never through a narrow std::string, which Windows reads
// in its code page: a folder named "Ünïcode dir" was then not found.
std::filesystem::path FsPath(std::string_view utf8);
std::string PathText(const std::filesystem::path& path);
// The folder's path with the name below it (the name alone for "").
std::string JoinPath(const std::string& folder, std::string_view name);

// Whether the folder holds any of the game's data files: a panel file, or a
// font file (the game takes the first *.fon it finds).
bool HoldsData(const std::string& folder);

// Makes the save folder and any folder missing above it, each with mode 0700
// (the player's alone); true when it is there. why: the system's reason.
bool MakeSaveFolder(const std::string& path, std::string& why);

// The line below an error report, on standard error only, that says what a
// player can do; empty when there is nothing to add.
std::string Advice(const Places& places, std::string_view error, std::string_view module);

}  // namespace app
