// Where the game finds its data and keeps its files, what every system
// shares: whether a folder holds the game's data, and what a player can do
// about an error report. Where each system keeps the installed game's files
// is its own: app/posix/places.cpp, app/windows/places.cpp.
#include "app/places.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "present/file_names.h"
#include "present/report_names.h"
#include "present/ternscrn_format.h"

namespace app {

namespace {

namespace fs = std::filesystem;
using platform::FileError;

// Whether a panel file reads as the game reads it: an ordinary file whose
// header and picture hold together.
bool GoodPanel(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(FsPath(path), error)) return false;
  std::ifstream in(FsPath(path), std::ios::binary);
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

// MendWideFolderNames: every path the game tests or opens here is made from
// its UTF-8 text, so a folder of any name holds the game's data.
fs::path FsPath(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string JoinPath(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string joined = folder;
  if (joined.back() != '/' && joined.back() != kPathSeparator) joined += kPathSeparator;
  return joined += name;
}

std::string SaveFolderRule() {
  const std::string_view rule = kSaveFolder, byDefault = kDefaultSaveFolder;
  if (rule == byDefault) return std::string(rule);
  return std::string(rule) + " (by default " + std::string(byDefault) + ")";
}

std::string SessionsFolderRule() {
  const std::string_view rule = kSessionsFolder, byDefault = kDefaultSessionsFolder;
  if (rule == byDefault) return std::string(rule);
  return std::string(rule) + " (by default " + std::string(byDefault) + ")";
}

bool MakeSaveFolder(const std::string& path, std::string& why) {
  if (!MakeFolders(path, why)) return false;
  if (IsFolder(path)) return true;
  why = path + ": not a folder";
  return false;
}

bool HoldsData(const std::string& folder) {
  for (const char* name : quorva::kPanelFiles) {
    std::error_code error;
    if (fs::symlink_status(FsPath(JoinPath(folder, name)), error).type() != fs::file_type::not_found)
      return true;
  }
  std::error_code error;
  for (fs::directory_iterator it(FsPath(folder.empty() ? "." : folder), error), end; !error && it != end;
       it.increment(error))
    if (platform::MatchesPattern(PathText(it->path().filename()), quorva::kFontPattern)) return true;
  return false;
}

std::string Advice(const Places& places, std::string_view error, std::string_view module) {
  const std::string data = places.data.empty() ? places.current : places.data;
  if (module == quorva::kPanelsModule) {
    for (const char* name : quorva::kPanelFiles) {
      std::error_code missing;
      if (fs::symlink_status(FsPath(JoinPath(data, name)), missing).type() == fs::file_type::not_found)
        return std::string("quorva: the panel file ") + name + " is missing; " + Searched(places);
    }
    for (const char* name : quorva::kPanelFiles)
      if (!GoodPanel(JoinPath(data, name)))
        return "quorva: " + JoinPath(data, name) + " is not a panel image the game can read; put the game's own " +
               name + " there";
    return {};
  }
  if (module == quorva::kFontsModule)
    return std::string("quorva: no font file with raster fonts (") + quorva::kFontPattern + ", the game's own is " +
           quorva::kFontFile + "); " + Searched(places);
  if (module == quorva::kJackpotModule) {
    // MendAdviceBesideAQualifiedSave: a failed save's report may say more after
    // its error ("Disk full (the save may have been kept)"); the advice follows
    // the error itself.
    error = error.substr(0, error.find(" ("));
    const std::string file = JoinPath(places.save.empty() ? places.current : places.save, quorva::kJackpotFile);
    // The installed game's folder is one a player can choose: say how.
    const std::string choose = places.installed ? std::string("; ") + kChooseSaveFolder : std::string();
    if (error == platform::FileErrorName(FileError::kLocked))
      return "quorva: another game is using the jackpot file " + file +
             " (in another window or tab); end that game first";
    if (error == platform::FileErrorName(FileError::kPathNotFound))
      return "quorva: the folder of the jackpot file " + file + " is missing and could not be made" + choose;
    if (error == platform::FileErrorName(FileError::kAccessDenied))
      return "quorva: the jackpot file " + file + " cannot be read and written; check it and its folder" +
             choose;
    if (error == platform::FileErrorName(FileError::kDiskFull)) return "quorva: no room is left for the jackpot file " + file + choose;
  }
  return {};
}

}  // namespace app
