// The file calls of a POSIX system, for the backends that run on one.
#pragma once

#include "platform/platform.h"

namespace platform::posix {

// The desktop's: locks that belong to the open file (open file description
// locks), so that two open files of one process lock each other out.
extern const Files kPosixFiles;
// The same with the classic record locks, for a system that knows only those
// and where no other program shares the files (the browser's in-memory file
// system).
extern const Files kPosixClassicLockFiles;

}  // namespace platform::posix
