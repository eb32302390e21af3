// How Windows opens the program's own files: in binary mode, which its C
// library does not take for granted, and (having no O_CLOEXEC) inherited by
// no child, as the program starts none.
#include <fcntl.h>

#include "present/png.h"

namespace present::png {

const char* const kWriteMode = "wb";
const int kCreateNew = O_WRONLY | O_CREAT | O_EXCL | O_BINARY;

}  // namespace present::png
