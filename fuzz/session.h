// The fixed game run the recording fuzzer replays against: fuzz/session.txt,
// built into the fuzzer by the build (cmake/embed.cmake).
#pragma once

#include <cstddef>

namespace fuzz {

extern const unsigned char kFixedSession[];
extern const std::size_t kFixedSessionSize;

}  // namespace fuzz
