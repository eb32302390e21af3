// The kept sessions: every game in the window records itself into a file of
// the sessions folder named by its start time ("2027-01-04_21-08-56.txt"),
// and the oldest beyond the number kept are removed.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace app::sessions {

// The name of a session that started at `start` (local time), with `nth`
// above 1 for the nth game of that second ("..._2.txt").
std::string NameFor(std::time_t start, int nth = 1);
// Whether the name is one NameFor gives.
bool IsSessionName(std::string_view name);
// The sessions of the folder, oldest first (by name); none when it is
// missing or cannot be read.
std::vector<std::string> List(const std::string& folder);
// The whole path of the newest session of the folder; empty when none.
std::string Last(const std::string& folder);

// This game records itself, from now on, into a new session of `folder`,
// written through the file calls `files`
// (made, with any folder missing above it, for the player alone), and the
// oldest sessions beyond the newest `keep` are removed, all when the
// session's first line comes. With keep 0 nothing is recorded. A session that
// cannot be kept says so on standard error, once; the game plays all the
// same. A folder that is a link, someone else's or that
// others may write is refused, and no file there is written through a
// link: the session's name is one that nothing holds.
void Start(const platform::Files& files, const std::string& folder, int keep);
// Removes the oldest sessions of the folder beyond the newest `keep`.
void Prune(const std::string& folder, int keep);

}  // namespace app::sessions
