// The recording file: its lines as text, its reader's refusals, the writer
// that leaves out empty reads and flushes every line, and the player that
// answers the game's reads and names the line where the game diverges from it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "recording/recording.h"
#include "tests/temp_folder.h"

namespace {

using namespace recording;
namespace fs = std::filesystem;

using quorva_test::TempFolder;

// Reads the whole file in binary, so that line ends are compared as the bytes they are. A file
// that cannot be opened gives an empty string, which then fails the comparison rather than
// stopping the test.
std::string Contents(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a and b hold depends on the kind: hundredths of a second for a clock, x and y for the
// mouse, a count for presses, a code for a key, a step for a close. The ones a kind does not use
// stay 0, so that a line read back compares equal.
Line Make(Kind kind, std::int64_t turn, std::int32_t a = 0, std::int32_t b = 0) {
  Line line;
  line.kind = kind;
  line.turn = turn;
  line.a = a;
  line.b = b;
  return line;
}

// The checkpoint's fields are the six balls, bank, winnings, jackpot and the picture's digest, in
// that order. Amounts are whole ten-thousandths: 1000000 is written as 100.0000, and -8000 as
// -0.8000.
Line Check(std::int64_t turn, Checkpoint s) {
  Line line = Make(Kind::kCheck, turn);
  line.checkpoint = s;
  return line;
}

TEST(RecordingLine, EveryKindIsWrittenAndReadBackExactly) {
  // The lowest amount has no positive counterpart in 64 bits, its magnitude being one more than
  // the highest. Text made by negating the amount first would overflow here, so both ends of the
  // range are among the cases.
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
  // An end line carries only the digest out of the whole checkpoint, as 16 lower-case hex digits
  // with the leading zero kept.
  Line end = Make(Kind::kEnd, 9);
  end.checkpoint.picture = 0x0123456789abcdefull;
  const struct {
    Line line;
    const char* text;
  } cases[] = {
      {Make(Kind::kClock, 0, 0), "clock 0 0.00"},
      {Make(Kind::kClock, 12, 3601205), "clock 12 36012.05"},
      {Make(Kind::kClock, 12, 8639999), "clock 12 86399.99"},
      {Make(Kind::kMouse, 3, 639, 479), "mouse 3 639 479"},
      {Make(Kind::kPress, 3, 2), "press 3 2"},
      {Make(Kind::kKey, 60480000, 27), "key 60480000 27"},
      {Check(0, {{0, 0, 0, 0, 0, 0}, 1000000, 0, 25000100, 0}),
       "check 0 balls 0 0 0 0 0 0 bank 100.0000 winnings 0.0000 jackpot 2500.0100 picture "
       "0000000000000000"},
      {Check(7, {{25, 1, 9, 10, 3, 17}, -8000, 5, kLowest, 0xffffffffffffffffull}),
       "check 7 balls 25 1 9 10 3 17 bank -0.8000 winnings 0.0005 jackpot "
       "-922337203685477.5808 picture ffffffffffffffff"},
      {Check(7, {{1, 2, 3, 4, 5, 6}, kHighest, 0, 0, 1}),
       "check 7 balls 1 2 3 4 5 6 bank 922337203685477.5807 winnings 0.0000 jackpot 0.0000 "
       "picture 0000000000000001"},
      {end, "end 9 picture 0123456789abcdef"},
      {Make(Kind::kClose, 9, 12), "close 9 12"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(c.line), c.text);
    Line back;
    std::string why;
    // Stops the test when a line does not read, since comparing what is left in back would then
    // tell nothing.
    ASSERT_TRUE(Parse(c.text, back, why)) << c.text << ": " << why;
    EXPECT_TRUE(back == c.line) << c.text;
  }
}

// Each line has one spelling only, so leading zeros, a plus sign, upper-case hex, doubled or
// trailing blanks and a negative zero are all refused. The limits are tried just past their edge:
// the clock ends at 86399.99, the cursor at 639 and 479.
TEST(RecordingLine, OnlyTheWrittenFormIsRead) {
  // Everything up to the digest is in order, so a refusal of the texts built on this can only come
  // from the digest: a letter that is no hex digit, upper-case letters, or too few digits.
  const std::string check = "check 7 balls 1 2 3 4 5 6 bank 1.0000 winnings 0.0000 jackpot 0.0000 picture ";
  const struct {
    std::string text;
    const char* reason;  // a part of the reason given
  } cases[] = {
      {"", "single blanks"},
      {"press 3  1", "single blanks"},
      {"press 3 1 ", "single blanks"},
      {"Press 3 1", "unknown event"},
      {"press 3", "3 fields"},
      {"press 03 1", "turn"},
      {"press -3 1", "turn"},
      {"press 3 0", "press count"},
      {"clock 1 36012.3", "clock reading"},
      {"clock 1 36012.345", "clock reading"},
      {"clock 1 86400.00", "clock reading"},
      {"clock 1 036012.34", "clock reading"},
      {"clock 1 .34", "clock reading"},
      {"mouse 1 640 0", "cursor position"},
      {"mouse 1 0 480", "cursor position"},
      {"mouse 1 +5 0", "cursor position"},
      {"key 1 -1", "key code"},
      {"key 1 65536", "key code"},
      {check + "000000000000000g", "picture"},
      {check + "00000000000000AB", "picture"},
      {check + "00000000000000", "picture"},
      {"check 7 balls 1 2 3 4 5 26 bank 1.0000 winnings 0.0000 jackpot 0.0000 picture 0000000000000000",
       "ball"},
      {"check 7 balls 1 2 3 4 5 6 bank 1.00 winnings 0.0000 jackpot 0.0000 picture 0000000000000000",
       "amount"},
      {"check 7 balls 1 2 3 4 5 6 bank -0.0000 winnings 0.0000 jackpot 0.0000 picture 0000000000000000",
       "amount"},
      {"check 7 balls 1 2 3 4 5 6 bank 922337203685477.5808 winnings 0.0000 jackpot 0.0000 picture "
       "0000000000000000",
       "amount"},
      {"check 7 balls 1 2 3 4 5 6 purse 1.0000 winnings 0.0000 jackpot 0.0000 picture 0000000000000000",
       "check line reads"},
      {"end 9 pict 0000000000000000", "end line"},
  };
  for (const auto& c : cases) {
    Line line;
    std::string why;
    EXPECT_FALSE(Parse(c.text, line, why)) << '"' << c.text << '"';
    // Only a part of the reason is looked for, so the wording around it can change without
    // breaking the case.
    EXPECT_NE(why.find(c.reason), std::string::npos) << '"' << c.text << "\": " << why;
  }
}

// A count is at most a week of play's: the largest reads, one past it is
// refused and says why, and so is a number of any length.
TEST(RecordingLine, MendRecordingCountsBoundedToAWeekOfPlay) {
  const struct {
    std::string text;
    const char* reason;  // empty: the line reads
  } cases[] = {
      {"mouse 60480000 5 5", ""},
      {"press 1 60480000", ""},
      {"close 1 60480000", ""},
      {"mouse 60480001 5 5", "the turn is more than a week of play holds (at most 60480000)"},
      {"mouse 1000000000000 5 5", "the turn is more than a week of play holds"},
      {"key 1000000000000000000000000 27", "the turn is more than a week of play holds"},
      {"press 1 60480001", "the press count is more than a week of play holds"},
      {"press 1 99999999999999999999", "the press count is more than a week of play holds"},
      {"close 1 60480001", "the step is more than a week of play holds"},
  };
  for (const auto& c : cases) {
    Line line;
    std::string why;
    // One comparison serves both sorts of case: a line must read exactly when its reason is empty.
    EXPECT_EQ(Parse(c.text, line, why), *c.reason == 0) << '"' << c.text << "\": " << why;
    // An empty reason is found at position 0 of every string, so for the lines that read this
    // check passes whatever why holds.
    EXPECT_NE(why.find(c.reason), std::string::npos) << '"' << c.text << "\": " << why;
  }
}

// Either version's digest sees every pixel: one pixel changed anywhere (at
// either end, at a word's or a lane's edge) changes it, and the two versions
// differ.
TEST(RecordingLine, EitherDigestSeesEveryPixel) {
  // The width is widened before the multiplication, so the product is worked out as a size_t and
  // not as an int.
  constexpr std::size_t kPixels = std::size_t{platform::kScreenWidth} * platform::kScreenHeight;
  std::vector<std::uint8_t> picture(kPixels);
  // The values stay within 0 to 15, and the row number shifts the pattern: row 0 begins with 0,
  // row 1 with (640 * 7 + 1) % 16 = 1. Neighbouring rows therefore differ, and the picture is not
  // one flat colour.
  for (std::size_t i = 0; i < kPixels; ++i) picture[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
  EXPECT_NE(PictureDigest(picture.data(), 1), PictureDigest(picture.data(), 2));
  for (const int version : {1, 2}) {
    const std::uint64_t whole = PictureDigest(picture.data(), version);
    // Positions 7 and 8 lie on both sides of an 8-byte edge, 63 and 64 on both sides of a 64-byte
    // one. The one past the middle, pixel 153603, falls inside a word, three bytes after its
    // start.
    for (const std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{63}, std::size_t{64},
                                 kPixels / 2 + 3, kPixels - 1}) {
      // Flips the lowest bit alone, the smallest change a pixel can have.
      picture[at] ^= 1;
      EXPECT_NE(PictureDigest(picture.data(), version), whole) << "version " << version << ", pixel " << at;
      // The same flip again restores the pixel, so that the next position is tried against the
      // digest of the unchanged picture.
      picture[at] ^= 1;
    }
  }
}

TEST(RecordingFile, TheReaderNamesTheLineItCannotTake) {
  const struct {
    std::string text;
    const char* why;  // the start of the reason
  } cases[] = {
      {"", "line 1: the file is empty"},
      {"quorva recording 1", "line 1: the first line is not whole"},
      {"P6\n640 480\n", "line 1: not a Quorva recording"},
      {"quorva recording 01\n", "line 1: not a Quorva recording"},
      {"quorva recording 3\nclock 0 1.00\n", "line 1: a recording of version 3; this game reads versions 1 to 2"},
      {"quorva recording 0\nclock 0 1.00\n", "line 1: a recording of version 0; this game reads versions 1 to 2"},
      {"quorva recording 1\n# made by hand\n\nmouse 1 5 5\nmouse 1 5 x\n", "line 5: cannot read \"mouse 1 5 x\""},
      {"quorva recording 1\nkey 4 27\npress 3 1\n", "line 3: turn 3 comes after turn 4"},
      {"quorva recording 1\nend 4 picture 0000000000000000\nkey 4 27\n", "line 3: a line after the end"},
      {"quorva recording 1\r\npress 3 1\n", "line 1: not a Quorva recording"},
      // A line has a length limit, also one made by hand.
      {"quorva recording 1\nmouse 1 5 5\n#" + std::string(1000, 'x') + "\nkey 2 27\n",
       "line 3: longer than 1000 characters"},
      {"quorva recording 1" + std::string(2000, ' ') + "\n", "line 1: not a Quorva recording"},
  };
  for (const auto& c : cases) {
    Recording recording;
    std::string why;
    EXPECT_FALSE(Read(c.text, recording, why)) << c.text;
    // Compares only as much of the message as the case gives. A message shorter than that is taken
    // whole by substr and fails the comparison, so nothing is read past its end.
    EXPECT_EQ(why.substr(0, std::string(c.why).size()), c.why) << why;
  }
}

// What a message quotes of the file is printable: every other byte, and the
// backslash, as \xNN.
TEST(RecordingFile, MendPrintableEchoQuotesOnlyPrintableCharacters) {
  // The text is a std::string because the first case holds zero bytes: it is built with its length
  // of 10, where a plain literal would end at the first zero. The quote in its message ends at the
  // first line feed, so only the carriage return before it shows, as \x0d.
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {std::string("\x89PNG\r\n\x1a\n\0\0", 10), "line 1: not a Quorva recording (it begins \"\\x89PNG\\x0d\")"},
      {"quorva recording 1\nm\x1b[2Jouse 1 5 5\n", "line 2: cannot read \"m\\x1b[2Jouse 1 5 5\": unknown event"},
      {"quorva recording 1\n\x7f\xff\\ 1 5\n", "line 2: cannot read \"\\x7f\\xff\\x5c 1 5\": unknown event \"\\x7f\\xff\\x5c\""},
  };
  for (const auto& c : cases) {
    Recording recording;
    std::string why;
    EXPECT_FALSE(Read(c.text, recording, why));
    EXPECT_EQ(why.substr(0, std::string(c.why).size()), c.why) << why;
  }
}

TEST(RecordingFile, ATruncatedLastLineIsLeftOutAndCommentsCount) {
  Recording recording;
  std::string why;
  ASSERT_TRUE(Read("quorva recording 1\n# by hand\nmouse 1 5 6\n\npress 1 1\nkey 2 2", recording, why))
      << why;
  ASSERT_EQ(recording.lines.size(), 2u);
  EXPECT_EQ(recording.lines[0].number, 3);
  EXPECT_EQ(recording.lines[1].number, 5);
  EXPECT_TRUE(recording.truncated);
  EXPECT_EQ(recording.lastNumber, 5);
  // Reads into the same recording again, so the flag set by the cut-off file must be cleared by
  // the new read.
  ASSERT_TRUE(Read("quorva recording 1\npress 1 1\n", recording, why));
  EXPECT_FALSE(recording.truncated);
}

// MendReplayReadsALineAtATime: a session of any length is read as the game
// comes to its lines: when a line is answered, the reader has taken no more
// of the file than up to the line after it (the player looks one ahead) and
// a buffer of 4096 bytes, whatever follows; a note of the longest length is
// passed over.
TEST(RecordingFile, MendReplayReadsALineAtATimeWhateverFollows) {
  constexpr int kTurns = 200000;
  // The # and kMaxLine - 1 letters make a note of exactly kMaxLine characters, the longest still
  // allowed.
  std::string pending = "quorva recording 1\n#" + std::string(kMaxLine - 1, 'x') + "\n";
  std::size_t given = 0;
  int turn = 0;
  // Stands in for the file. It makes lines only when the reader asks for bytes, so given shows how
  // far the reader has really gone, and it returns 0 once all turns are handed out, which is the
  // end of the file.
  Reader reader([&](char* into, std::size_t n, std::string&) -> long {
    while (pending.size() < n && turn < kTurns) {
      ++turn;
      pending += "mouse " + std::to_string(turn) + " " + std::to_string(turn % 2) + " 1\n";
    }
    const std::size_t take = std::min(n, pending.size());
    std::memcpy(into, pending.data(), take);
    pending.erase(0, take);
    given += take;
    return static_cast<long>(take);
  });
  std::string why;
  ASSERT_TRUE(reader.Start(why)) << why;
  // The player draws its lines through the callback, which holds the reader by reference, so the
  // reader must outlive the player.
  Player player([&](Line& line, std::string& error) { return reader.Next(line, error); }, "long.txt");
  // The first line is 18 characters and a line feed, 19 bytes; the note is kMaxLine characters and
  // its line feed.
  std::size_t consumed = 19 + kMaxLine + 1;
  for (int t = 1; t <= kTurns; ++t) {
    player.NextTurn();
    int x = -1, y = -1;
    player.Mouse(x, y);
    // The x changes between 1 and 0 from turn to turn, so a line skipped or given twice shows at
    // once.
    ASSERT_EQ(x, t % 2) << t;
    // A line has 11 bytes besides the digits of its turn: "mouse " is 6, the blank and the x are
    // 2, and " 1" with the line feed is 3.
    consumed += 11 + std::to_string(t).size();
    // The 20 bytes cover the one line the player looks ahead to: the longest, for a turn of six
    // digits, takes 17.
    ASSERT_LE(given, consumed + 20 + 4096) << t;
  }
  EXPECT_TRUE(player.UsedUp()) << player.Failure();
  // The first line and the note come before the events, so turn t is on line t + 2.
  EXPECT_EQ(reader.lastNumber(), kTurns + 2);
}

TEST(RecordingFile, TheRecorderLeavesOutEmptyReadsAndFlushesEveryLine) {
  TempFolder folder;
  Recorder recorder;
  std::string why;
  const platform::Files& files = *platform::headless::TheBackend().files;
  ASSERT_TRUE(recorder.Open(files, "session.txt", why)) << why;
  // No turn has begun yet, so this line is written with turn 0.
  recorder.Check({{0, 0, 0, 0, 0, 0}, 1000000, 0, 7, 42});
  recorder.NextTurn();
  recorder.Mouse(0, 0);  // where the cursor starts: nothing to write
  recorder.Presses(0);
  recorder.Key(platform::kNoKey);
  recorder.NextTurn();
  // Only the first of these two equal reads is written, since the second finds the cursor where
  // the last line left it. Turn 1 had only empty reads and leaves no line at all, so the lines go
  // from turn 0 to turn 2.
  recorder.Mouse(100, 200);
  recorder.Mouse(100, 200);
  recorder.Presses(3);
  recorder.Clock(36012.34);
  recorder.Key(27);
  const std::string expected =
      "quorva recording 2\n"
      "check 0 balls 0 0 0 0 0 0 bank 100.0000 winnings 0.0000 jackpot 0.0007 picture 000000000000002a\n"
      "mouse 2 100 200\n"
      "press 2 3\n"
      "clock 2 36012.34\n"
      "key 2 27\n";
  // Still open: every line is in the file already.
  EXPECT_EQ(Contents("session.txt"), expected);
  // Writes the digest as the end line and closes the file, after which the same recorder can be
  // asked to open another.
  recorder.End(5);
  EXPECT_EQ(Contents("session.txt"), expected + "end 2 picture 0000000000000005\n");
  EXPECT_FALSE(recorder.IsOpen());
  // A missing folder is not created: the opening fails and gives a reason.
  EXPECT_FALSE(recorder.Open(files, "no-such-folder/session.txt", why));
  EXPECT_FALSE(why.empty());
}

Player PlayerOf(const std::string& body) {
  Recording recording;
  std::string why;
  if (!Read("quorva recording 1\n" + body, recording, why)) ADD_FAILURE() << why;
  return Player(std::move(recording), "s.txt");
}

TEST(RecordingPlayer, AnswersTheReadsItHoldsAndNothingForTheOthers) {
  Player player = PlayerOf(
      "check 0 balls 0 0 0 0 0 0 bank 100.0000 winnings 0.0000 jackpot 0.0007 picture 000000000000002a\n"
      "mouse 2 100 200\n"
      "press 2 3\n"
      "clock 2 36012.34\n"
      "key 3 50\n");
  player.Check({{0, 0, 0, 0, 0, 0}, 1000000, 0, 7, 42});
  // Values no cursor can have, so the zeros expected below must have been put there by the player.
  int x = -1, y = -1;
  player.NextTurn();  // turn 1: nothing recorded
  player.Mouse(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(player.Presses(), 0);
  EXPECT_EQ(player.Key(), platform::kNoKey);
  player.NextTurn();
  player.Mouse(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(player.Presses(), 3);
  double clock = 0;
  ASSERT_TRUE(player.Clock(clock));
  // The comparison is exact: the hundredths in the file must come back as the same double that the
  // recorded reading was.
  EXPECT_EQ(clock, 36012.34);
  // The next line is a key, but of turn 3. It is held back until the game reaches that turn, and
  // asking early is no divergence, as empty reads are never written.
  EXPECT_EQ(player.Key(), platform::kNoKey);
  player.NextTurn();
  player.Mouse(x, y);  // the cursor stays where it was
  EXPECT_EQ(x, 100);
  EXPECT_EQ(player.Key(), 50);
  EXPECT_TRUE(player.UsedUp());
  // Used up: no clock of its own, and Escape once, as if typed here.
  EXPECT_FALSE(player.Clock(clock));
  player.NextTurn();
  EXPECT_EQ(player.Key(), platform::kEscape);
  EXPECT_EQ(player.Key(), platform::kNoKey);
  player.End(99);  // no end line: nothing to hold the picture to
  EXPECT_FALSE(player.Failed()) << player.Failure();
}

TEST(RecordingPlayer, NamesTheLineWhereTheGamePartsFromTheSession) {
  const std::string start =
      "check 0 balls 0 0 0 0 0 0 bank 100.0000 winnings 0.0000 jackpot 1000.0000 picture 0000000000000001\n";
  const Checkpoint atStart{{0, 0, 0, 0, 0, 0}, 1000000, 0, 10000000, 1};
  const Checkpoint played{{1, 2, 3, 4, 5, 6}, 995000, 0, 10000100, 2};
  const struct {
    const char* name;
    std::string body;
    // Makes the calls a game would make, in its order, up to the one at which the player must find
    // the divergence.
    std::function<void(Player&)> game;
    std::string failure;  // the start of the message
  } cases[] = {
      {"a clock the session did not read", start + "press 1 1\n",
       [&](Player& p) {
         p.Check(atStart);
         p.NextTurn();
         double t;
         // A clock reading is always recorded, so asking for one while the next line is a press is
         // a divergence at once.
         p.Clock(t);
       },
       "s.txt: line 3: the game reads the clock at turn 1, where the session has \"press 1 1\""},
      {"a read the game did not make", start + "press 1 1\nkey 2 27\n",
       [&](Player& p) {
         p.Check(atStart);
         p.NextTurn();
         // Finding no key here is in order, since an empty read leaves no line. That the press was
         // never read shows only when the turn ends with its line still waiting.
         p.Key();
         p.NextTurn();
       },
       "s.txt: line 3: the session read presses at turn 1 (\"press 1 1\"), but the game went on to turn 2"},
      {"a standing that drifts",
       start + "check 1 balls 1 2 3 4 5 7 bank 99.5000 winnings 0.0000 jackpot 1000.0100 picture "
               "0000000000000003\n",
       [&](Player& p) {
         p.Check(atStart);
         p.NextTurn();
         // Bank, winnings and jackpot agree with the line, so the message names only the balls and
         // the picture.
         p.Check(played);
       },
       "s.txt: line 3: the game's standing differs from the session's: balls 1 2 3 4 5 6 (recorded 1 2 3 "
       "4 5 7) picture 0000000000000002 (recorded 0000000000000003); they last agreed at line 2"},
      {"another jackpot file at the start", start,
       [&](Player& p) {
         Checkpoint other = atStart;
         other.jackpot = 5;
         p.Check(other);
       },
       "s.txt: line 2: the game's standing differs from the session's: jackpot 0.0005 (recorded "
       "1000.0000); they never agreed"},
      {"the game ends early", start + "press 1 1\n",
       [&](Player& p) {
         p.Check(atStart);
         p.NextTurn();
         p.End(1);
       },
       "s.txt: line 3: the game ended at turn 1, where the session goes on with \"press 1 1\""},
      // The game reads the clock later than the session did, and so comes to
      // the window's close after the step it came at.
      {"a game that runs past the step of the close", start + "clock 1 36000.00\nclose 1 1\n",
       [&](Player& p) {
         p.Check(atStart);
         p.NextTurn();
         EXPECT_FALSE(p.CloseAt(0));
         // The step is the recorded one, but the clock line before the close has not been read
         // yet, so the close is not due. Once the clock is read the close comes next, and step 2
         // is already past it.
         EXPECT_FALSE(p.CloseAt(1));
         double t;
         p.Clock(t);
         EXPECT_FALSE(p.CloseAt(2));
       },
       "s.txt: line 4: the session's window closed at step 1 of turn 1, but the game went on to step 2"},
      {"the game goes on past the end", start + "key 1 27\nend 1 picture 0000000000000001\n",
       [&](Player& p) {
         p.Check(atStart);
         p.NextTurn();
         p.Key();
         p.NextTurn();
       },
       "s.txt: line 4: the session ended at turn 1, but the game went on to turn 2"},
      {"another last picture", start + "end 0 picture 0000000000000001\n",
       [&](Player& p) {
         p.Check(atStart);
         p.End(7);
       },
       "s.txt: line 3: the game's last picture 0000000000000007 differs from the session's "
       "0000000000000001"},
  };
  for (const auto& c : cases) {
    // Each case gets a player of its own, because a failure stays with the player for good.
    Player player = PlayerOf(c.body);
    c.game(player);
    ASSERT_TRUE(player.Failed()) << c.name;
    EXPECT_EQ(player.Failure().substr(0, c.failure.size()), c.failure) << c.name;
    // Once diverged, it answers nothing more and keeps its first message.
    int x = 0, y = 0;
    player.Mouse(x, y);
    EXPECT_EQ(player.Presses(), 0) << c.name;
    // Going on to another turn must not replace the message, which has to name the first line that
    // differed and not a later consequence of it.
    player.NextTurn();
    EXPECT_EQ(player.Failure().substr(0, c.failure.size()), c.failure) << c.name;
  }
}

}  // namespace
