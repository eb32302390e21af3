// The record of a session: where core writes the game's reads, or answers
// them from a recording.
#include "platform/session.h"

#include <cstdio>
#include <memory>

#include "platform/core.h"

namespace platform {

namespace core {

namespace {

std::unique_ptr<recording::Recorder> recorder;
std::unique_ptr<recording::Player> player;
int step = 0;  // the steps of this turn so far
int digestVersion = recording::kVersion;  // the digest of the recording's pictures

std::uint64_t Digest() { return recording::PictureDigest(framebuffer, digestVersion); }

// The game has diverged from the recording: say where, and end at once.
void StopIfParted() {
  if (!player || !player->Failed()) return;
  std::fprintf(stderr, "quorva: %s\n", player->Failure().c_str());
  std::fflush(stderr);
  screenOpen = false;
  Current().end(kReplayDiverged);
}

}  // namespace

bool StartRecording(const std::string& path, std::string& why) {
  StopSession();
  recorder = std::make_unique<recording::Recorder>();
  if (recorder->Open(path, why)) return true;
  recorder.reset();
  return false;
}

void StartReplay(recording::Player::Source source, const std::string& name, int version) {
  StopSession();
  digestVersion = version;
  player = std::make_unique<recording::Player>(std::move(source), name);
}

bool Replaying() { return player != nullptr; }
bool ReplayDiverged() { return player && player->Failed(); }

void StopSession() {
  recorder.reset();
  player.reset();
  step = 0;
  digestVersion = recording::kVersion;
}

// A turn begins as its poll starts, before it waits for the player, so a
// window closed while the table rests is recorded at step 0 of that turn.
void TurnBegins() {
  step = 0;
  if (recorder) recorder->NextTurn();
}

void SawMouse(int x, int y) {
  if (recorder) recorder->Mouse(x, y);
}

void SawPresses(int count) {
  if (recorder) recorder->Presses(count);
}

void SawKey(int code) {
  if (recorder) recorder->Key(code);
}

void SawClock(double secondsSinceMidnight) {
  if (recorder) recorder->Clock(secondsSinceMidnight);
}

void AnswerMouse(int& x, int& y) {
  player->NextTurn();
  step = 0;
  StopIfParted();
  // A window closed while the table rested, before the cursor was read.
  if (player->CloseAt(step)) Close();
  StopIfParted();
  player->Mouse(x, y);
}

void SessionStep() {
  if (!recorder && !player) return;
  ++step;
  if (player) {
    if (player->CloseAt(step)) Close();
    StopIfParted();
  }
}

void SawClose() {
  if (recorder) recorder->Closed(step);
}

int AnswerPresses() { return player->Presses(); }

int AnswerKey() {
  const int key = player->Key();
  // Escape ends the game here; its picture no longer changes, so the end
  // line is held to it now, before the jackpot is saved.
  if (key == kEscape) player->End(Digest());
  StopIfParted();
  return key;
}

bool AnswerClock(double& secondsSinceMidnight) {
  const bool recorded = player->Clock(secondsSinceMidnight);
  StopIfParted();
  return recorded;
}

int SessionEnds(int status) {
  if (!recorder) return status;
  // A session that ended in order says so with its last picture; one that
  // ended in an error report just stops, as a killed one does.
  if (status == 0) recorder->End(Digest());
  recorder->Close();
  // MendRecordingFailureFailsTheGame: the message again, last, where it is
  // seen, and the failure in the status.
  if (recorder->Failure().empty()) return status;
  std::fprintf(stderr, "quorva: %s\n", recorder->Failure().c_str());
  std::fflush(stderr);
  return status == 0 ? 1 : status;
}

}  // namespace core

void TellCheckpoint(std::span<const int, 6> balls, std::int64_t bank, std::int64_t winnings,
                    std::int64_t jackpot) {
  using core::player;
  using core::recorder;
  if (!recorder && !player) return;
  recording::Checkpoint checkpoint;
  for (int i = 0; i < 6; ++i) checkpoint.balls[i] = balls[static_cast<std::size_t>(i)];
  checkpoint.bank = bank;
  checkpoint.winnings = winnings;
  checkpoint.jackpot = jackpot;
  checkpoint.picture = core::Digest();
  if (recorder) recorder->Check(checkpoint);
  if (player) {
    player->Check(checkpoint);
    core::StopIfParted();
  }
}

}  // namespace platform
