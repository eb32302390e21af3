// The kept sessions.
#include "app/sessions.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/places.h"
#include "platform/platform.h"
#include "recording/session.h"

namespace app::sessions {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSuffix = ".txt";
constexpr std::string_view kStamp = "dddd-dd-dd_dd-dd-dd";  // d: a digit
constexpr int kMostInASecond = 100;

}  // namespace

std::string NameFor(std::time_t start, int nth) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &start);
#else
  localtime_r(&start, &local);
#endif
  char name[48];
  const std::size_t n = std::strftime(name, sizeof name, "%Y-%m-%d_%H-%M-%S", &local);
  if (nth > 1) std::snprintf(name + n, sizeof name - n, "_%d", nth);
  return std::string(name) + std::string(kSuffix);
}

bool IsSessionName(std::string_view name) {
  if (name.size() < kStamp.size() + kSuffix.size() || !name.ends_with(kSuffix)) return false;
  for (std::size_t i = 0; i < kStamp.size(); ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (kStamp[i] == 'd' ? !digit : name[i] != kStamp[i]) return false;
  }
  std::string_view rest = name.substr(kStamp.size(), name.size() - kStamp.size() - kSuffix.size());
  if (rest.empty()) return true;
  if (rest.size() < 2 || rest[0] != '_' || rest[1] == '0') return false;
  return std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> List(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(FsPath(folder), error), end; !error && it != end; it.increment(error)) {
    const std::string name = PathText(it->path().filename());
    std::error_code kind;
    if (IsSessionName(name) && it->symlink_status(kind).type() == fs::file_type::regular) names.push_back(name);
  }
  // The nth game of a second after the first, by its number.
  const auto key = [](const std::string& name) {
    const std::size_t stamp = kStamp.size();
    const std::string_view rest(name.data() + stamp, name.size() - stamp - kSuffix.size());
    return std::pair(name.substr(0, stamp), rest.empty() ? 1 : std::stoi(std::string(rest.substr(1))));
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
  return names;
}

std::string Last(const std::string& folder) {
  const std::vector<std::string> names = List(folder);
  return names.empty() ? std::string() : JoinPath(folder, names.back());
}

void Prune(const std::string& folder, int keep) {
  const std::vector<std::string> names = List(folder);
  for (std::size_t i = 0; i + std::max(keep, 0) < names.size(); ++i) {
    std::error_code error;
    fs::remove(FsPath(JoinPath(folder, names[i])), error);
  }
}

void Start(const platform::Files& files, const std::string& folder, int keep) {
  if (keep <= 0) return;
  const std::time_t started = std::time(nullptr);
  // The folder, the name and the oldest sessions' removal wait for the
  // session's first line (the table drawn, the window open): the window's
  // libraries start before, and a game short of memory keeps its margin.
  recording::StartKeptSession(files, [folder, keep, started](std::string& path, std::string& problem) {
    if (!MakeFolders(folder, problem)) return false;
    if (!IsFolder(folder)) {
      problem = folder + ": not a folder";
      return false;
    }
    if (!SaveFolderIsThePlayers(folder, problem)) return false;
    for (int nth = 1; nth <= kMostInASecond; ++nth) {
      path = JoinPath(folder, NameFor(started, nth));
      std::error_code error;
      // A name anything holds (a link too) is passed by.
      if (fs::symlink_status(FsPath(path), error).type() != fs::file_type::not_found) continue;
      // Room for this one among the newest `keep`.
      Prune(folder, keep - 1);
      return true;
    }
    path.clear();
    problem = folder + ": every name of this second is taken";
    return false;
  });
}

}  // namespace app::sessions
