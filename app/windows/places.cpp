// Where the game finds its data and keeps its files on Windows. Unzipped and
// started in its own folder, it plays there, as everywhere. Started anywhere
// else (a shortcut's folder, a command prompt), or from a folder it cannot
// write (Program Files, a read-only drive), it reads the data files beside
// quorva.exe and keeps its jackpot in %APPDATA%\Quorva, its pictures in the
// player's Pictures folder.
//
// Not SDL_GetPrefPath and SDL_GetBasePath: the first makes the save folder
// at once, also for a game that plays in its own folder, and the Pictures
// folder has no SDL call; the system's own calls keep them all alike.
#include "app/places.h"
#include "platform/windows/files.h"
#include "present/file_names.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace app {

const char kPathSeparator = '\\';
const char* const kChooseSaveFolder =
    "to keep it elsewhere, start the game in a folder of its data files that you may write";

namespace {

using platform::windows::Utf8;
using platform::windows::Wide;

// The folder of quorva.exe.
std::string ProgramFolder() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      std::wstring whole(path.data(), n);
      const auto slash = whole.find_last_of(L"\\/");
      return slash == std::wstring::npos ? std::string() : Utf8(whole.substr(0, slash).c_str());
    }
    path.resize(path.size() * 2);
  }
}

std::string KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string found;
  if (SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK) found = Utf8(path);
  CoTaskMemFree(path);
  return found;
}

// Whether the folder takes the jackpot: its jackpot file opens for writing,
// or, when there is none (or, with `readOnlyFileToo`, when it is read-only),
// a file can be made there (a probe that is gone when closed).
bool Writable(const std::string& folder, bool readOnlyFileToo) {
  const std::wstring jackpot = Wide(JoinPath(folder, quorva::kJackpotFile));
  HANDLE h = CreateFileW(jackpot.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE &&
      (GetLastError() == ERROR_FILE_NOT_FOUND || (readOnlyFileToo && GetLastError() == ERROR_ACCESS_DENIED))) {
    const std::wstring probe = Wide(JoinPath(folder, "quorva-probe.tmp"));
    h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  }
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(h);
  return true;
}

}  // namespace

// The jackpot file itself must take the writing.
bool CanWrite(const std::string& folder) { return Writable(folder, false); }

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

Places ChoosePlaces(const std::string& current, const std::string& installedData, const Environment& env) {
  Places places;
  places.current = current;
  // MendReadOnlyJackpotStaysInItsFolder: a read-only jackpot file in a
  // folder the game may write is the folder's all the same (its save then
  // fails with "Path/File access error", as on Linux); only a folder that
  // takes no file sends the jackpot to %APPDATA%.
  if (HoldsData(current) && Writable(current, true)) return places;
  places.installed = true;
  places.data = installedData.empty() ? ProgramFolder() : installedData;
  const char* appData = env("APPDATA");
  std::string roaming = appData != nullptr && *appData != '\0' ? appData : KnownFolder(FOLDERID_RoamingAppData);
  places.save = JoinPath(roaming, "Quorva");
  const std::string pictures = KnownFolder(FOLDERID_Pictures);
  places.pictures = !pictures.empty() && IsFolder(pictures) ? pictures : places.save;
  return places;
}

bool MakeFolders(const std::string& path, std::string& why) {
  // SHCreateDirectoryExW makes every missing folder above it too.
  const int made = SHCreateDirectoryExW(nullptr, Wide(path).c_str(), nullptr);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) {
    why = path + ": cannot be made (error " + std::to_string(made) + ")";
    return false;
  }
  return true;
}

// Windows keeps %APPDATA% for its user alone by the folder's access list,
// which the player's profile sets; the game adds no check of its own.
bool SaveFolderIsThePlayers(const std::string&, std::string&) { return true; }

}  // namespace app
