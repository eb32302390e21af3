// The replay: the headless machine answering from a recording.
#include "platform/replay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core.h"
#include "platform/headless/headless.h"
#include "platform/png.h"
#include "platform/session.h"

namespace platform::replay {

namespace {

Options outputs;
bool exitAtEnd = true;
Backend machine;

// The file the game keeps (its jackpot, saved after every play) as it stood
// before the replay, put back when the replay parts from its recording, so
// that a replay that fails leaves the folder's jackpot as it found it.
constexpr const char* kKeptFile = "jackpot.odf";
struct Snapshot {
  bool existed = false;
  std::vector<char> bytes;
} before;

Snapshot Take() {
  Snapshot s;
  std::ifstream in(kKeptFile, std::ios::binary);
  if (!in) return s;
  s.existed = true;
  s.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return s;
}

void PutBack(const Snapshot& s) {
  if (!s.existed) {
    unlink(kKeptFile);
    return;
  }
  const int fd = open(kKeptFile, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd == -1) return;
  std::size_t put = 0;
  while (put < s.bytes.size()) {
    const ssize_t n = pwrite(fd, s.bytes.data() + put, s.bytes.size() - put, static_cast<off_t>(put));
    if (n <= 0) break;
    put += static_cast<std::size_t>(n);
  }
  if (put == s.bytes.size() && ftruncate(fd, static_cast<off_t>(put)) == 0) fsync(fd);
  close(fd);
}

bool WriteNotes(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "we");
  if (!f) return false;
  for (const headless::Note& n : headless::Notes())
    std::fprintf(f, "%c %d %.2f\n", n.letter, n.frequency, n.start);
  return std::fclose(f) == 0;
}

// What the game made goes out only from a replay that kept to its recording.
void End(int status) {
  if (core::ReplayParted()) {
    PutBack(before);
  } else {
    if (!outputs.picture.empty() && !png::WriteFile(outputs.picture, core::framebuffer)) {
      std::fprintf(stderr, "quorva: cannot write %s: %s\n", outputs.picture.c_str(), std::strerror(errno));
      status = 1;
    }
    if (!outputs.notes.empty() && !WriteNotes(outputs.notes)) {
      std::fprintf(stderr, "quorva: cannot write %s: %s\n", outputs.notes.c_str(), std::strerror(errno));
      status = 1;
    }
  }
  if (exitAtEnd) std::exit(status);
  headless::Machine().end(status);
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
  recording::Recording recording;
  std::string reason;
  if (!recording::Read(text, recording, reason)) {
    why = options.recording + ": " + reason;
    return core::kReplayParted;
  }
  if (recording.truncated)
    std::fprintf(stderr, "quorva: %s: line %d is not whole; the replay ends before it\n",
                 options.recording.c_str(), recording.lastNumber + 1);
  outputs = options;
  exitAtEnd = exit;
  before = Take();
  headless::Reset(0.0);
  machine = headless::Machine();
  machine.name = "replay";
  machine.end = End;
  UseBackend(machine);
  core::StartReplay(std::move(recording), options.recording);
  return 0;
}

}  // namespace platform::replay
