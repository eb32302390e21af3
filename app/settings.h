// The player's settings: a small INI file of `key = value` lines, the game's
// own in its section [quorva], kept beside the game's other files of the
// player's and written whole whenever the player changes one in the game.
//
// Two layers: the file as keys and values (any key, any section, kept in
// their order, so keys the game does not know survive its writes; another
// part of the program may read a key of its own from it), and the settings
// that the game takes from it, as values. With no file, or with --classic,
// every setting is its default and the game is the one it always was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace app {

inline constexpr std::string_view kSettingsFile = "settings.ini";
inline constexpr std::string_view kSettingsSection = "quorva";
// How many times faster the brisk pace plays every note, pause and roll.
inline constexpr int kBriskTempo = 4;
// The sessions kept when neither the file nor --keep says, and the most
// either takes.
inline constexpr int kKeptSessions = 20;
inline constexpr int kMostKeptSessions = 10000;

// A settings file's lines of `key = value`, every section's, in their order.
struct SettingsFile {
  struct Entry {
    std::string section, key, value;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries;

  // The value of a key of [quorva], or null.
  const std::string* Get(std::string_view key) const;
  // Sets a key of [quorva]: in its place when it is there, else after the
  // section's last key.
  void Set(std::string_view key, std::string_view value);
};

// The file's text as keys and values. Every line that is not one ("line 3:
// ...") is left out and said in `problems`.
SettingsFile ParseSettings(std::string_view text, std::vector<std::string>& problems);
// The text of the file: each section once, its keys in their order.
std::string FormatSettings(const SettingsFile& file);

// What the game takes from the file.
struct Settings {
  bool brisk = false;  // pace = classic | brisk: every note, pause and roll at a quarter of its time
  bool each = false;   // presses = as-one | each: every press made during an action counted
  bool sound = true;   // sound = on | off
  int volume = 100;    // volume = 0 .. 100
  int keep = kKeptSessions;  // keep = 0 .. 10000: the newest sessions kept (--keep wins)
  bool speech = false;  // speech = off | on: the window speaks the table in words (--speak: on for the run)
  bool operator==(const Settings&) const = default;
};
// The settings the keys of [quorva] give; a key with a value it does not
// take keeps its default and is said in `problems`.
Settings TypedSettings(const SettingsFile& file, std::vector<std::string>& problems);
// The words of a setting's value as the file writes them.
const char* PaceWord(bool brisk);
const char* PressesWord(bool each);

// The title the game shows: "Quorva", and what is not as at the classic
// game ("Quorva — brisk, sound off").
std::string SettingsTitle(const Settings& settings);

// Reads the file at `path` through the file calls (in the folder `folder`,
// for a backend that keeps that folder's files elsewhere too). A missing
// file is an empty one; one that cannot be read is empty too, and says why
// in `problems`, as a line it cannot take does.
SettingsFile LoadSettingsFile(const platform::Files& files, platform::Folder folder, const std::string& path,
                              std::vector<std::string>& problems);
// Writes the file whole: into `path`.tmp, on the disk, then renamed over
// `path` in one step, so the file is always the old one or the new one.
bool SaveSettingsFile(const platform::Files& files, platform::Folder folder, const std::string& path,
                      const SettingsFile& file, std::string& why);

}  // namespace app
