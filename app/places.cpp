// Where the game finds its data and keeps its files, and what a player can
// do about an error report.
#include "app/places.h"

#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "present/ternscrn_format.h"

namespace app {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPanelFiles[] = {"tern.scr", "ternone.scr", "terntwo.scr"};
constexpr const char* kJackpotFile = "jackpot.odf";

// Paths as the system writes them, for the advice a player reads.
#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

std::string Join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string joined = folder;
  if (joined.back() != '/' && joined.back() != kSeparator) joined += kSeparator;
  return joined += name;
}

#ifndef _WIN32
bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string Home(const Environment& env) {
  if (const char* home = env("HOME"); Absolute(home)) return home;
  if (const passwd* user = getpwuid(getuid()); user != nullptr && Absolute(user->pw_dir))
    return user->pw_dir;
  return "/";
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// XDG_PICTURES_DIR of user-dirs.dirs: a line XDG_PICTURES_DIR="$HOME/Pictures"
// or with a whole path; empty when there is none.
std::string PicturesFolder(const std::string& home, const Environment& env) {
  const char* config = env("XDG_CONFIG_HOME");
  const std::string dirs = Join(Absolute(config) ? config : Join(home, ".config"), "user-dirs.dirs");
  std::ifstream in(dirs);
  std::string line;
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
  while (std::getline(in, line)) {
    if (line.rfind(kKey, 0) != 0) continue;
    std::string value = line.substr(kKey.size());
    const auto end = value.find('"');
    if (end == std::string::npos) return {};
    value.resize(end);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
    return {};
  }
  return {};
}

#endif

// Whether a panel file reads as the game reads it: an ordinary file whose
// header and picture hold together.
bool GoodPanel(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  present::panel::Image image;
  return present::panel::ParseFile(bytes.data(), bytes.size(), image) == present::panel::Status::kOk;
}

// The folders a data file was looked for in, for the advice.
std::string Searched(const Places& places) {
  const std::string data = places.data.empty() ? places.current : places.data;
  if (!places.installed) return "the game looked in " + data;
  return "the game looked in " + data + " (the current folder, " + places.current +
         ", holds none of its data files)";
}

}  // namespace

// Whether the folder holds any of the game's data files: a panel file, or a
// font file (the game takes the first *.fon it finds).
bool HoldsData(const std::string& folder) {
  for (const char* name : kPanelFiles) {
    std::error_code error;
    if (fs::symlink_status(Join(folder, name), error).type() != fs::file_type::not_found) return true;
  }
  std::error_code error;
  for (fs::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
       it.increment(error))
    if (platform::MatchesPattern(it->path().filename().string(), "*.fon")) return true;
  return false;
}

#ifndef _WIN32
// Windows has its own places: app/windows/places.cpp.
Places ChoosePlaces(const std::string& current, const std::string& installedData, const Environment& env) {
  Places places;
  places.current = current;
  if (HoldsData(current)) return places;
  // MendNoJackpotWithoutData: run in a folder without the game's data, it
  // plays as the installed game and leaves no jackpot file there.
  places.installed = true;
  places.data = installedData;
  const std::string home = Home(env);
  const char* dataHome = env("XDG_DATA_HOME");
  places.save = Join(Absolute(dataHome) ? dataHome : Join(home, ".local/share"), "quorva");
  const std::string pictures = PicturesFolder(home, env);
  places.pictures = !pictures.empty() && IsFolder(pictures) ? pictures : home;
  return places;
}

bool MakeSaveFolder(const std::string& path, std::string& why) {
  // Every missing folder from the top down, each the player's alone.
  std::vector<fs::path> missing;
  std::error_code error;
  for (fs::path p = path; !p.empty() && !fs::exists(p, error); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      why = it->string() + ": " + std::strerror(errno);
      return false;
    }
  }
  if (!IsFolder(path)) {
    why = path + ": not a folder";
    return false;
  }
  return true;
}

#endif

std::string Advice(const Places& places, std::string_view error, std::string_view module) {
  const std::string data = places.data.empty() ? places.current : places.data;
  if (module == "ternscrn") {
    for (const char* name : kPanelFiles) {
      std::error_code missing;
      if (fs::symlink_status(Join(data, name), missing).type() == fs::file_type::not_found)
        return std::string("quorva: the panel file ") + name + " is missing; " + Searched(places);
    }
    for (const char* name : kPanelFiles)
      if (!GoodPanel(Join(data, name)))
        return "quorva: " + Join(data, name) + " is not a panel image the game can read; put the game's own " +
               name + " there";
    return {};
  }
  if (module == "pfnts")
    return "quorva: no font file with raster fonts (*.fon, the game's own is quorva.fon); " + Searched(places);
  if (module == "jackpot") {
    const std::string file = Join(places.save.empty() ? places.current : places.save, kJackpotFile);
    if (error == "Permission denied")
      return "quorva: another game is using the jackpot file " + file + "; end that game first";
    if (error == "Path not found")
      return "quorva: the folder of the jackpot file " + file + " is missing and could not be made";
    if (error == "Path/File access error")
      return "quorva: the jackpot file " + file + " cannot be read and written; check it and its folder";
    if (error == "Disk full") return "quorva: no room is left for the jackpot file " + file;
  }
  return {};
}

}  // namespace app
