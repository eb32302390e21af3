// The file calls of the desktop system the program is built for, as the
// window's and the headless backend's table: Windows' own, or POSIX's.
#pragma once

#ifdef _WIN32
#include "platform/windows/files.h"
#else
#include "platform/posix/files.h"
#endif

namespace platform {

#ifdef _WIN32
inline constexpr const Files* kDesktopFiles = &windows::kWindowsFiles;
#else
inline constexpr const Files* kDesktopFiles = &posix::kPosixFiles;
#endif

}  // namespace platform
