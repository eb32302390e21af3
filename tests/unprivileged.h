// For a child process of a test that needs the file system to refuse it
// something: the superuser passes every check, so a test run as root gives
// up its rights first, for good, becoming the unprivileged user 65534.
#pragma once

#include <grp.h>
#include <unistd.h>

namespace quorva_test {

// True when the process now runs without superuser rights.
inline bool DropPrivileges() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0 && geteuid() != 0;
}

}  // namespace quorva_test
