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
};
std::map<std::string, Snapshot> before;
std::map<std::intptr_t, std::string> pathOf;  // the game's open files of the save folder

const platform::Files& Real() { return *platform::headless::TheBackend().files; }

Snapshot Take(const char* path) {
  Snapshot s;
  File file;
  const FileError error = Real().open(Folder::kSave, path, FileAccess::kRead, file);
  s.existed = error != FileError::kFileNotFound;
  if (error != FileError::kNone) return s;
  s.ordinary = Real().size(file, s.length) == FileError::kNone;
  if (Real().close(file) != FileError::kNone && file.IsOpen()) Real().close(file);
  return s;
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
  return error;
}

FileError WriteSnapshotted(File file, std::uint64_t offset, const void* bytes, std::size_t n,
                           std::size_t& put) {
  const auto open = pathOf.find(file.handle);
  if (open != pathOf.end()) {
    Snapshot& s = before[open->second];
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
  return Real().write(file, offset, bytes, n, put);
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
  const FileError error = Real().close(file);
  if (!file.IsOpen()) pathOf.erase(handle);
  return error;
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
  if (!s.ordinary) return {};  // the game could not have written it either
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

// The notes of --notes, written one a line as they sound, into a file
// beside the one asked for that takes its name only at a good end.
std::FILE* notesFile = nullptr;
std::string notesError;  // why the notes cannot be written, empty while they can

std::string NotesPart() { return outputs.notes + ".part"; }

void WriteNote(const platform::headless::SoundedNote& n) {
  if (!notesFile) return;
  if (std::fprintf(notesFile, "%c %d %.2f\n", n.letter, n.frequency, n.start) < 0 && notesError.empty())
    notesError = std::strerror(errno);
}

void OpenNotes() {
  if (notesFile) std::fclose(notesFile);
  notesFile = nullptr;
  notesError.clear();
  if (outputs.notes.empty()) return;
  notesFile = std::fopen(NotesPart().c_str(), present::png::kWriteMode);
  if (!notesFile) notesError = std::strerror(errno);
}

// Closes the notes' file; keeps it under its name (keep) or removes it.
bool CloseNotes(bool keep) {
  if (outputs.notes.empty()) return true;
  if (notesFile) {
    if (std::fclose(notesFile) != 0 && notesError.empty()) notesError = std::strerror(errno);
    notesFile = nullptr;
    std::error_code ec;
    if (keep && notesError.empty()) {
      std::filesystem::rename(FsPath(NotesPart()), FsPath(outputs.notes), ec);
      if (ec) notesError = ec.message();
    }
    if (!keep || !notesError.empty()) std::filesystem::remove(FsPath(NotesPart()), ec);
  }
  return notesError.empty();
}

// The sentences of --speech, written one a line as the game tells them, as
// the notes are: into a file beside the one asked for that takes its name
// only at a good end. The log's lines are not said, and not written.
std::FILE* speechFile = nullptr;
std::string speechError;

std::string SpeechPart() { return outputs.speech + ".part"; }

void WriteSentence(std::string_view text, platform::Telling kind) {
  if (!speechFile || kind == platform::Telling::kLog) return;
  if (std::fprintf(speechFile, "%.*s\n", static_cast<int>(text.size()), text.data()) < 0 && speechError.empty())
    speechError = std::strerror(errno);
}

void OpenSpeech() {
  if (speechFile) std::fclose(speechFile);
  speechFile = nullptr;
  speechError.clear();
  if (outputs.speech.empty()) return;
  speechFile = std::fopen(SpeechPart().c_str(), present::png::kWriteMode);
  if (!speechFile) speechError = std::strerror(errno);
}

bool CloseSpeech(bool keep) {
  if (outputs.speech.empty()) return true;
  if (speechFile) {
    if (std::fclose(speechFile) != 0 && speechError.empty()) speechError = std::strerror(errno);
    speechFile = nullptr;
    std::error_code ec;
    if (keep && speechError.empty()) {
      std::filesystem::rename(FsPath(SpeechPart()), FsPath(outputs.speech), ec);
      if (ec) speechError = ec.message();
    }
    if (!keep || !speechError.empty()) std::filesystem::remove(FsPath(SpeechPart()), ec);
  }
  return speechError.empty();
}

// What the game made goes out only from a replay that kept to its recording.
void End(int status) {
  CloseRecording();
  if (recording::ReplayDiverged()) {
    CloseNotes(false);
    CloseSpeech(false);
    unflushed.clear();
    for (const auto& [path, snapshot] : before) {
      const std::string why = PutBack(path, snapshot);
      if (why.empty()) continue;
      std::fprintf(stderr, "quorva: %s could not be put back as the replay found it: %s; %s\n", path.c_str(),
                   why.c_str(), Holds(path).c_str());
      status = kPutBackFailed;
    }
  } else {
    if (!FlushSaves()) status = 1;
    if (!outputs.picture.empty() && !present::png::WriteScreen(outputs.picture)) {
      std::fprintf(stderr, "quorva: cannot write %s: %s\n", outputs.picture.c_str(), std::strerror(errno));
      status = 1;
    }
    if (!CloseNotes(true)) {
      std::fprintf(stderr, "quorva: cannot write %s: %s\n", outputs.notes.c_str(), notesError.c_str());
      status = 1;
    }
    if (!CloseSpeech(true)) {
      std::fprintf(stderr, "quorva: cannot write %s: %s\n", outputs.speech.c_str(), speechError.c_str());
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
  platform::headless::Reset(0.0);
  // Nothing of a replay reads the logs; its notes go out as they sound.
  platform::headless::KeepLogs(false);
  OpenNotes();
  if (notesFile) platform::headless::OnNote(WriteNote);
  OpenSpeech();
  backend = platform::headless::TheBackend();
  backend.say = WriteSentence;
  files = *backend.files;
  files.open = OpenSnapshotted;
  files.write = WriteSnapshotted;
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
