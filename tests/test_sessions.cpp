// The kept sessions' folder: which files are sessions, their order, and the
// removal of the oldest beyond the number kept.
#include "app/sessions.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Holds the session functions to one naming rule and one order. The first test checks names alone;
// the second fills a temporary folder with sessions and lookalikes, then lists and prunes it, each
// step working on what the one before left.
TEST(Sessions, OnlyTheNamesOfStartTimesAreSessions) {
  // The number after the second underscore may be absent, but not empty, 0 or followed by other
  // characters.
  const struct {
    const char* name;
    bool session;
  } cases[] = {
      {"2027-01-04_21-08-56.txt", true},     {"2027-01-04_21-08-56_2.txt", true},
      {"2027-01-04_21-08-56_10.txt", true},  {"2027-01-04_21-08-56_0.txt", false},
      {"2027-01-04_21-08-56_.txt", false},   {"2027-01-04_21-08-56.txt.part", false},
      {"2027-01-04 21-08-56.txt", false},    {"2027-1-04_21-08-56.txt", false},
      {"notes.txt", false},                  {"2027-01-04_21-08-56_2x.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(app::sessions::IsSessionName(c.name), c.session) << c.name;
  // Names the program makes itself must pass the same check, without a number and with one.
  EXPECT_TRUE(app::sessions::IsSessionName(app::sessions::NameFor(0)));
  EXPECT_TRUE(app::sessions::IsSessionName(app::sessions::NameFor(1'800'000'000, 12)));
}

TEST(Sessions, TheOldestGoFirstAndOnlySessionsGo) {
  quorva_test::TempFolder folder;
  const fs::path dir = folder.path();
  // Out of order on purpose: the tenth game of a second after its second.
  for (const char* name : {"2027-01-04_21-08-56_10.txt", "2027-01-04_21-08-57.txt", "2027-01-04_21-08-56.txt",
                           "2027-01-04_21-08-56_2.txt", "2026-12-31_23-59-59.txt", "notes.txt"})
    std::ofstream(dir / name) << "quorva recording 2\n";
  // This name and the link's are well formed and later than every session's, so judged by name
  // alone they would end the list and be the last session.
  fs::create_directory(dir / "2027-01-05_00-00-00.txt");  // no file: no session
  fs::create_symlink(dir / "notes.txt", dir / "2027-01-06_00-00-00.txt");  // a link: no session
  const std::vector<std::string> expected = {"2026-12-31_23-59-59.txt", "2027-01-04_21-08-56.txt",
                                             "2027-01-04_21-08-56_2.txt", "2027-01-04_21-08-56_10.txt",
                                             "2027-01-04_21-08-57.txt"};
  // Numbers compare by value: as plain text, _10 would come before _2.
  EXPECT_EQ(app::sessions::List(dir.string()), expected);
  EXPECT_EQ(app::sessions::Last(dir.string()), (dir / "2027-01-04_21-08-57.txt").string());

  // Five sessions less the two newest: three go, _2 among them and _10 not.
  app::sessions::Prune(dir.string(), 2);
  EXPECT_EQ(app::sessions::List(dir.string()),
            (std::vector<std::string>{"2027-01-04_21-08-56_10.txt", "2027-01-04_21-08-57.txt"}));
  EXPECT_TRUE(fs::exists(dir / "notes.txt"));
  EXPECT_TRUE(fs::is_symlink(dir / "2027-01-06_00-00-00.txt"));
  EXPECT_TRUE(fs::is_directory(dir / "2027-01-05_00-00-00.txt"));
  app::sessions::Prune(dir.string(), 0);
  EXPECT_TRUE(app::sessions::List(dir.string()).empty());
  EXPECT_EQ(app::sessions::Last(dir.string()), "");
  // A missing folder gives the same empty answer as one without sessions.
  EXPECT_EQ(app::sessions::Last((dir / "missing").string()), "");
}

}  // namespace
