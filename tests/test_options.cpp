// The command line: what each option asks for, and what is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <string>
#include <vector>

#include "app/options.h"
#include "temp_folder.h"

namespace {

using app::Options;
using Mode = app::Options::Mode;

// Puts a program name in front, as main's argv has one, so a row lists only what the player would
// type: an empty row arrives as a count of 1, {"--record", "s.txt"} as 3. The vector is taken by
// value, so the insertion leaves the caller's table alone.
bool Parse(std::vector<const char*> args, Options& options, std::string& why) {
  args.insert(args.begin(), "quorva");
  return app::ParseOptions(static_cast<int>(args.size()), args.data(), options, why);
}

// Help and version win over a bad remainder: "-h --bogus" and "--version --record" are accepted
// here, though "--bogus" and a bare "--record" are each refused in the next test.
TEST(Options, EachModeTakesItsFiles) {
  const struct {
    std::vector<const char*> args;
    Mode mode;
    const char *recording, *picture, *notes;
    int keep = -1;  // not given: as the settings file says
    // The defaults let a row stop early, but the fields fill in order: a row that sets speech or
    // speak has to spell out keep as -1 first.
    const char* speech = "";
    bool speak = false;
  } cases[] = {
      {{}, Mode::kPlay, "", "", ""},
      {{"--record", "s.txt"}, Mode::kRecord, "s.txt", "", ""},
      {{"--replay", "s.txt"}, Mode::kReplay, "s.txt", "", ""},
      {{"--picture", "p.png", "--replay", "s.txt", "--notes", "n.txt"}, Mode::kReplay, "s.txt", "p.png",
       "n.txt"},
      {{"--replay", "s.txt", "--speech", "w.txt"}, Mode::kReplay, "s.txt", "", "", -1, "w.txt"},
      {{"--speak"}, Mode::kPlay, "", "", "", -1, "", true},
      {{"--record", "s.txt", "--speak"}, Mode::kRecord, "s.txt", "", "", -1, "", true},
      {{"--replay", "--help"}, Mode::kReplay, "--help", "", ""},  // a file may be called that
      {{"--help"}, Mode::kHelp, "", "", ""},
      {{"-h", "--bogus"}, Mode::kHelp, "", "", ""},
      {{"--version", "--record"}, Mode::kVersion, "", "", ""},
      {{"--watch"}, Mode::kWatch, "", "", ""},  // the last session kept
      {{"--watch", "s.txt"}, Mode::kWatch, "s.txt", "", ""},
      {{"--watch", "--help"}, Mode::kHelp, "", "", ""},  // an option, not the file
      {{"--keep", "0"}, Mode::kPlay, "", "", "", 0},
      {{"--keep", "10000"}, Mode::kPlay, "", "", "", 10000},
  };
  for (const auto& c : cases) {
    // Fresh for each row, so an option set by one row cannot satisfy the next.
    Options options;
    std::string why;
    ASSERT_TRUE(Parse(c.args, options, why)) << why;
    EXPECT_EQ(options.mode, c.mode) << why;
    EXPECT_EQ(options.recording, c.recording);
    EXPECT_EQ(options.picture, c.picture);
    EXPECT_EQ(options.notes, c.notes);
    EXPECT_EQ(options.keep, c.keep);
    EXPECT_EQ(options.speech, c.speech);
    EXPECT_EQ(options.speak, c.speak);
  }
}

// The limits meet the accepted rows of the test above: --keep takes 10000 there and refuses 10001
// here.
TEST(Options, AnythingElseIsRefusedWithItsReason) {
  const struct {
    std::vector<const char*> args;
    const char* why;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-r"}, "unknown option -r"},
      {{"s.txt"}, "unexpected argument s.txt"},
      {{"--record"}, "--record needs a file name"},
      {{"--replay", ""}, "--replay needs a file name"},
      {{"--record", "a", "--replay", "b"}, "--record and --replay cannot go together"},
      {{"--replay", "a", "--replay", "b"}, "--replay is given twice"},
      {{"--picture", "p.png"}, "--picture goes with --replay"},
      {{"--record", "a", "--notes", "n.txt"}, "--notes goes with --replay"},
      {{"--speech", "w.txt"}, "--speech goes with --replay"},
      {{"--replay", "s.txt", "--speak"}, "--speak goes with the window, not with --replay (--speech FILE writes what it says)"},
      {{"--watch", "a", "--replay", "b"}, "--watch and --replay cannot go together"},
      {{"--watch", "--watch"}, "--watch is given twice"},
      {{"--watch", "a", "--picture", "p.png"}, "--picture goes with --replay"},
      {{"--keep"}, "--keep needs a number of sessions from 0 to 10000"},
      {{"--keep", "10001"}, "--keep needs a number of sessions from 0 to 10000"},
      {{"--keep", "-1"}, "--keep needs a number of sessions from 0 to 10000"},
      {{"--keep", "2x"}, "--keep needs a number of sessions from 0 to 10000"},
      {{"--keep", "3", "--keep", "4"}, "--keep is given twice"},
      {{"--keep", "3", "--record", "a"}, "--keep goes with a game in the window, not with --record"},
  };
  for (const auto& c : cases) {
    Options options;
    std::string why;
    EXPECT_FALSE(Parse(c.args, options, why)) << c.why;
    // The whole text is compared, so rewording a message in ParseOptions means changing its row
    // too.
    EXPECT_EQ(why, c.why);
  }
}

// The open of an output, for a file put in its place after the start's
// check: a link, a hard link or a named pipe is refused at once and left as
// it is; an ordinary file is emptied, a missing one made.
TEST(Outputs, MendOutputsOnlyOrdinaryFilesTheOpenItself) {
  quorva_test::TempFolder folder;
  // Reads a whole file; one that cannot be opened gives an empty string, so a lost kept.txt fails
  // the comparison with "kept".
  const auto text = [](const char* name) {
    std::ifstream in(name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The temporary stream closes at the end of this statement, so the text is on disk before a case
  // links to it.
  std::ofstream("kept.txt") << "kept";
  const struct {
    const char* what;
    // Returns 0 on success, as symlink, link and mkfifo do, so one check serves every row.
    int (*make)();
    const char* why;  // empty: it opens
  } cases[] = {
      {"a link", [] { return symlink("kept.txt", "out"); }, "link"},
      {"a link to nowhere", [] { return symlink("nowhere", "out"); }, "link"},
      {"a hard link", [] { return link("kept.txt", "out"); }, "more than one name"},
      {"a named pipe", [] { return mkfifo("out", 0600); }, "named pipe"},
      {"an ordinary file", [] { return std::ofstream("out") << "old" ? 0 : -1; }, ""},
      {"nothing", [] { return 0; }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.make(), 0);
    std::string why;
    // An ordinary blocking open of the named pipe for writing would wait for a reader, and nothing
    // here opens the other end: that row would hang instead of failing.
    std::FILE* file = app::OpenOutput("out", why);
    EXPECT_EQ(file != nullptr, *c.why == 0);
    // Part of the message is enough here; an empty why is found at position 0 and asks nothing of
    // the text.
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    if (file) {
      std::fputs("new", file);
      // Closing flushes the buffered text, which has to happen before it is read back.
      std::fclose(file);
      EXPECT_EQ(text("out"), "new");
    }
    // The hard link shares its contents with kept.txt, so emptying or writing "out" through either
    // link would show here.
    EXPECT_EQ(text("kept.txt"), "kept");
    // An open that followed the dangling link and created its target would leave this file behind.
    EXPECT_FALSE(std::filesystem::exists("nowhere"));
    // Removes the link itself, not its target. The name must be free again, since symlink, link
    // and mkfifo fail on an existing one and the last row needs it missing.
    std::filesystem::remove("out");
  }
}

}  // namespace
