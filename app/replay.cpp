// The replay: the headless backend answering from a recording.
#include "app/replay.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "app/png.h"
#include "platform/headless/headless.h"
#include "platform/session.h"

namespace app::replay {

namespace {

using platform::File;
using platform::FileAccess;
using platform::FileError;
using platform::Folder;

Options outputs;
bool exitAtEnd = true;
platform::Backend backend;
platform::Files files;

// The save folder's files as they stood before the game first opened them
// for writing, by path, put back when the replay leaves its recording, so
// that a replay that fails leaves the folder as it found it.
struct Snapshot {
  bool existed = false;
  std::vector<std::uint8_t> bytes;
};
std::map<std::string, Snapshot> before;

Snapshot Take(const char* path) {
  const platform::Files& real = *platform::headless::TheBackend().files;
  Snapshot s;
  File file;
  if (real.open(Folder::kSave, path, FileAccess::kRead, file) != FileError::kNone) return s;
  s.existed = true;
  std::uint8_t buffer[4096];
  std::size_t got = 0;
  while (real.read(file, s.bytes.size(), buffer, sizeof buffer, got) == FileError::kNone && got > 0)
    s.bytes.insert(s.bytes.end(), buffer, buffer + got);
  if (real.close(file) != FileError::kNone && file.IsOpen()) real.close(file);
  return s;
}

FileError OpenSnapshotted(Folder folder, const char* path, FileAccess access, File& file) {
  if (folder == Folder::kSave && access != FileAccess::kRead && !before.contains(path))
    before.emplace(path, Take(path));
  return platform::headless::TheBackend().files->open(folder, path, access, file);
}

void PutBack(const std::string& path, const Snapshot& s) {
  const platform::Files& real = *platform::headless::TheBackend().files;
  if (!s.existed) {
    real.remove(path.c_str());
    return;
  }
  File file;
  if (real.open(Folder::kSave, path.c_str(), FileAccess::kReadWriteCreate, file) != FileError::kNone)
    return;
  std::size_t put = 0;
  if (real.write(file, 0, s.bytes.data(), s.bytes.size(), put) == FileError::kNone &&
      real.truncate(file, s.bytes.size()) == FileError::kNone)
    real.flush(file);
  if (real.close(file) != FileError::kNone && file.IsOpen()) real.close(file);
}

bool WriteNotes(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), platform::recording::kWriteMode);
  if (!f) return false;
  for (const platform::headless::SoundedNote& n : platform::headless::Notes())
    std::fprintf(f, "%c %d %.2f\n", n.letter, n.frequency, n.start);
  return std::fclose(f) == 0;
}

// What the game made goes out only from a replay that kept to its recording.
void End(int status) {
  if (platform::core::ReplayDiverged()) {
    for (const auto& [path, snapshot] : before) PutBack(path, snapshot);
  } else {
    if (!outputs.picture.empty() && !png::WriteScreen(outputs.picture)) {
      std::fprintf(stderr, "quorva: cannot write %s: %s\n", outputs.picture.c_str(), std::strerror(errno));
      status = 1;
    }
    if (!outputs.notes.empty() && !WriteNotes(outputs.notes)) {
      std::fprintf(stderr, "quorva: cannot write %s: %s\n", outputs.notes.c_str(), std::strerror(errno));
      status = 1;
    }
  }
  if (exitAtEnd) std::exit(status);
  platform::headless::TheBackend().end(status);
}

}  // namespace

int Start(const Options& options, bool exit, std::string& why) {
  std::ifstream in(options.recording, std::ios::binary);
  if (!in) {
    why = "cannot read " + options.recording + ": " + std::strerror(errno);
    return 1;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    why = "cannot read " + options.recording + ": " + std::strerror(errno);
    return 1;
  }
  platform::recording::Recording recording;
  std::string reason;
  if (!platform::recording::Read(text, recording, reason)) {
    why = options.recording + ": " + reason;
    return platform::core::kReplayDiverged;
  }
  if (recording.truncated)
    std::fprintf(stderr, "quorva: %s: line %d is not whole; the replay ends before it\n",
                 options.recording.c_str(), recording.lastNumber + 1);
  outputs = options;
  exitAtEnd = exit;
  before.clear();
  platform::headless::Reset(0.0);
  backend = platform::headless::TheBackend();
  files = *backend.files;
  files.open = OpenSnapshotted;
  backend.name = "replay";
  backend.end = End;
  backend.files = &files;
  platform::UseBackend(backend);
  platform::core::StartReplay(std::move(recording), options.recording);
  return 0;
}

}  // namespace app::replay
