// The player's settings: what the game takes from each kind of settings
// file, what it writes back, and the brisk pace and every press counted in
// the game itself.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "app/play_settings.h"
#include "platform/core.h"
#include "app/settings.h"
#include "game_fixture.h"

namespace {

using namespace quorva_test;
using app::Settings;
using platform::headless::Now;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

const platform::Files& DiskFiles() { return *platform::headless::TheBackend().files; }

// A disk whose reads all fail.
const platform::Files& UnreadableFiles() {
  static const platform::Files files = [] {
    platform::Files f = DiskFiles();
    f.read = [](platform::File, std::uint64_t, void*, std::size_t, std::size_t& got) {
      got = 0;
      return platform::FileError::kDeviceError;
    };
    return f;
  }();
  return files;
}

TEST(SettingsFile, WhatTheGameTakesFromEachFile) {
  const Settings brisk{.brisk = true}, classic{};
  const struct {
    const char* what;
    const char* text;  // null: no file; "/": a folder in its place
    const platform::Files* files;
    Settings settings;
    std::vector<std::string> problems;  // the start of each
  } cases[] = {
      {"missing", nullptr, &DiskFiles(), classic, {}},
      {"empty", "", &DiskFiles(), classic, {}},
      {"every key", "[quorva]\npace = brisk\npresses = each\nsound = off\nvolume = 40\n", &DiskFiles(),
       {true, true, false, 40}, {}},
      {"the classic values written out",
       "[quorva]\npace = classic\npresses = as-one\nsound = on\nvolume = 100\n", &DiskFiles(), classic, {}},
      {"bad values keep their defaults, good ones are taken",
       "[quorva]\npace = fast\npresses = each\nsound = yes\nvolume = 101\n", &DiskFiles(), {.each = true},
       {"pace = fast is neither classic nor brisk; it stays classic",
        "sound = yes is neither off nor on; it stays on",
        "volume = 101 is no whole number from 0 to 100; it stays 100"}},
      {"speech on", "[quorva]\nspeech = on\n", &DiskFiles(), {.speech = true}, {}},
      {"speech that is neither", "[quorva]\nspeech = loud\n", &DiskFiles(), classic,
       {"speech = loud is neither off nor on; it stays off"}},
      {"volumes at the ends and beyond", "[quorva]\nvolume = 0\n", &DiskFiles(), {.volume = 0}, {}},
      {"a volume that is no number", "[quorva]\nvolume = 5x\n", &DiskFiles(), classic, {"volume = 5x"}},
      {"a negative volume", "[quorva]\nvolume = -1\n", &DiskFiles(), classic, {"volume = -1"}},
      {"a line that is no setting is left out", "[quorva]\npace = brisk\nfaster please\nsound = off\n",
       &DiskFiles(), {.brisk = true, .sound = false}, {"line 3 is no [section] and no key = value"}},
      {"unknown keys and sections", "[quorva]\ntheme = dark\npace = brisk\n[elsewhere]\nsound = off\n",
       &DiskFiles(), brisk, {}},
      {"sessions kept: none", "[quorva]\nkeep = 0\n", &DiskFiles(), {.keep = 0}, {}},
      {"sessions kept: the most", "[quorva]\nkeep = 10000\n", &DiskFiles(), {.keep = 10000}, {}},
      {"sessions kept: more than the most", "[quorva]\nkeep = 10001\n", &DiskFiles(), classic,
       {"keep = 10001 is no whole number from 0 to 10000; it stays 20"}},
      {"sessions kept: no number", "[quorva]\nkeep = all\n", &DiskFiles(), classic, {"keep = all"}},
      {"keys outside the game's section", "pace = brisk\n", &DiskFiles(), classic, {}},
      {"comments and blanks", "; mine\n[quorva]\n  pace   =   brisk  \n# more\n", &DiskFiles(), brisk, {}},
      {"the later of a key given twice", "[quorva]\npace = brisk\npace = classic\n", &DiskFiles(), classic,
       {}},
      {"a zero byte", "[quorva]\npace = brisk\n\0", &DiskFiles(), classic, {"it holds a zero byte"}},
      {"unreadable", "[quorva]\npace = brisk\n", &UnreadableFiles(), classic,
       {"it cannot be read: Device I/O error"}},
      {"a folder in its place", "/", &DiskFiles(), classic, {"it cannot be read: not an ordinary file"}},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const fs::path path = folder.path() / "settings.ini";
    if (c.text && std::string_view(c.text) == "/")
      fs::create_directory(path);
    else if (c.text)
      WriteText(path, std::string(c.text, std::string_view(c.text).size() +
                                               (std::string_view(c.what) == "a zero byte" ? 1 : 0)));
    std::vector<std::string> problems;
    const app::SettingsFile file = app::LoadSettingsFile(*c.files, platform::Folder::kSave, path.string(), problems);
    const Settings settings = app::TypedSettings(file, problems);
    EXPECT_EQ(settings, c.settings) << c.what;
    ASSERT_EQ(problems.size(), c.problems.size()) << c.what << ": " << (problems.empty() ? "" : problems[0]);
    for (std::size_t i = 0; i < problems.size(); ++i)
      EXPECT_EQ(problems[i].substr(0, c.problems[i].size()), c.problems[i]) << c.what;
  }
}

// A write keeps every key it does not change, of every section, and leaves
// no temporary file behind; a file that cannot be written is said.
TEST(SettingsFile, AWriteKeepsWhatItDoesNotKnow) {
  TempFolder folder;
  const fs::path path = folder.path() / "settings.ini";
  WriteText(path, "[quorva]\nkeep = 3\npace = brisk\n\n[elsewhere]\nsound = off\n");
  std::vector<std::string> problems;
  app::SettingsFile file = app::LoadSettingsFile(DiskFiles(), platform::Folder::kSave, path.string(), problems);
  file.Set("sound", "off");
  file.Set("pace", "classic");
  std::string why;
  ASSERT_TRUE(app::SaveSettingsFile(DiskFiles(), platform::Folder::kSave, path.string(), file, why)) << why;
  EXPECT_EQ(ReadText(path), "[quorva]\nkeep = 3\npace = classic\nsound = off\n\n[elsewhere]\nsound = off\n");
  EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
  // The generic layer is what another part of the game reads its own key by.
  app::SettingsFile again = app::LoadSettingsFile(DiskFiles(), platform::Folder::kSave, path.string(), problems);
  ASSERT_NE(again.Get("keep"), nullptr);
  EXPECT_EQ(*again.Get("keep"), "3");
  EXPECT_EQ(again.Get("volume"), nullptr);
  EXPECT_TRUE(problems.empty());

  const fs::path inFolder = folder.path() / "no such folder" / "settings.ini";
  EXPECT_FALSE(app::SaveSettingsFile(DiskFiles(), platform::Folder::kSave, inFolder.string(), file, why));
  EXPECT_EQ(why, "Path not found");
}

TEST(SettingsFile, TheTitleSaysWhatIsNotClassic) {
  const struct {
    Settings settings;
    const char* title;
  } cases[] = {
      {{}, "Quorva"},
      {{.brisk = true, .sound = false}, "Quorva \xe2\x80\x94 brisk, sound off"},
      {{.each = true, .volume = 30}, "Quorva \xe2\x80\x94 each press, volume 30"},
      {{.sound = false, .volume = 30}, "Quorva \xe2\x80\x94 sound off"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::SettingsTitle(c.settings), c.title);
}

// --- in the game ---------------------------------------------------------------

class Paces : public GameTest {
 protected:
  // The game started with a settings file holding `text` (and --classic).
  void StartWith(const std::string& text, bool classic = false) {
    WriteText(folder_.path() / "settings.ini", text);
    app::UseSettings({&DiskFiles(), platform::Folder::kSave, "settings.ini", nullptr}, classic, nullptr);
    const double before = Now();
    quorva::StartGame();
    startSeconds_ = Now() - before;
  }
  // How long a press takes on the virtual clock.
  double Timed(std::string_view point) {
    const double before = Now();
    Press(point);
    return Now() - before;
  }
  double startSeconds_ = 0;
};

TEST_F(Paces, BriskPlaysEveryWaitAtAQuarter) {
  StartWith("[quorva]\npace = brisk\n");
  EXPECT_LE(startSeconds_, 3.0);
  EXPECT_GE(startSeconds_, 2.0);  // the ten seconds of notes, a quarter as long
  platform::headless::ClearNotes();
  const double quick = Timed("card1_quick");
  EXPECT_LE(quick, 3.5);
  EXPECT_GE(quick, 2.0);
  // The notes still all sound, each an eighth of a second apart.
  const auto& notes = platform::headless::Notes();
  ASSERT_GE(notes.size(), 6u);
  EXPECT_DOUBLE_EQ(notes[1].start - notes[0].start, 0.125);
  const int framesBefore = platform::headless::FramesShown();
  const double play = Timed("play_button");
  EXPECT_LE(play, 3.5);  // about 3 s
  EXPECT_GE(play, 1.5);
  EXPECT_GT(platform::headless::FramesShown(), framesBefore);  // the balls still roll
}

TEST_F(Paces, EachPressMadeDuringAnActionIsAPickOfItsOwn) {
  StartWith("[quorva]\npresses = each\n");
  // A wipe of card 1 (its notes and pauses), and six spots pressed 0.2 s
  // apart meanwhile: six picks, in the order pressed.
  const double t = Now();
  ScriptPressAt("card1_wipe", t);
  const int spots[6] = {1, 2, 3, 7, 13, 25};
  for (int i = 0; i < 6; ++i) {
    const int column = (spots[i] - 1) % 5, row = (spots[i] - 1) / 5;
    platform::headless::ScriptPress(quorva::layout::cardLeft[1] + quorva::layout::spotPitchX * column + 19,
                                    quorva::layout::cardTop[1] + quorva::layout::spotPitchY * row + 16,
                                    t + 0.5 + 0.2 * i);
  }
  for (int turn = 0; turn < 7; ++turn) quorva::MainLoopTurn();
  for (int slot = 1; slot <= 6; ++slot) EXPECT_EQ(quorva::picks[1][slot], spots[slot - 1]) << slot;
}

TEST_F(Paces, EachKeepsAtMostSixteenPressesWaiting) {
  StartWith("[quorva]\npresses = each\n");
  // Seventeen presses on card 2's On/Off during a quick pick: sixteen are
  // kept and switch it on and off again; the seventeenth is lost (kept, or
  // counted as one, it would leave the card on).
  const double t = Now();
  ScriptPressAt("card1_quick", t);
  for (int i = 0; i < 17; ++i) ScriptPressAt("card2_on", t + 0.1 + 0.05 * i);
  for (int turn = 0; turn < 20; ++turn) quorva::MainLoopTurn();
  EXPECT_EQ(quorva::cardOn[2], 0);
}

// --classic leaves the file alone: today's pictures, notes and pauses, as
// the game without a settings file plays them.
TEST_F(Paces, ClassicIsTodaysGameWhateverTheFileSays) {
  struct Run {
    std::vector<platform::headless::SoundedNote> notes;
    Picture picture;
    double seconds;
  };
  const auto run = [this](const char* settings) {
    platform::headless::Reset(kStartTime);
    quorva::ClearGameState();
    fs::remove(folder_.path() / "jackpot.odf");
    fs::remove(folder_.path() / "settings.ini");
    if (settings)
      StartWith(settings, true);
    else
      quorva::StartGame();
    Press("card1_quick");
    Press("play_button");
    return Run{platform::headless::Notes(), Screen(), Now() - kStartTime};
  };
  const Run today = run(nullptr);
  const Run classic = run("[quorva]\npace = brisk\npresses = each\nsound = off\nvolume = 10\n");
  EXPECT_EQ(app::SettingsInUse(), Settings{});
  ASSERT_EQ(classic.notes.size(), today.notes.size());
  for (std::size_t i = 0; i < today.notes.size(); ++i) {
    EXPECT_EQ(classic.notes[i].letter, today.notes[i].letter) << i;
    EXPECT_EQ(classic.notes[i].start, today.notes[i].start) << i;
  }
  EXPECT_EQ(classic.seconds, today.seconds);
  EXPECT_EQ(Differences(classic.picture, today.picture, 0, 0, 639, 479), 0);
  ExpectGolden("play");
}

// The sound, speech and pace keys: each changes the game at once and writes
// its one key into the file, the rest of the file as it stands; while a
// session is recorded the pace key changes only the file's pace, the next
// game's; while one is watched it changes nothing; with --classic nothing is
// written.
TEST_F(Paces, TheKeysChangeTheGameAndWriteTheFile) {
  const fs::path path = folder_.path() / "settings.ini";
  StartWith("[quorva]\nkeep = 7\nvolume = 30\n");
  platform::core::PressSettingKey(platform::SettingKey::kPace);
  EXPECT_TRUE(app::SettingsInUse().brisk);
  EXPECT_EQ(platform::core::Tempo(), app::kBriskTempo);
  EXPECT_EQ(ReadText(path), "[quorva]\nkeep = 7\nvolume = 30\npace = brisk\n");
  WriteText(path, "[quorva]\nkeep = 8\npace = brisk\n");  // changed meanwhile by another
  platform::core::PressSettingKey(platform::SettingKey::kSound);
  EXPECT_FALSE(platform::core::SoundOn());
  EXPECT_EQ(ReadText(path), "[quorva]\nkeep = 8\npace = brisk\nsound = off\n");
  EXPECT_FALSE(fs::exists(path.string() + ".tmp"));

  // The speech key: the window's speech switched through what it was given,
  // --speak on for the run alone, and the file written at each press.
  static std::vector<bool> spoken;
  spoken.clear();
  const auto speak = [](bool on) { spoken.push_back(on); };
  app::UseSettings({&DiskFiles(), platform::Folder::kSave, "settings.ini", nullptr}, false, nullptr);
  app::SpeakWith(speak, false);
  EXPECT_TRUE(spoken.empty()) << "off in the file and without --speak";
  platform::core::PressSettingKey(platform::SettingKey::kSpeech);
  EXPECT_TRUE(app::SettingsInUse().speech);
  EXPECT_EQ(spoken, std::vector<bool>{true});
  EXPECT_EQ(ReadText(path), "[quorva]\nkeep = 8\npace = brisk\nsound = off\nspeech = on\n");
  app::UseSettings({&DiskFiles(), platform::Folder::kSave, "settings.ini", nullptr}, false, nullptr);
  spoken.clear();
  app::SpeakWith(speak, false);
  EXPECT_EQ(spoken, std::vector<bool>{true}) << "the file's speech, at the next start";
  platform::core::PressSettingKey(platform::SettingKey::kSpeech);
  EXPECT_EQ(spoken, (std::vector<bool>{true, false}));
  EXPECT_EQ(ReadText(path), "[quorva]\nkeep = 8\npace = brisk\nsound = off\nspeech = off\n");
  app::UseSettings({&DiskFiles(), platform::Folder::kSave, "settings.ini", nullptr}, true, nullptr);
  spoken.clear();
  app::SpeakWith(speak, true);
  EXPECT_EQ(spoken, std::vector<bool>{true}) << "--speak with --classic";
  EXPECT_EQ(ReadText(path), "[quorva]\nkeep = 8\npace = brisk\nsound = off\nspeech = off\n") << "--speak writes nothing";
  platform::core::PressSettingKey(platform::SettingKey::kSpeech);
  EXPECT_EQ(spoken, (std::vector<bool>{true, false}));
  EXPECT_EQ(ReadText(path), "[quorva]\nkeep = 8\npace = brisk\nsound = off\nspeech = off\n") << "--classic, then the key";
  WriteText(path, "[quorva]\nkeep = 8\npace = brisk\nsound = off\n");
  app::SpeakWith(nullptr, false);

  app::UseSettings({&DiskFiles(), platform::Folder::kSave, "settings.ini", nullptr}, false, [] { return true; });
  platform::core::PressSettingKey(platform::SettingKey::kPace);
  EXPECT_TRUE(app::SettingsInUse().brisk) << "the pace of a session being recorded";
  EXPECT_EQ(platform::core::Tempo(), app::kBriskTempo);
  EXPECT_EQ(ReadText(path), "[quorva]\nkeep = 8\npace = classic\nsound = off\n") << "the next game's pace";
  platform::core::PressSettingKey(platform::SettingKey::kPace);
  EXPECT_TRUE(app::SettingsInUse().brisk);
  EXPECT_EQ(ReadText(path), "[quorva]\nkeep = 8\npace = brisk\nsound = off\n") << "pressed again";

  app::UseSettings({&DiskFiles(), platform::Folder::kSave, "settings.ini", nullptr}, true, nullptr);
  platform::core::PressSettingKey(platform::SettingKey::kPace);
  EXPECT_TRUE(app::SettingsInUse().brisk) << "--classic, then the key";
  EXPECT_EQ(ReadText(path), "[quorva]\nkeep = 8\npace = brisk\nsound = off\n");

  // A watch plays at its session's pace and presses, whatever the file says.
  app::UseSettings({&DiskFiles(), platform::Folder::kSave, "settings.ini", nullptr}, false, nullptr);
  app::UseSessionSettings(false, true);
  EXPECT_EQ(platform::core::Tempo(), 1);
  platform::core::PressSettingKey(platform::SettingKey::kPace);
  EXPECT_FALSE(app::SettingsInUse().brisk) << "the pace of a watched session";
  EXPECT_TRUE(app::SettingsInUse().each);
  EXPECT_EQ(platform::core::Tempo(), 1);
  EXPECT_EQ(ReadText(path), "[quorva]\nkeep = 8\npace = brisk\nsound = off\n");
}

TEST_F(Paces, SoundOffPlaysNoNoteAndKeepsTheTime) {
  StartWith("[quorva]\nsound = off\n");
  EXPECT_TRUE(platform::headless::Notes().empty());
  EXPECT_NEAR(startSeconds_, 10.0, 0.1);
}

}  // namespace
