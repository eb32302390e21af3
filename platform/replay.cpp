// The replay: the headless machine answering from a recording.
#include "platform/replay.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core.h"
#include "platform/headless/headless.h"
#include "platform/png.h"
#include "platform/session.h"

namespace platform::replay {

namespace {

Options outputs;
bool exitAtEnd = true;
Backend machine;

bool WriteNotes(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "we");
  if (!f) return false;
  for (const headless::Note& n : headless::Notes())
    std::fprintf(f, "%c %d %.2f\n", n.letter, n.frequency, n.start);
  return std::fclose(f) == 0;
}

// What the game made goes out only from a replay that kept to its recording.
void End(int status) {
  if (!core::ReplayParted()) {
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
  headless::Reset(0.0);
  machine = headless::Machine();
  machine.name = "replay";
  machine.end = End;
  UseBackend(machine);
  core::StartReplay(std::move(recording), options.recording);
  return 0;
}

}  // namespace platform::replay
