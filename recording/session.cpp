// The record of a session: the taps through which the game's reads are
// written to a recording, or answered from one.
#include "recording/session.h"

#include <cstdio>
#include <memory>

#include "game/quorva.h"

namespace recording {

namespace {

using platform::kEscape;

std::unique_ptr<Recorder> recorder;
std::unique_ptr<Player> player;
int step = 0;  // the steps of this turn so far
int digestVersion = kVersion;  // the digest of the recording's pictures
bool asked = true;  // the recording is the player's --record, not a kept session
void (*turnHook)(std::int64_t turn) = nullptr;

std::uint64_t Digest() { return PictureDigest(platform::Pixels(), digestVersion); }

// The game has diverged from the recording: say where, and end at once.
void EndIfDiverged() {
  if (!player || !player->Failed()) return;
  std::fprintf(stderr, "quorva: %s\n", player->Failure().c_str());
  std::fflush(stderr);
  platform::EndProgram(kReplayDiverged);
}

// Where the game stands, from the game: written, or held to the recording.
void TellCheckpoint(const int (&balls)[6], std::int64_t bank, std::int64_t winnings,
                    std::int64_t jackpot) {
  Checkpoint checkpoint;
  for (int i = 0; i < 6; ++i) checkpoint.balls[i] = balls[i];
  checkpoint.bank = bank;
  checkpoint.winnings = winnings;
  checkpoint.jackpot = jackpot;
  checkpoint.picture = Digest();
  if (recorder) recorder->Check(checkpoint);
  if (player) {
    player->Check(checkpoint);
    EndIfDiverged();
  }
}

// The tap takes its leave: the file is closed, the game's hook let go.
void Release() {
  recorder.reset();
  player.reset();
  step = 0;
  digestVersion = kVersion;
  asked = true;
  turnHook = nullptr;
  quorva::SetCheckpointHook(nullptr);
}

void Install(const platform::ReadTap& tap) {
  platform::SetReadTap(&tap);
  quorva::SetCheckpointHook(TellCheckpoint);
}

// --- recording: the machine answers, the recorder writes it down --------------

// A turn begins as its poll starts, before it waits for the player, so a
// window closed while the table rests is recorded at step 0 of that turn.
bool RecordStep(bool turn) {
  if (turn) {
    step = 0;
    recorder->NextTurn();
  } else {
    ++step;
  }
  return false;
}

double RecordClock(double (*machine)()) {
  const double seconds = machine();
  recorder->Clock(seconds);
  return seconds;
}

void RecordMouse(void (*machine)(int& x, int& y), int& x, int& y) {
  machine(x, y);
  recorder->Mouse(x, y);
}

int RecordPresses(int (*machine)()) {
  const int presses = machine();
  recorder->Presses(presses);
  return presses;
}

int RecordKey(int (*machine)()) {
  const int key = machine();
  recorder->Key(key);
  return key;
}

// The window is closing: recorded with the step it came after.
void RecordClose() { recorder->Closed(step); }

int RecordEnd(int status) {
  // A session that ended in order says so with its last picture; one that
  // ended in an error report just stops, as a killed one does.
  if (status == 0) recorder->End(Digest());
  recorder->Close();
  // MendRecordingFailureFailsTheGame: the message again, last, where it is
  // seen, and the failure in the status. A kept session the player never
  // asked for has said so once and fails nothing.
  if (recorder->Failure().empty() || !asked) return status;
  std::fprintf(stderr, "quorva: %s\n", recorder->Failure().c_str());
  std::fflush(stderr);
  return status == 0 ? 1 : status;
}

constexpr platform::ReadTap kRecordingTap = {
    .step = RecordStep, .clock = RecordClock, .mouse = RecordMouse, .presses = RecordPresses,
    .key = RecordKey, .closed = RecordClose, .end = RecordEnd, .released = Release, .closesAtKey = nullptr};

// --- replay: the recording answers, in the machine's place ----------------------

// A replay closes the window at the step where the session's closed: at the
// poll (step 0) when it closed while the table rested, before the cursor was
// read.
bool ReplayStep(bool turn) {
  if (turn) {
    player->NextTurn();
    step = 0;
    EndIfDiverged();
    if (turnHook) turnHook(player->turn());
  } else {
    ++step;
  }
  const bool close = player->CloseAt(step);
  EndIfDiverged();
  return close;
}

double ReplayClock(double (*machine)()) {
  double seconds = 0;
  const bool recorded = player->Clock(seconds);
  EndIfDiverged();
  // Used up: the replay's own clock.
  return recorded ? seconds : machine();
}

// The recording holds the player's input: nobody to wait for.
void ReplayMouse(void (*)(int& x, int& y), int& x, int& y) { player->Mouse(x, y); }

int ReplayPresses(int (*)()) { return player->Presses(); }

int ReplayKey(int (*)()) {
  const int key = player->Key();
  // Escape ends the game here; its picture no longer changes, so the end
  // line is held to it now, before the jackpot is saved.
  if (key == kEscape) player->End(Digest());
  EndIfDiverged();
  return key;
}

// MendCloseBetweenStepsReplays: a close that came after the turn's last step
// (during the save at the end of a play: before, during or after its lock,
// write, flush or close) was found by the look at the key that ends the turn,
// and is recorded with that step; the replay closes there too, not at the
// next turn, which the session never reached.
bool ReplayClosesAtKey() {
  const bool close = player->CloseAt(step);
  EndIfDiverged();
  return close;
}

// A replay writes nothing: a close and the end leave it as it is.
constexpr platform::ReadTap kReplayTap = {
    .step = ReplayStep, .clock = ReplayClock, .mouse = ReplayMouse, .presses = ReplayPresses,
    .key = ReplayKey, .closed = [] {}, .end = [](int status) { return status; }, .released = Release,
    .closesAtKey = ReplayClosesAtKey};

}  // namespace

bool StartRecording(const platform::Files& files, const std::string& path, std::string& why, bool isAsked) {
  StopSession();
  asked = isAsked;
  auto made = std::make_unique<Recorder>();
  if (!made->Open(files, path, why)) return false;
  recorder = std::move(made);
  Install(kRecordingTap);
  return true;
}

void StartKeptSession(const platform::Files& files, Recorder::Where where) {
  StopSession();
  asked = false;
  recorder = std::make_unique<Recorder>();
  recorder->OpenLater(files, std::move(where));
  Install(kRecordingTap);
}

void StartReplay(Player::Source source, const std::string& name, int version) {
  StopSession();
  digestVersion = version;
  player = std::make_unique<Player>(std::move(source), name);
  Install(kReplayTap);
}

bool ReplayDiverged() { return player && player->Failed(); }

const Player* ReplayPlayer() { return player.get(); }

void SetTurnHook(void (*hook)(std::int64_t turn)) { turnHook = hook; }

void StopSession() { platform::SetReadTap(nullptr); }

}  // namespace recording
