// How a POSIX system opens the program's own files.
#include <fcntl.h>

#include "present/png.h"

namespace present::png {

const char* const kWriteMode = "wbe";
const int kCreateNew = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;

}  // namespace present::png
