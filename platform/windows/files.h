// The file calls of Windows, for the backends that run there (the window and
// the headless replay of quorva.exe).
#pragma once

#include <string>

#include "platform/platform.h"

namespace platform::windows {

// Byte-range locks of LockFileEx (mandatory: a locked range cannot be read
// or written through another handle), reads and writes at 64-bit offsets
// through the handle, names in UTF-8 through the wide calls, and a file's
// identity from its volume, index, size and last write.
extern const Files kWindowsFiles;

// Names as the wide calls take them, from UTF-8, and back.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const wchar_t* wide);

}  // namespace platform::windows
