// What the recording's reader, recorder and player share with its lines'
// text: the recording's own, not for its users (they see recording.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "recording/recording.h"

namespace recording {

// Hundredths of a second in a day: a clock line's range.
inline constexpr std::int32_t kDayHundredths = 8'640'000;

// What the game reads for a line of this kind, for the messages.
const char* KindWhat(Kind kind);
// The 16 hexadecimal digits of a picture's digest.
std::string Hex(std::uint64_t value);
// A whole number without sign or leading zeros, at most `max`.
bool Whole(std::string_view text, std::uint64_t max, std::uint64_t& value);

}  // namespace recording
