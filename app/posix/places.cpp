// Where the installed game keeps its files on a desktop of the freedesktop
// rules (Linux and the BSDs): the data in the installed data folder, the
// jackpot in $XDG_DATA_HOME/quorva, the pictures in the Pictures folder of
// user-dirs.dirs.
//
// Not SDL_GetPrefPath: the shell chooses its folders without SDL too (the
// headless game, the replay, a build without the window), it makes the save
// folder only when it plays as the installed game, and it takes an empty or
// relative XDG_DATA_HOME as unset, as the freedesktop rules say.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "app/places.h"
#include "present/file_names.h"

namespace app {

const char kPathSeparator = '/';
const char* const kChooseSaveFolder =
    "to keep it elsewhere, start the game with XDG_DATA_HOME set to a folder you may write";
const char* const kSaveFolder = "$XDG_DATA_HOME/quorva";
const char* const kDefaultSaveFolder = "~/.local/share/quorva";
const char* const kSessionsFolder = "$XDG_STATE_HOME/quorva/sessions";
const char* const kDefaultSessionsFolder = "~/.local/state/quorva/sessions";

namespace {

namespace fs = std::filesystem;

bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string Home(const Environment& env) {
  if (const char* home = env("HOME"); Absolute(home)) return home;
  if (const passwd* user = getpwuid(getuid()); user != nullptr && Absolute(user->pw_dir))
    return user->pw_dir;
  return "/";
}

// XDG_PICTURES_DIR of user-dirs.dirs: a line XDG_PICTURES_DIR="$HOME/Pictures"
// or with a whole path; empty when there is none.
std::string PicturesFolder(const std::string& home, const Environment& env) {
  const char* config = env("XDG_CONFIG_HOME");
  const std::string dirs = JoinPath(Absolute(config) ? config : JoinPath(home, ".config"), "user-dirs.dirs");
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

}  // namespace

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

Places ChoosePlaces(const std::string& current, const std::string& installedData, const Environment& env) {
  Places places;
  places.current = current;
  const std::string home = Home(env);
  places.home = home;
  const char* stateHome = env("XDG_STATE_HOME");
  places.sessions =
      JoinPath(JoinPath(Absolute(stateHome) ? stateHome : JoinPath(home, ".local/state"), "quorva"), "sessions");
  if (HoldsData(current)) return places;
  // MendNoJackpotWithoutData: run in a folder without the game's data, it
  // plays as the installed game and leaves no jackpot file there.
  places.installed = true;
  places.data = installedData;
  const char* dataHome = env("XDG_DATA_HOME");
  places.save = JoinPath(Absolute(dataHome) ? dataHome : JoinPath(home, ".local/share"), "quorva");
  const std::string pictures = PicturesFolder(home, env);
  places.pictures = !pictures.empty() && IsFolder(pictures) ? pictures : home;
  return places;
}

bool CanWrite(const std::string& folder) {
  const auto refused = [] { return errno == EACCES || errno == EPERM || errno == EROFS; };
  const std::string jackpot = JoinPath(folder, quorva::kJackpotFile);
  int fd = open(jackpot.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd == -1 && errno == ENOENT) {
    // A probe of a name no game uses, gone at once.
    const std::string probe = JoinPath(folder, ".quorva-probe-" + std::to_string(getpid()));
    fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd != -1) unlink(probe.c_str());
  }
  if (fd == -1) return !refused();
  close(fd);
  return true;
}

bool MakeFolders(const std::string& path, std::string& why) {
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
  return true;
}

namespace {

// What is wrong with a path of the save folder that others could use to
// make the game read or write what it should not; empty when nothing.
std::string NotThePlayers(const std::string& path, const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return path + " is a link";
  if (st.st_uid != geteuid()) return path + " belongs to another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return path + " can be written by other users";
  return {};
}

}  // namespace

// MendSaveFolderThePlayersAlone: as ssh and gpg treat their folders, the
// save folder and its jackpot file are used only when no one else can put
// a link or another file there, or write the file: a folder shared with
// other users could lead the game to write over any file of the player's.
bool SaveFolderIsThePlayers(const std::string& folder, std::string& why) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) {
    why = folder + ": " + std::strerror(errno);
    return false;
  }
  why = NotThePlayers(folder, st);
  if (why.empty() && !S_ISDIR(st.st_mode)) why = folder + " is not a folder";
  if (!why.empty()) return false;
  const std::string file = JoinPath(folder, quorva::kJackpotFile);
  if (lstat(file.c_str(), &st) != 0) return true;  // the load makes it, or says why not
  why = NotThePlayers(file, st);
  return why.empty();
}

}  // namespace app
