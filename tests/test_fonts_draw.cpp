// DrawFontText over font files the tests make with mkfon's writer: where the
// cells land, what is drawn and what is left, the colour rule, the default
// character, the PC to Windows translation, the numbering and wrapping of
// fonts, finding and rereading the file, and the files that stop the game.
#include <fcntl.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include FT_FREETYPE_H

#include "game_fixture.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "present/fontb.h"
#include "present/pfnts.h"
#include "tools/fon_writer.h"

namespace {

namespace fs = std::filesystem;
using platform::GetPixel;
using present::DrawFontText;
using quorva_test::EndOf;
using quorva_test::TempFolder;
using quorva_test::WriteBytes;

// Glyph c of a code font is 8 + c % 4 columns wide; its top row holds the
// code's bits, its bottom row is solid, the rows between are empty. So a
// drawn cell shows its character, its width and its first and last rows.
int CodeWidth(int code) { return 8 + code % 4; }

fon::RasterFont CodeFont(int height, int first = 32, int last = 126, int defaultChar = '?') {
  fon::RasterFont f;
  f.faceName = "Code";
  f.copyright = "Test font";
  f.points = height;
  f.ascent = height - 2;
  f.pixelHeight = height;
  f.firstChar = first;
  f.lastChar = last;
  f.defaultChar = defaultChar;
  f.breakChar = first;
  for (int c = first; c <= last; ++c) {
    fon::RasterGlyph g = fon::BlankGlyph(CodeWidth(c), height);
    for (int bit = 0; bit < 8; ++bit)
      if (c & (0x80 >> bit)) fon::SetPixel(g, bit, 0);
    for (int x = 0; x < g.width; ++x) fon::SetPixel(g, x, height - 1);
    f.glyphs.push_back(std::move(g));
  }
  return f;
}

std::vector<std::uint8_t> FontFile(const std::vector<std::vector<std::uint8_t>>& resources) {
  return fon::WriteFontFile(resources, "TEST", "FONTRES 100,96,96 : Test");
}

// A file of code fonts whose heights tell them apart: font i is 5 + i rows.
std::vector<std::uint8_t> NumberedFonts(int count) {
  std::vector<std::vector<std::uint8_t>> fonts;
  for (int i = 1; i <= count; ++i) fonts.push_back(fon::EncodeFnt(CodeFont(5 + i)));
  return FontFile(fonts);
}

class FontText : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::Reset();
    platform::OpenScreen();
  }
  // Removes everything from the test's folder, which stays the current one.
  void Empty() {
    for (const auto& entry : fs::directory_iterator(folder_.path())) fs::remove_all(entry.path());
  }
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    WriteBytes(folder_.path() / name, bytes);
  }

  // The rows and columns a colour covers on the screen; empty when none.
  struct Box {
    int x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
    bool empty() const { return x2 < 0; }
  };
  static Box InkOf(int colour) {
    Box b;
    for (int y = 0; y < platform::kScreenHeight; ++y)
      for (int x = 0; x < platform::kScreenWidth; ++x)
        if (GetPixel(x, y) == colour) {
          b.x1 = std::min(b.x1, x);
          b.x2 = std::max(b.x2, x);
          b.y1 = std::min(b.y1, y);
          b.y2 = std::max(b.y2, y);
        }
    return b;
  }
  // The code held in the top row of a code font cell at (x, top).
  static int CodeAt(int x, int top, int colour) {
    int code = 0;
    for (int bit = 0; bit < 8; ++bit) code |= (GetPixel(x + bit, top) == colour) << (7 - bit);
    return code;
  }
  // The pixel height of the font that font number n draws with, read off
  // the screen.
  static int DrawnHeight(int font) {
    platform::OpenScreen();
    DrawFontText(100, 300, font, 9, "A");
    const Box b = InkOf(9);
    EXPECT_EQ(b.y2, 299);
    return b.y2 - b.y1 + 1;
  }

  TempFolder folder_;
};

TEST_F(FontText, CellsLieOnTheRowsAboveYFromXOnward) {
  Write("cells.fon", FontFile({fon::EncodeFnt(CodeFont(12))}));
  DrawFontText(50, 100, 1, 14, "AB");
  const Box b = InkOf(14);
  EXPECT_EQ(b.y1, 88);  // y - h
  EXPECT_EQ(b.y2, 99);  // y - 1
  EXPECT_EQ(b.x1, 50);
  EXPECT_EQ(b.x2, 50 + CodeWidth('A') + CodeWidth('B') - 1);
  EXPECT_EQ(CodeAt(50, 88, 14), 'A');
  EXPECT_EQ(CodeAt(50 + CodeWidth('A'), 88, 14), 'B');
}

TEST_F(FontText, UnsetPixelsLeaveTheScreenAndEarlierTextStays) {
  Write("clear.fon", FontFile({fon::EncodeFnt(CodeFont(12))}));
  platform::FillBox(0, 0, 639, 479, 5);
  DrawFontText(50, 100, 1, 14, "A");
  DrawFontText(50, 100, 1, 2, "");  // nothing at all
  for (int y = 89; y <= 98; ++y)    // the empty rows of the cell
    for (int x = 50; x < 50 + CodeWidth('A'); ++x) ASSERT_EQ(GetPixel(x, y), 5) << x << "," << y;
  // A second text over the first leaves the pixels of both.
  DrawFontText(50, 100, 1, 2, "`");  // 0x60: bits 1 and 2 of the top row
  EXPECT_EQ(CodeAt(50, 88, 14) | CodeAt(50, 88, 2), 'A' | '`');
  EXPECT_EQ(GetPixel(51, 88), 2);
  EXPECT_EQ(GetPixel(57, 88), 14);  // 'A' = 0x41: its last bit
}

TEST_F(FontText, PixelsOffTheScreenAreCutOff) {
  Write("edge.fon", FontFile({fon::EncodeFnt(CodeFont(12))}));
  struct Case {
    int x, y;
    Box expected;
  };
  const int wA = CodeWidth('A');
  const Case cases[] = {
      {636, 100, {636, 88, 639, 99}},       // past the right edge
      {-3, 100, {0, 88, wA - 4, 99}},       // left of the left edge
      {200, 5, {200, 4, 200 + wA - 1, 4}},  // above the top: the bottom row shows
      {200, 485, {201, 473, 207, 473}},     // below the bottom: the top row, 'A' = 0x41
      {700, 100, {}},                       // wholly off the screen
      {-40000, -40000, {}},
  };
  for (const Case& c : cases) {
    platform::OpenScreen();
    DrawFontText(c.x, c.y, 1, 14, "A");
    const Box b = InkOf(14);
    EXPECT_EQ(b.x1, c.expected.x1) << c.x << "," << c.y;
    EXPECT_EQ(b.y1, c.expected.y1) << c.x << "," << c.y;
    EXPECT_EQ(b.x2, c.expected.x2) << c.x << "," << c.y;
    EXPECT_EQ(b.y2, c.expected.y2) << c.x << "," << c.y;
  }
  // Nothing wraps onto a new line: a long text ends at the edge.
  platform::OpenScreen();
  DrawFontText(600, 100, 1, 14, std::string(20, 'A'));
  const Box b = InkOf(14);
  EXPECT_EQ(b.x1, 600);
  EXPECT_EQ(b.x2, 639);
  EXPECT_EQ(b.y1, 88);
  EXPECT_EQ(b.y2, 99);
}

TEST_F(FontText, ColourIsTheAbsoluteValueAndSixteenAndAboveDrawFifteen) {
  Write("colour.fon", FontFile({fon::EncodeFnt(CodeFont(12))}));
  const std::pair<int, int> cases[] = {
      {0, 0},   {2, 2},    {4, 4},    {-4, 4},     {14, 14},     {-15, 15},     {15, 15},
      {16, 15}, {255, 15}, {-16, 15}, {32767, 15}, {-32768, 15}, {1 << 30, 15}, {-(1 << 30), 15}};
  for (const auto& [colour, drawn] : cases) {
    platform::FillBox(0, 0, 639, 479, drawn == 3 ? 5 : 3);
    DrawFontText(50, 100, 1, colour, "A");
    EXPECT_EQ(GetPixel(50, 99), drawn) << "colour " << colour;
    EXPECT_EQ(GetPixel(50, 90), drawn == 3 ? 5 : 3) << "colour " << colour;
  }
}

TEST_F(FontText, CodesOutsideTheFontDrawItsDefaultCharacterAndAdvanceByIt) {
  // Characters 40 to 90, default character '?'.
  Write("range.fon", FontFile({fon::EncodeFnt(CodeFont(12, 40, 90, '?'))}));
  DrawFontText(50, 100, 1, 14, "a\x01 Z(");  // 'a', 1 and ' ' lie outside
  int x = 50;
  for (int expected : {'?', '?', '?', 'Z', '('}) {
    EXPECT_EQ(CodeAt(x, 88, 14), expected) << "at x " << x;
    x += CodeWidth(expected);
  }
  EXPECT_EQ(InkOf(14).x2, x - 1);
}

TEST_F(FontText, PcCodesAreDrawnAsTheirWindowsCounterparts) {
  Write("pc.fon", FontFile({fon::EncodeFnt(CodeFont(12, 32, 255, '?'))}));
  struct Case {
    unsigned char pc;
    int windows;
  };
  const Case cases[] = {
      {0x41, 0x41},
      {0x80, 0xC7} /* C cedilla */,
      {0x81, 0xFC},
      {0x9C, 0xA3} /* pound */,
      {0x9F, 0x83} /* florin */,
      {0xE1, 0xDF} /* sharp s */,
      {0xF8, 0xB0} /* degree */,
      {0xFF, 0xA0},
      {0xB0, '_'} /* shade */,
      {0xC4, '_'} /* box drawing */,
      {0xE0, '_'} /* alpha */,
  };
  for (const Case& c : cases) {
    platform::OpenScreen();
    DrawFontText(50, 100, 1, 14, std::string(1, static_cast<char>(c.pc)));
    EXPECT_EQ(CodeAt(50, 88, 14), c.windows) << "PC code " << int(c.pc);
  }
}

TEST_F(FontText, FontNumbersWrapOverTheFontsOfTheFile) {
  struct Case {
    const char* file;
    int fonts;
    std::vector<std::pair<int, int>> numberToFont;
  };
  const Case cases[] = {
      {"seven.fon",
       7,
       {{1, 1}, {4, 4}, {6, 6}, {7, 7}, {8, 1}, {10, 3}, {14, 7}, {0, 1}, {-3, 1}, {-32768, 1}}},
      // Only the first ten of twelve fonts count.
      {"twelve.fon", 12, {{10, 10}, {11, 1}, {12, 2}, {20, 10}, {32767, 7}}},
      {"one.fon", 1, {{1, 1}, {2, 1}, {10, 1}}},
  };
  for (const Case& c : cases) {
    Empty();
    Write(c.file, NumberedFonts(c.fonts));
    for (const auto& [number, font] : c.numberToFont)
      EXPECT_EQ(DrawnHeight(number), 5 + font) << c.file << " font " << number;
  }
}

TEST_F(FontText, AVectorFontTakesNoNumber) {
  Write("mixed.fon", FontFile({fon::EncodeFnt(CodeFont(8)), fon::EncodeVectorFnt("Strokes", 20),
                               fon::EncodeFnt(CodeFont(11)), fon::EncodeFnt(CodeFont(13))}));
  EXPECT_EQ(DrawnHeight(1), 8);
  EXPECT_EQ(DrawnHeight(2), 11);
  EXPECT_EQ(DrawnHeight(3), 13);
  EXPECT_EQ(DrawnHeight(4), 8);  // three fonts: 4 wraps to 1
}

// A raster font whose .FNT type field is not 0 is no font of the game's,
// even without the vector bit: it takes no number either.
TEST_F(FontText, MendFontTypeNotZeroTakesNoNumber) {
  std::vector<std::uint8_t> typed = fon::EncodeFnt(CodeFont(11));
  constexpr std::size_t kTypeField = 66;  // after the version, size and copyright
  ASSERT_EQ(typed[kTypeField] | typed[kTypeField + 1] << 8, 0);
  typed[kTypeField] = 0x80;
  Write("typed.fon", FontFile({fon::EncodeFnt(CodeFont(8)), typed, fon::EncodeFnt(CodeFont(13))}));
  EXPECT_EQ(DrawnHeight(1), 8);
  EXPECT_EQ(DrawnHeight(2), 13);
  EXPECT_EQ(DrawnHeight(3), 8);  // two fonts: 3 wraps to 1
}

// A named pipe ending in ".fon" is no font file: the search passes it by and
// the toolbox, asked for it by name, adds nothing at once instead of waiting
// for a writer. Each runs in a child that a hang would not outlive.
TEST_F(FontText, MendOrdinaryFilesOnlyANamedPipeIsNoFontFile) {
  ASSERT_EQ(mkfifo("pipe.fon", 0666), 0);
  EXPECT_EXIT(
      {
        alarm(10);
        present::fontb::FontList list;
        std::_Exit(list.AddFontFile("pipe.fon"));
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        alarm(10);
        std::_Exit(EndOf([] { DrawFontText(10, 50, 4, 14, "Card"); }).status);
      },
      ::testing::ExitedWithCode(1), "Illegal function call in module pfnts");
  Write("game.fon", NumberedFonts(3));
  EXPECT_EQ(DrawnHeight(3), 8);
}

TEST_F(FontText, MendFontFileOwnNameFoundInAnyCaseAndOpenedByIt) {
  fs::create_directory(folder_.path() / "folder.fon");  // not an ordinary file
  Write("notes.fonts", {1, 2, 3});
  Write("Game Fonts.FoN", NumberedFonts(3));
  EXPECT_EQ(DrawnHeight(3), 8);
}

TEST_F(FontText, AChangedFileIsReadAgain) {
  Write("game.fon", NumberedFonts(3));
  EXPECT_EQ(DrawnHeight(3), 8);

  // Rewritten in place with other fonts.
  Write("game.fon", NumberedFonts(5));
  EXPECT_EQ(DrawnHeight(5), 10);

  // Replaced by a file of the same name, size and times, the same fonts in
  // another order: only its inode tells it apart.
  std::vector<std::vector<std::uint8_t>> reordered;
  for (int height : {6, 7, 8, 10, 9}) reordered.push_back(fon::EncodeFnt(CodeFont(height)));
  const std::vector<std::uint8_t> other = FontFile(reordered);
  struct stat before;
  ASSERT_EQ(stat("game.fon", &before), 0);
  ASSERT_EQ(static_cast<off_t>(other.size()), before.st_size);
  Write("next.tmp", other);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, "next.tmp", times, 0), 0);
  fs::rename(folder_.path() / "next.tmp", folder_.path() / "game.fon");
  EXPECT_EQ(DrawnHeight(5), 9);
  EXPECT_EQ(DrawnHeight(4), 10);

  // Gone: the next text stops the game.
  fs::remove(folder_.path() / "game.fon");
  const platform::headless::Ended ended = EndOf([] { DrawFontText(10, 10, 1, 1, "A"); });
  EXPECT_EQ(ended.error, "Illegal function call");
  EXPECT_EQ(ended.module, "pfnts");
}

// A child of the game checks the font file on its own and sees its own
// change; the parent, holding the fonts it read before, sees it after.
TEST_F(FontText, TheFontCheckHoldsAcrossAFork) {
  Write("game.fon", NumberedFonts(3));
  EXPECT_EQ(DrawnHeight(3), 8);  // the fonts read and kept
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    Write("game.fon", NumberedFonts(5));
    std::_Exit(DrawnHeight(5) == 10 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child saw the old file";
  EXPECT_EQ(DrawnHeight(5), 10) << "the parent saw the old file";
}

// A font file that is a link: its content changes without a word to the
// folder that names it, and is seen all the same.
TEST_F(FontText, ALinkedFileIsReadAgainWhenItsTargetChanges) {
  const struct {
    const char* what;
    void (*link)(const fs::path& target, const fs::path& name);
  } cases[] = {
      {"symbolic link", [](const fs::path& t, const fs::path& n) { fs::create_symlink(t, n); }},
      {"second name", [](const fs::path& t, const fs::path& n) { fs::create_hard_link(t, n); }},
  };
  for (const auto& c : cases) {
    Empty();
    fs::create_directory(folder_.path() / "elsewhere");
    Write("elsewhere/fonts", NumberedFonts(3));
    c.link(folder_.path() / "elsewhere" / "fonts", folder_.path() / "game.fon");
    EXPECT_EQ(DrawnHeight(3), 8) << c.what;
    Write("elsewhere/fonts", NumberedFonts(5));
    EXPECT_EQ(DrawnHeight(5), 10) << c.what;
  }
}

TEST_F(FontText, AMissingOrUnusableFontFileStopsTheGameAtTheText) {
  std::vector<std::uint8_t> notNe = FontFile({fon::EncodeFnt(CodeFont(9))});
  notNe[0x80] = 'P';  // the new header's signature
  const std::vector<std::uint8_t> bareFnt = fon::EncodeFnt(CodeFont(9));
  std::vector<std::uint8_t> brokenFont = FontFile({fon::EncodeFnt(CodeFont(9))});
  brokenFont.resize(brokenFont.size() / 2);

  struct Case {
    const char* what;
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"no font file", nullptr, {}},
      {"an empty file", "empty.fon", {}},
      {"garbage", "garbage.fon", std::vector<std::uint8_t>(5000, 0xA5)},
      {"a DOS program header without a new header", "dos.fon", notNe},
      {"a bare .FNT font", "bare.fon", bareFnt},
      {"a cut-off font file", "cut.fon", brokenFont},
      {"only a vector font", "vector.fon", FontFile({fon::EncodeVectorFnt("Strokes", 20)})},
  };
  for (const Case& c : cases) {
    Empty();
    if (c.name) Write(c.name, c.bytes);
    platform::headless::Reset();
    platform::OpenScreen();
    const platform::headless::Ended ended = EndOf([] { DrawFontText(10, 50, 4, 14, "Card"); });
    EXPECT_EQ(ended.status, 1) << c.what;
    EXPECT_EQ(ended.error, "Illegal function call") << c.what;
    EXPECT_EQ(ended.module, "pfnts") << c.what;
  }
}

TEST(FontToolbox, TheListTakesFontsFromSeveralFilesUpToTenAndEmpties) {
  present::fontb::FontList list;
  EXPECT_EQ(list.AddFonts(NumberedFonts(7)), 7);
  EXPECT_EQ(list.AddFonts(NumberedFonts(7)), 3);
  EXPECT_EQ(list.AddFonts(NumberedFonts(2)), 0);
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(list.PixelHeight(10), 5 + 3);
  EXPECT_EQ(list.TextWidth(10, "AB"), CodeWidth('A') + CodeWidth('B'));
  list.Reset();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.AddFonts(NumberedFonts(1)), 1);
  EXPECT_EQ(list.PixelHeight(7), 6);
}

// Real font files of a third party: Debian's fonts-wine.
const fs::path kWineFonts = QUORVA_WINE_FONTS;

TEST(FontToolbox, ReadsThirdPartyFontFilesAsFreeTypeNumbersThem) {
  if (!fs::is_directory(kWineFonts)) GTEST_SKIP() << "no " << kWineFonts;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(kWineFonts)) {
    if (entry.path().extension() != ".fon") continue;
    ++files;
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, entry.path().c_str(), -1, &face), 0) << entry.path();
    const int faces = static_cast<int>(face->num_faces);
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    present::fontb::FontList list;
    platform::headless::Reset();
    platform::SetFolders(kWineFonts.string(), "");
    const int added = list.AddFontFile(entry.path().filename().string());
    platform::SetFolders("", "");
    EXPECT_EQ(added, std::min(faces, 10)) << entry.path();
    EXPECT_GE(added, 1) << entry.path();
    for (int n = 1; n <= added; ++n) {
      const present::fontb::FontInfo& info = list.Info(n);
      EXPECT_EQ(info.version, 0x300) << entry.path();
      EXPECT_LE(info.firstChar, 'A');
      EXPECT_GE(info.lastChar, 'z');
      EXPECT_GT(list.TextWidth(n, "Quorva"), 0) << entry.path();
    }
  }
  EXPECT_GT(files, 0);
}

TEST(FontToolbox, WrapsOverTheThreeFontsOfAThirdPartyFile) {
  const fs::path file = kWineFonts / "sserife.fon";
  if (!fs::exists(file)) GTEST_SKIP() << "no " << file;
  TempFolder folder;
  fs::copy_file(file, folder.path() / "sserife.fon");
  platform::headless::Reset();
  platform::OpenScreen();
  present::fontb::FontList list;
  ASSERT_EQ(list.AddFontFile("sserife.fon"), 3);
  const int heights[3] = {list.PixelHeight(1), list.PixelHeight(2), list.PixelHeight(3)};
  EXPECT_LT(heights[0], heights[1]);
  EXPECT_LT(heights[1], heights[2]);
  for (int font : {4, 5, 6, 10, 0}) {
    const int expected = font <= 0 ? 1 : (font - 1) % 3 + 1;
    EXPECT_EQ(list.PixelHeight(font), heights[expected - 1]) << font;
    // The text drawn with the wrapped number is the text of that font.
    platform::OpenScreen();
    DrawFontText(10, 100, font, 15, "Hg");
    const std::vector<std::uint8_t> wrapped(platform::Pixels(), platform::Pixels() + 640 * 480);
    platform::OpenScreen();
    DrawFontText(10, 100, expected, 15, "Hg");
    EXPECT_TRUE(std::equal(wrapped.begin(), wrapped.end(), platform::Pixels())) << font;
  }
}

}  // namespace
