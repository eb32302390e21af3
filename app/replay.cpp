// The replay: the headless backend answering from a recording.
#include "app/replay.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "app/places.h"
#include "app/settings.h"
#include "platform/headless/headless.h"
#include "present/png.h"
#include "recording/session.h"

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

// The save folder's files as they stood before the game first wrote them,
// by path, put back when the replay leaves its recording, so that a replay
// that fails leaves the folder as it found it.
// MendReplayFilesAsTheGamesOwn: only what the game's writes change is read
// first, through the same file calls (ordinary files only, without
// blocking): its length when the game opens it, and each byte before the
// game first writes it.
struct Snapshot {
  bool existed = false;
  bool created = false;   // the game made it
  bool ordinary = false;  // it was there and could be read
  std::uint64_t length = 0;
  std::map<std::uint64_t, std::uint8_t> bytes;  // the old bytes the game wrote over
  bool unread = false;  // an old byte the game wrote over could not be read
  std::string unknown;  // why what it held could not be read, when it was there
  bool written = false;  // the game wrote or cut it
};
std::map<std::string, Snapshot> before;
std::map<std::intptr_t, std::string> pathOf;  // the game's open files of the save folder

const platform::Files& Real() { return *platform::headless::TheBackend().files; }

Snapshot Take(const char* path) {
  Snapshot s;
  File file;
  const FileError error = Real().open(Folder::kSave, path, FileAccess::kRead, file);
  s.existed = error != FileError::kFileNotFound;
  // MendReplayPutBackTellsTheTruth: what cannot be read is no file the game
  // cannot write: a failure of the system (a device error once) is kept, to
  // be told should the game write the file.
  if (error != FileError::kNone) {
    if (error != FileError::kNotOrdinary) s.unknown = platform::FileErrorName(error);
    return s;
  }
  const FileError sized = Real().size(file, s.length);
  s.ordinary = sized == FileError::kNone;
  if (!s.ordinary) s.unknown = platform::FileErrorName(sized);
  if (Real().close(file) != FileError::kNone && file.IsOpen()) Real().close(file);
  return s;
}

// Whether a call on a file of the save folder failed while the game wrote
// it: a save that failed, which a replay does not keep.
bool saveFailed = false;

FileError Noted(FileError error) {
  if (error != FileError::kNone) saveFailed = true;
  return error;
}

// The snapshot of the save folder's file open as `file`, if it is one.
Snapshot* SnapshotOf(File file) {
  const auto open = pathOf.find(file.handle);
  return open == pathOf.end() ? nullptr : &before[open->second];
}

FileError OpenSnapshotted(Folder folder, const char* path, FileAccess access, File& file) {
  const bool watched = folder == Folder::kSave && access != FileAccess::kRead;
  if (watched && !before.contains(path)) before.emplace(path, Take(path));
  const FileError error = Real().open(folder, path, access, file);
  if (watched && error == FileError::kNone) {
    Snapshot& s = before[path];
    if (!s.existed) s.created = true;
    pathOf[file.handle] = path;
  }
  return watched ? Noted(error) : error;
}

FileError WriteSnapshotted(File file, std::uint64_t offset, const void* bytes, std::size_t n,
                           std::size_t& put) {
  Snapshot* const snapshot = SnapshotOf(file);
  if (snapshot) {
    Snapshot& s = *snapshot;
    s.written = true;
    // The old bytes of this range that are not kept yet, read once.
    const std::uint64_t end = std::min<std::uint64_t>(offset + n, s.length);
    for (std::uint64_t at = offset; s.ordinary && at < end; ++at) {
      if (s.bytes.contains(at)) continue;
      std::uint8_t old = 0;
      std::size_t got = 0;
      if (Real().read(file, at, &old, 1, got) != FileError::kNone || got != 1) {
        s.unread = true;
        break;
      }
      s.bytes.emplace(at, old);
    }
  }
  const FileError error = Real().write(file, offset, bytes, n, put);
  return snapshot ? Noted(error) : error;
}

FileError TruncateSnapshotted(File file, std::uint64_t size) {
  Snapshot* const snapshot = SnapshotOf(file);
  if (snapshot) snapshot->written = true;
  const FileError error = Real().truncate(file, size);
  return snapshot ? Noted(error) : error;
}

FileError ReadSnapshotted(File file, std::uint64_t offset, void* into, std::size_t n, std::size_t& got) {
  const FileError error = Real().read(file, offset, into, n, got);
  return SnapshotOf(file) ? Noted(error) : error;
}

FileError SizeSnapshotted(File file, std::uint64_t& size) {
  const FileError error = Real().size(file, size);
  return SnapshotOf(file) ? Noted(error) : error;
}

FileError LockSnapshotted(File file, platform::LockMode mode, std::uint64_t start, std::uint64_t length) {
  const FileError error = Real().lock(file, mode, start, length);
  return SnapshotOf(file) ? Noted(error) : error;
}

// The save folder's files whose flush waits for the replay's end: a replay
// keeps nothing a player could lose, so its saves reach the device once, at
// the end, instead of after every play.
std::set<std::string> unflushed;

FileError FlushAtTheEnd(File file) {
  const auto open = pathOf.find(file.handle);
  if (open == pathOf.end()) return Real().flush(file);
  unflushed.insert(open->second);
  return FileError::kNone;
}

// The flushes the replay left for its end; false, with the file and why on
// standard error, for one that fails.
bool FlushSaves() {
  bool ok = true;
  for (const std::string& path : unflushed) {
    File file;
    FileError error = Real().open(Folder::kSave, path.c_str(), FileAccess::kReadWrite, file);
    if (error == FileError::kNone) {
      error = Real().flush(file);
      if (Real().close(file) != FileError::kNone && file.IsOpen()) Real().close(file);
    }
    if (error != FileError::kNone) {
      std::fprintf(stderr, "quorva: cannot write %s: %s\n", path.c_str(), platform::FileErrorName(error));
      ok = false;
    }
  }
  unflushed.clear();
  return ok;
}

FileError CloseSnapshotted(File& file) {
  const std::intptr_t handle = file.handle;
  const bool watched = SnapshotOf(file) != nullptr;
  const FileError error = Real().close(file);
  if (!file.IsOpen()) pathOf.erase(handle);
  return watched ? Noted(error) : error;
}

// MendPutBackOnlyWhatChanged: the bytes that differ and the length, nothing
// else, so a sparse file stays sparse.
// MendReplayPutBackSaysWhatTheFileHolds: a put-back writes only old bytes
// it read in full, and one that cannot be made whole is no silent success:
// the reason, or "" when the file is back as it was.
std::string PutBack(const std::string& path, const Snapshot& s) {
  if (!s.existed) {
    if (!s.created) return {};
    const FileError removed = Real().remove(path.c_str());
    return removed == FileError::kNone || removed == FileError::kFileNotFound ? std::string()
                                                                              : platform::FileErrorName(removed);
  }
  if (!s.ordinary) {
    // The game could not have written it either, or it did and what it held
    // is not known.
    return s.written && !s.unknown.empty() ? "what it held could not be read before the game wrote it (" + s.unknown + ")"
                                           : std::string();
  }
  File file;
  FileError error = Real().open(Folder::kSave, path.c_str(), FileAccess::kReadWrite, file);
  for (auto it = s.bytes.begin(); error == FileError::kNone && it != s.bytes.end(); ++it) {
    const auto [at, old] = *it;
    std::uint8_t now = 0;
    std::size_t got = 0, put = 0;
    error = Real().read(file, at, &now, 1, got);
    if (error == FileError::kNone && got == 1 && now == old) continue;
    if (error == FileError::kNone) error = Real().write(file, at, &old, 1, put);
  }
  std::uint64_t length = 0;
  if (error == FileError::kNone) error = Real().size(file, length);
  if (error == FileError::kNone && length != s.length) error = Real().truncate(file, s.length);
  if (error == FileError::kNone) error = Real().flush(file);
  if (file.IsOpen()) {
    const FileError closed = Real().close(file);
    if (error == FileError::kNone) error = closed;
    if (file.IsOpen()) Real().close(file);
  }
  if (error != FileError::kNone) return platform::FileErrorName(error);
  if (s.unread) return "its old bytes could not be read before the game wrote over them";
  return {};
}

// What the file holds now, as a player reads it: its length and its first
// bytes in hexadecimal ("it holds 8 bytes: f0 ff ff ff 01 00 00 00"), or
// that it is gone or cannot be read.
std::string Holds(const std::string& path) {
  File file;
  const FileError opened = Real().open(Folder::kSave, path.c_str(), FileAccess::kRead, file);
  if (opened == FileError::kFileNotFound) return "it is not there";
  std::uint64_t length = 0;
  std::uint8_t bytes[16] = {};
  std::size_t got = 0;
  FileError error = opened;
  if (error == FileError::kNone) error = Real().size(file, length);
  if (error == FileError::kNone) error = Real().read(file, 0, bytes, sizeof bytes, got);
  if (file.IsOpen() && Real().close(file) != FileError::kNone && file.IsOpen()) Real().close(file);
  if (error != FileError::kNone)
    return std::string("what it holds cannot be read (") + platform::FileErrorName(error) + ")";
  std::string text = "it holds " + std::to_string(length) + (length == 1 ? " byte" : " bytes");
  if (got > 0) text += length > got ? ", beginning" : ":";
  static const char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < got; ++i) {
    text += ' ';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  return text;
}

// The recording, read a line at a time while the game runs.
File recordingFile;

void CloseRecording() {
  if (recordingFile.IsOpen() && Real().close(recordingFile) != FileError::kNone && recordingFile.IsOpen())
    Real().close(recordingFile);
  recordingFile = File{};
}

// An output of lines (--notes, --speech), written as they come into a file
// beside the one asked for, which takes the name only at a good end.
struct LinesOut {
  explicit LinesOut(const std::string* option) : path(option) {}
  const std::string* path;  // the option's, empty when not asked for
  std::FILE* file = nullptr;
  std::string error;  // why the lines cannot be written, empty while they can

  std::string Part() const { return TemporaryName(*path); }

  void Write(const char* format, auto... values) {
    if (file && std::fprintf(file, format, values...) < 0 && error.empty()) error = std::strerror(errno);
  }

  // MendOutputsOnlyOrdinaryFiles: false, with why, when the file beside the
  // output cannot be made an ordinary file of its own.
  bool Open() {
    if (file) std::fclose(file);
    file = nullptr;
    error.clear();
    if (path->empty()) return true;
    file = OpenOutput(Part(), error);
    return file != nullptr;
  }

  // Closes the file; keeps it under its name (keep) or removes it.
  bool Close(bool keep) {
    if (path->empty()) return true;
    if (file) {
      if (std::fclose(file) != 0 && error.empty()) error = std::strerror(errno);
      file = nullptr;
      std::error_code ec;
      if (keep && error.empty()) {
        std::filesystem::rename(FsPath(Part()), FsPath(*path), ec);
        if (ec) error = ec.message();
      }
      if (!keep || !error.empty()) std::filesystem::remove(FsPath(Part()), ec);
    }
    return error.empty();
  }
};

// The notes of --notes as they sound; the sentences of --speech as the game
// tells them (the log's lines are not said, and not written).
LinesOut notes(&outputs.notes), speech(&outputs.speech);

void WriteNote(const platform::headless::SoundedNote& n) { notes.Write("%c %d %.2f\n", n.letter, n.frequency, n.start); }

void WriteSentence(std::string_view text, platform::Telling kind) {
  if (kind != platform::Telling::kLog) speech.Write("%.*s\n", static_cast<int>(text.size()), text.data());
}

// What the game made goes out only from a replay that kept to its recording.
void End(int status) {
  CloseRecording();
  // MendReplayPutBackTellsTheTruth: a replay that stops on a failed save is
  // a failed replay too: the folder is put back as it was found, or the
  // message says it could not be.
  const bool failedSave =
      status != 0 && saveFailed &&
      std::any_of(before.begin(), before.end(), [](const auto& file) { return file.second.written || file.second.created; });
  if (recording::ReplayDiverged() || failedSave) {
    notes.Close(false);
    speech.Close(false);
    unflushed.clear();
    bool back = true;
    for (const auto& [path, snapshot] : before) {
      const std::string why = PutBack(path, snapshot);
      if (why.empty()) continue;
      std::fprintf(stderr, "quorva: %s could not be put back as the replay found it: %s; %s\n", path.c_str(),
                   why.c_str(), Holds(path).c_str());
      status = kPutBackFailed;
      back = false;
    }
    if (failedSave && back)
      std::fputs("quorva: the replay stopped at a failure of the jackpot file; the save folder is put back as "
                 "the replay found it\n",
                 stderr);
  } else {
    if (!FlushSaves()) status = 1;
    if (!outputs.picture.empty()) {
      std::string why;
      std::FILE* picture = OpenOutput(outputs.picture, why);
      if (picture) {
        const bool written = present::png::Write(picture, platform::Pixels());
        if (why.empty() && !written) why = std::strerror(errno);
        if (std::fclose(picture) != 0 && why.empty()) why = std::strerror(errno);
      }
      if (!why.empty()) {
        std::fprintf(stderr, "quorva: cannot write %s: %s\n", outputs.picture.c_str(), why.c_str());
        status = 1;
      }
    }
    for (LinesOut* out : {&notes, &speech})
      if (!out->Close(true)) {
        std::fprintf(stderr, "quorva: cannot write %s: %s\n", out->path->c_str(), out->error.c_str());
        status = 1;
      }
  }
  if (exitAtEnd) std::exit(status);
  platform::headless::TheBackend().end(status);
}

}  // namespace

int Start(const Options& options, bool exit, std::string& why) {
  CloseRecording();
  // MendReplayFilesAsTheGamesOwn: the recording too is opened as the game
  // opens its files.
  const FileError opened = Real().open(Folder::kData, options.recording.c_str(), FileAccess::kRead, recordingFile);
  if (opened != FileError::kNone) {
    why = "cannot read " + options.recording + ": " + recording::FileProblem(opened);
    return 1;
  }
  const std::string name = options.recording;
  auto reader = std::make_shared<recording::Reader>(
      [name, at = std::uint64_t{0}](char* into, std::size_t n, std::string& error) mutable -> long {
        std::size_t got = 0;
        const FileError failed = Real().read(recordingFile, at, into, n, got);
        if (failed != FileError::kNone) {
          error = "cannot read " + name + ": " + platform::FileErrorName(failed);
          return -1;
        }
        at += got;
        return static_cast<long>(got);
      });
  if (!reader->Start(why)) {
    const bool unread = why.rfind("cannot read ", 0) == 0;
    if (!unread) why = options.recording + ": " + why;
    CloseRecording();
    return unread ? 1 : recording::kReplayDiverged;
  }
  outputs = options;
  exitAtEnd = exit;
  before.clear();
  pathOf.clear();
  unflushed.clear();
  saveFailed = false;
  platform::headless::Reset(0.0);
  // The session's settings that change what the game does, as it played.
  platform::SetTempo(reader->settings().brisk ? kBriskTempo : 1);
  platform::KeepEachPress(reader->settings().each);
  // Nothing of a replay reads the logs; its notes go out as they sound.
  platform::headless::KeepLogs(false);
  for (LinesOut* out : {&notes, &speech})
    if (!out->Open()) {
      why = "cannot write " + out->Part() + ": " + out->error;
      CloseRecording();
      return 1;
    }
  if (notes.file) platform::headless::OnNote(WriteNote);
  backend = platform::headless::TheBackend();
  backend.say = WriteSentence;
  files = *backend.files;
  files.open = OpenSnapshotted;
  files.write = WriteSnapshotted;
  files.truncate = TruncateSnapshotted;
  files.read = ReadSnapshotted;
  files.size = SizeSnapshotted;
  files.lock = LockSnapshotted;
  files.flush = FlushAtTheEnd;
  files.close = CloseSnapshotted;
  backend.name = "replay";
  backend.end = End;
  backend.files = &files;
  platform::UseBackend(backend);
  recording::StartReplay(
      [reader, name](recording::Line& line, std::string& error) {
        if (reader->Next(line, error)) return true;
        if (error.empty() && reader->truncated())
          std::fprintf(stderr, "quorva: %s: line %d is not whole; the replay ends before it\n", name.c_str(),
                       reader->lastNumber() + 1);
        return false;
      },
      options.recording, reader->version());
  return 0;
}

}  // namespace app::replay
