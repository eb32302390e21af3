// The record of a session, kept by core: a recorder fed from every read of
// the game, or a player that answers every read of the game in its place.
// Only the platform's own sources and the program's shell include this.
#pragma once

#include <string>

#include "platform/recording.h"

namespace platform::core {

// From now on every input the game reads is written to `path`; false, with
// the system's reason, when the file cannot be made.
bool StartRecording(const std::string& path, std::string& why);
// From now on every read of the game is answered from `recording`; where the
// game diverges from it, the message goes to standard error and the program
// ends with kReplayDiverged at once, writing nothing more. The pictures are
// held by the digest of the recording's version.
void StartReplay(recording::Player::Source source, const std::string& name,
                 int version = recording::kVersion);
bool Replaying();
bool ReplayDiverged();
// Neither recording nor replaying (a fresh machine).
void StopSession();

inline constexpr int kReplayDiverged = 3;

// The reads of the game, as the waits make them. While replaying, the
// Answer... calls give the answer; otherwise the Saw... calls record what
// the machine gave (when recording).
void TurnBegins();            // the poll at the top of each turn begins
void SawMouse(int x, int y);  // and reads the cursor position
void SawPresses(int count);
void SawKey(int code);
void SawClock(double secondsSinceMidnight);
void AnswerMouse(int& x, int& y);
int AnswerPresses();
int AnswerKey();
// The recorded clock reading; false when the recording is used up.
bool AnswerClock(double& secondsSinceMidnight);
// A step of the turn: at the start of every wait of the game, and when a
// wait's notes have begun to sound. A replay closes the window here where
// the session's closed.
void SessionStep();
// The window is closing (recorded with the step it came after).
void SawClose();
// The program ends with `status`; returns the status to end with: 1 for a
// game that ended well but whose recording could not be written, with the
// recording's message again on standard error.
int SessionEnds(int status);

}  // namespace platform::core
