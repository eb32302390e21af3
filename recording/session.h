// The record of a session, on the platform's tap on the game's reads: a
// recorder fed from every read of the game, or a player that answers every
// read of the game in its place. Where the game stands after start-up and
// after every play comes to it from the game (its checkpoint hook). Only the
// program's shell, its tests and its benchmarks include this.
#pragma once

#include <string>

#include "platform/platform.h"
#include "recording/recording.h"

namespace recording {

// From now on every input the game reads is written to the file at `path`,
// made (or emptied) through the file calls `files`; false, with the reason,
// when the file cannot be made. A recording the player asked for (`asked`)
// that fails on the way says so again at the end and fails the program's
// status; a kept session that fails says so once, and the game ends as it
// would have.
bool StartRecording(const platform::Files& files, const std::string& path, std::string& why, bool asked = true);
// A kept session, recorded from now on into the file that `where` names when
// its first line comes (see Recorder::OpenLater): nothing touches the disk
// before the game has something to keep.
void StartKeptSession(const platform::Files& files, Recorder::Where where);
// From now on every read of the game is answered from `source`; where the
// game diverges from it, the message goes to standard error and the program
// ends with kReplayDiverged at once, writing nothing more. The pictures are
// held by the digest of the recording's version.
void StartReplay(Player::Source source, const std::string& name, int version = kVersion);
bool ReplayDiverged();
// The replay's player, while one runs (null else): where it has come to.
const Player* ReplayPlayer();
// Called as each turn of a replay begins, with its number, before the
// turn's reads (null: nothing); a watch keeps its pace there.
void SetTurnHook(void (*hook)(std::int64_t turn));
// Neither recording nor replaying: the game's reads go to the machine alone.
// A reset of the machine (a fresh headless start) stops the session too.
void StopSession();

inline constexpr int kReplayDiverged = 3;

}  // namespace recording
