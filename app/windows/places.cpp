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
#include <aclapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace app {

const char kPathSeparator = '\\';
const char* const kChooseSaveFolder =
    "to keep it elsewhere, start the game in a folder of its data files that you may write";
const char* const kSaveFolder = "%APPDATA%\\Quorva";
const char* const kDefaultSaveFolder = kSaveFolder;
const char* const kSessionsFolder = "%LOCALAPPDATA%\\Quorva\\sessions";
const char* const kDefaultSessionsFolder = kSessionsFolder;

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
  const char* localAppData = env("LOCALAPPDATA");
  const std::string local =
      localAppData != nullptr && *localAppData != '\0' ? localAppData : KnownFolder(FOLDERID_LocalAppData);
  places.sessions = JoinPath(JoinPath(local, "Quorva"), "sessions");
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

namespace {

// Whether the security identifier may own the player's save: the player's
// own, or the administrators' or the system's, who may write anything of the
// player's already (a folder made by the game run as an administrator
// belongs to the administrators).
bool MayOwn(PSID owner, PSID player) {
  return EqualSid(owner, player) || IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
         IsWellKnownSid(owner, WinLocalSystemSid);
}

// The player: the user of the process's token; null when the system does
// not say.
std::vector<unsigned char> Player() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) user.clear();
  CloseHandle(token);
  return user;
}

// What is wrong with a path of the save folder that others could use to
// make the game read or write what it should not; empty when nothing, or
// when the system cannot tell (then the game's load meets what there is).
// A link (a symbolic link or a junction: a reparse point) is told by the
// path's attributes and by the handle's, since not every system shows it in
// both; the owner by the security descriptor of the open handle.
std::string NotThePlayers(const std::string& path, bool folder, PSID player) {
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return path + " is a link";
  const HANDLE h = CreateFileW(wide.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string why;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(h, &info)) {
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
      why = path + " is a link";
    else if (folder && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      why = path + " is not a folder";
  }
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (why.empty() && player != nullptr &&
      GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) == ERROR_SUCCESS &&
      owner != nullptr && IsValidSid(owner) && !MayOwn(owner, player))
    why = path + " belongs to another user";
  if (descriptor != nullptr) LocalFree(descriptor);
  CloseHandle(h);
  return why;
}

}  // namespace

// MendWindowsSaveFolderThePlayersAlone: as on Linux, the save folder in
// %APPDATA% and its jackpot file are used only when they are no link and
// belong to the player. Who else may write them is the access list's, which
// the player's profile sets for %APPDATA% and a folder the game makes there
// takes from it; the game reads no access list of its own. What the system
// cannot answer (no owner, no token) refuses no one.
bool SaveFolderIsThePlayers(const std::string& folder, std::string& why) {
  std::vector<unsigned char> user = Player();
  const PSID player = user.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  why = NotThePlayers(folder, true, player);
  if (why.empty()) why = NotThePlayers(JoinPath(folder, quorva::kJackpotFile), false, player);
  return why.empty();
}

}  // namespace app
