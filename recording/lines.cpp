// The recording file's lines: their text both ways, and the digest of a
// picture.
#include "recording/lines.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace recording {

using platform::FileError;
using platform::kScreenHeight;
using platform::kScreenWidth;

namespace {

// MendRecordingCountsBounded: a count of a line is at most what a week of
// play could hold (a turn comes at the player's input, far below a hundred a
// second kept up for a week), so the replay of any recording ends in seconds;
// a count past it is refused by its line.
constexpr std::int64_t kMostInAWeek = 604'800 * 100;
// The highest code a key line may carry. The refusal in Parse spells the number out in its text,
// so the two must change together.
constexpr std::int32_t kMaxKey = 65535;

// Format writes these words and Parse looks for the same ones, so changing a word makes recordings
// that hold the old one unreadable.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kClock: return "clock";
    case Kind::kMouse: return "mouse";
    case Kind::kPress: return "press";
    case Kind::kKey: return "key";
    case Kind::kCheck: return "check";
    case Kind::kEnd: return "end";
    case Kind::kClose: return "close";
  }
  return "?";
}

// Splits at single blanks; false for an empty field (two blanks, or a blank
// at either end).
bool Fields(std::string_view text, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t blank = text.find(' ', start);
    const std::string_view field =
        text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
    // A blank at the end sets start to the text's length, where substr still gives an empty field,
    // so "key 5 3 " is refused here just as "key  5 3" is. An empty text fails too, so after a
    // success Parse can use f[0].
    if (field.empty()) return false;
    fields.push_back(field);
    if (blank == std::string_view::npos) return true;
    start = blank + 1;
  }
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Whole caps the value at hi before anything is cast, so hi must be at least 0 and must fit T. On
// failure out keeps its old value.
template <typename T>
bool WholeIn(std::string_view text, std::int64_t lo, std::int64_t hi, T& out) {
  std::uint64_t value = 0;
  if (!Whole(text, static_cast<std::uint64_t>(hi), value) || static_cast<std::int64_t>(value) < lo)
    return false;
  out = static_cast<T>(value);
  return true;
}

// Whole part, a point and exactly `digits` fraction digits.
bool Decimal(std::string_view text, int digits, std::uint64_t maxWhole, std::uint64_t& whole,
             std::uint64_t& fraction) {
  // The first point splits the text. A second one ends up in the fraction, where AllDigits refuses
  // it, as in "1.2.34".
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return false;
  const std::string_view frac = text.substr(point + 1);
  if (frac.size() != static_cast<std::size_t>(digits) || !AllDigits(frac)) return false;
  if (!Whole(text.substr(0, point), maxWhole, whole)) return false;
  // Read directly, because Whole would refuse the leading zero of a fraction such as "05". With
  // the digit count fixed, "12.05" gives whole 12 and fraction 5.
  std::from_chars(frac.data(), frac.data() + frac.size(), fraction);
  return true;
}

// Amounts are kept in ten-thousandths: "-1.2345" has whole 1 and fraction 2345, so magnitude 12345
// and units -12345.
bool Amount(std::string_view text, std::int64_t& units) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  std::uint64_t whole = 0, fraction = 0;
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;  // the magnitude of the lowest amount
  // The cap on the whole part, 922337203685477, keeps whole * 10000 + fraction far inside 64
  // unsigned bits, so the exact limit can be tested afterwards without overflow.
  if (!Decimal(text, 4, kLimit / 10000, whole, fraction)) return false;
  const std::uint64_t magnitude = whole * 10000 + fraction;
  // The negative side reaches one unit further than the positive one, as a signed 64-bit number
  // does. "-0.0000" is refused, so zero has a single spelling, the one AmountText writes.
  if (negative ? (magnitude == 0 || magnitude > kLimit) : magnitude >= kLimit) return false;
  units = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

// Takes exactly what Hex writes: 16 digits, leading zeros kept, letters in lower case. Each digit
// shifts the earlier ones up by four bits, so 16 of them fill the value without losing any.
bool Picture(std::string_view text, std::uint64_t& value) {
  if (text.size() != 16) return false;
  value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return false;
    value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  return true;
}

}  // namespace

// What the game reads for a line of this kind, for the messages.
const char* KindWhat(Kind kind) {
  switch (kind) {
    case Kind::kClock: return "the clock";
    case Kind::kMouse: return "the cursor position";
    case Kind::kPress: return "presses";
    case Kind::kKey: return "a key";
    case Kind::kCheck: return "its standing";
    case Kind::kEnd: return "its end";
    case Kind::kClose: return "the window's close";
  }
  return "?";
}

std::string Hex(std::uint64_t value) {
  char text[17];
  // Filled from the last digit backwards, lowest four bits first, so small values get their
  // leading zeros: 255 becomes fourteen zeros and "ff".
  for (int i = 15; i >= 0; --i) {
    text[i] = "0123456789abcdef"[value & 15];
    value >>= 4;
  }
  return std::string(text, 16);
}

// A whole number without sign or leading zeros, at most `max`.
bool Whole(std::string_view text, std::uint64_t max, std::uint64_t& value) {
  // Nineteen digits fit in 64 unsigned bits, so the conversion below cannot overflow. Refusing
  // leading zeros leaves one spelling for each number: "0" passes, "07" does not.
  if (!AllDigits(text) || (text.size() > 1 && text[0] == '0') || text.size() > 19) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value <= max;
}

// The inverse of Amount: 50 becomes "0.0050" and -12345 becomes "-1.2345". The magnitude is
// negated as an unsigned number because the lowest 64-bit amount has no positive counterpart in
// the signed type.
std::string AmountText(std::int64_t units) {
  const bool negative = units < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  std::string fraction = std::to_string(magnitude % 10000);
  fraction.insert(0, 4 - fraction.size(), '0');
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / 10000);
  text += '.';
  return text += fraction;
}

// Gives the line without its newline, in the form Parse accepts. Player also quotes it in its
// messages, so what it prints there is the text of the recorded event.
std::string Format(const Line& line) {
  std::string text = KindName(line.kind);
  text += ' ';
  text += std::to_string(line.turn);
  switch (line.kind) {
    case Kind::kClock: {
      const std::string hundredths = std::to_string(line.a % 100);
      // The hundredths need their zero: a = 4523105 must read 45231.05, since Decimal wants
      // exactly two fraction digits.
      text += ' ' + std::to_string(line.a / 100) + (line.a % 100 < 10 ? ".0" : ".") + hundredths;
      break;
    }
    case Kind::kMouse:
      text += ' ' + std::to_string(line.a) + ' ' + std::to_string(line.b);
      break;
    case Kind::kPress:
    case Kind::kKey:
    case Kind::kClose:
      text += ' ' + std::to_string(line.a);
      break;
    case Kind::kCheck: {
      const Checkpoint& s = line.checkpoint;
      text += " balls";
      for (int ball : s.balls) text += ' ' + std::to_string(ball);
      text += " bank " + AmountText(s.bank) + " winnings " + AmountText(s.winnings) + " jackpot " +
              AmountText(s.jackpot) + " picture " + Hex(s.picture);
      break;
    }
    case Kind::kEnd:
      text += " picture " + Hex(line.checkpoint.picture);
      break;
  }
  return text;
}

// Checks go from the outside in: blanks, event word, number of fields, turn, then the fields of
// that kind. On failure why holds the reason without the line number, which Reader::Next adds, and
// line may be partly filled.
bool Parse(std::string_view text, Line& line, std::string& why) {
  std::vector<std::string_view> f;
  if (!Fields(text, f)) {
    why = "fields must be parted by single blanks";
    return false;
  }
  line = Line{};
  static const Kind kKinds[] = {Kind::kClock, Kind::kMouse, Kind::kPress,
                                Kind::kKey,   Kind::kCheck, Kind::kEnd, Kind::kClose};
  bool known = false;
  for (Kind kind : kKinds)
    if (f[0] == KindName(kind)) {
      line.kind = kind;
      known = true;
    }
  if (!known) {
    why = "unknown event \"" + Shown(f[0].substr(0, 20)) + "\"";
    return false;
  }
  // Indexed by the Kind's numeric value, so the order must follow the enum. The counts include the
  // event word and the turn: a check line has those 2, "balls" and 6 numbers, and 4 pairs of a
  // name and a value, 17 in all. This test is what makes the fixed indexes into f below valid.
  static constexpr std::size_t kFieldCounts[] = {3, 4, 3, 3, 17, 4, 3};
  const std::size_t want = kFieldCounts[static_cast<int>(line.kind)];
  if (f.size() != want) {
    why = std::string("a ") + KindName(line.kind) + " line has " + std::to_string(want) +
          " fields, this one " + std::to_string(f.size());
    return false;
  }
  auto bad = [&](const std::string& what) {
    why = what;
    return false;
  };
  // Past a week's worth, what a count of this line says.
  const auto pastAWeek = [](const char* what) {
    return std::string(what) + " is more than a week of play holds (at most " + std::to_string(kMostInAWeek) + ")";
  };
  // A whole number too big for any count.
  const auto huge = [](std::string_view digits) { return AllDigits(digits) && digits[0] != '0'; };
  if (!WholeIn(f[1], 0, kMostInAWeek, line.turn))
    return bad(huge(f[1]) ? pastAWeek("the turn") : "the turn is not a whole number");
  switch (line.kind) {
    case Kind::kClock: {
      std::uint64_t seconds = 0, hundredths = 0;
      // The whole part goes up to 86399, so the largest reading is 86399 * 100 + 99 = 8639999, one
      // below kDayHundredths, and fits a 32-bit value.
      if (!Decimal(f[2], 2, kDayHundredths / 100 - 1, seconds, hundredths))
        return bad("the clock reading is not seconds since midnight in hundredths (0.00 to 86399.99)");
      line.a = static_cast<std::int32_t>(seconds * 100 + hundredths);
      return true;
    }
    case Kind::kMouse:
      // The limits come from the screen's size, but the message has them written out, so a change
      // of size has to be made in both.
      if (!WholeIn(f[2], 0, kScreenWidth - 1, line.a) || !WholeIn(f[3], 0, kScreenHeight - 1, line.b))
        return bad("the cursor position lies outside 0-639, 0-479");
      return true;
    case Kind::kPress:
      if (!WholeIn(f[2], 1, kMostInAWeek, line.a))
        return bad(huge(f[2]) ? pastAWeek("the press count") : "the press count is not 1 or more");
      return true;
    case Kind::kKey:
      if (!WholeIn(f[2], 0, kMaxKey, line.a)) return bad("the key code is not 0 to 65535");
      return true;
    case Kind::kClose:
      if (!WholeIn(f[2], 0, kMostInAWeek, line.a))
        return bad(huge(f[2]) ? pastAWeek("the step") : "the step is not a whole number");
      return true;
    case Kind::kCheck: {
      Checkpoint& s = line.checkpoint;
      // The fixed words are checked before any value, so a line with its parts in another order is
      // refused for its shape and not for a number.
      if (f[2] != "balls" || f[9] != "bank" || f[11] != "winnings" || f[13] != "jackpot" ||
          f[15] != "picture")
        return bad("a check line reads balls B B B B B B bank A winnings A jackpot A picture H");
      for (int i = 0; i < 6; ++i)
        if (!WholeIn(f[3 + static_cast<std::size_t>(i)], 0, 25, s.balls[i]))
          return bad("a ball is not 0 to 25");
      if (!Amount(f[10], s.bank) || !Amount(f[12], s.winnings) || !Amount(f[14], s.jackpot))
        return bad("an amount is not written as 123.4500");
      if (!Picture(f[16], s.picture)) return bad("the picture is not 16 hexadecimal digits");
      return true;
    }
    case Kind::kEnd:
      if (f[2] != "picture" || !Picture(f[3], line.checkpoint.picture))
        return bad("an end line reads end TURN picture H, H 16 hexadecimal digits");
      return true;
  }
  return bad("unknown event");
}

// Version 1 runs one chain over the picture; other values take the eight-lane path. Player
// compares digests for equality, so any change to a constant, a step or their order makes recorded
// pictures stop matching. The words are taken in the machine's own byte order.
std::uint64_t PictureDigest(const std::uint8_t* pixels, int version) {
  constexpr std::size_t kBytes = std::size_t{kScreenWidth} * kScreenHeight;
  // Whole words, in whole blocks of eight for version 2: nothing is read
  // past the picture.
  static_assert(kBytes % 64 == 0);
  constexpr std::uint64_t kStart = 0x6a09e667f3bcc908ull, kTimes = 0x9e3779b97f4a7c15ull;
  auto mix = [](std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * kTimes;
    return h ^ (h >> 31);
  };
  if (version == 1) {
    // One word after another: every step waits for the one before.
    std::uint64_t h = kStart;
    for (std::size_t i = 0; i < kBytes; i += 8) {
      std::uint64_t word;
      // Copied rather than read through a cast pointer, so pixels needs no 8-byte alignment.
      std::memcpy(&word, pixels + i, 8);
      h = mix(h, word);
    }
    return h;
  }
  // Eight words side by side, each lane its own run of the same steps, the
  // lanes folded together at the end: the steps of the lanes overlap.
  constexpr int kLanes = 8;
  std::uint64_t lane[kLanes];
  // Each lane starts from a different value, so equal words in two lanes do not give equal
  // results.
  for (int l = 0; l < kLanes; ++l) lane[l] = kStart + static_cast<std::uint64_t>(l);
  for (std::size_t i = 0; i < kBytes; i += 8 * kLanes) {
    std::uint64_t words[kLanes];
    std::memcpy(words, pixels + i, sizeof words);
    for (int l = 0; l < kLanes; ++l) lane[l] = mix(lane[l], words[l]);
  }
  std::uint64_t h = kStart;
  // Folded in lane order through the same mix, so the result depends on which lane held which
  // value, not only on the set of them.
  for (const std::uint64_t l : lane) h = mix(h, l);
  return h;
}

std::string Shown(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is escaped too, as \x5c, so a real one in the text cannot be taken for the
    // start of an escape. The byte 0x1b shows as \x1b.
    if (byte >= 0x20 && byte < 0x7f && c != '\\') {
      shown += c;
    } else {
      shown += "\\x";
      shown += "0123456789abcdef"[byte >> 4];
      shown += "0123456789abcdef"[byte & 15];
    }
  }
  return shown;
}

std::string FileProblem(FileError error) {
  return error == FileError::kNotOrdinary ? "not an ordinary file" : platform::FileErrorName(error);
}

}  // namespace recording
