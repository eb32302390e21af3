// The shared framebuffer operations, the generator, the headless clock, the
// key buffer and what core hands to a backend.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/jackpot.h"
#include "game_fixture.h"

#include "game_fixture.h"
#include "platform/core.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "present/png.h"

namespace {

using platform::GetPixel;

class Platform : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::Reset(0.0);
    platform::OpenScreen();
  }
  static int Count(int colour) {
    int n = 0;
    for (int i = 0; i < platform::kScreenWidth * platform::kScreenHeight; ++i)
      n += platform::Pixels()[i] == colour;
    return n;
  }
};

TEST_F(Platform, GeneratorGivesItsKnownNumbers) {
  EXPECT_NEAR(platform::NextRandom(), 0.7055475, 5e-8);
  EXPECT_NEAR(platform::NextRandom(), 0.5334240, 5e-8);
  EXPECT_NEAR(platform::NextRandom(), 0.5795186, 5e-8);
}

TEST_F(Platform, ReseedMixesTheClockIntoTheState) {
  platform::headless::SetTime(43200.5);
  platform::Reseed();
  EXPECT_NEAR(platform::NextRandom(), 0.7998011, 5e-8);
}

TEST_F(Platform, ReseedKeepsTheLowBitsSoRetriesDiffer) {
  platform::headless::SetTime(1000.0);
  std::set<float> seen;
  for (int i = 0; i < 20; ++i) {
    platform::Reseed();
    seen.insert(platform::NextRandom());
  }
  EXPECT_GT(seen.size(), 15u);
}

TEST_F(Platform, FillBoxIncludesBothCornersInEitherOrderAndClips) {
  platform::FillBox(12, 7, 10, 5, 4);
  EXPECT_EQ(Count(4), 3 * 3);
  EXPECT_EQ(GetPixel(10, 5), 4);
  EXPECT_EQ(GetPixel(12, 7), 4);
  EXPECT_EQ(GetPixel(13, 7), 0);
  platform::FillBox(630, 470, 700, 900, 2);
  EXPECT_EQ(Count(2), 10 * 10);
  platform::FillBox(-5, -5, -1, -1, 3);
  EXPECT_EQ(Count(3), 0);
}

TEST_F(Platform, CircleIsSymmetricInAllEightOctants) {
  platform::DrawCircle(100, 100, 29, 15);
  for (int dy = -29; dy <= 29; ++dy)
    for (int dx = -29; dx <= 29; ++dx) {
      const int p = GetPixel(100 + dx, 100 + dy);
      ASSERT_EQ(p, GetPixel(100 - dx, 100 + dy)) << dx << "," << dy;
      ASSERT_EQ(p, GetPixel(100 + dx, 100 - dy)) << dx << "," << dy;
      ASSERT_EQ(p, GetPixel(100 + dy, 100 + dx)) << dx << "," << dy;
    }
  // Extremes are exactly the radius away; every plotted pixel lies on the ring.
  EXPECT_EQ(GetPixel(129, 100), 15);
  EXPECT_EQ(GetPixel(100, 71), 15);
  EXPECT_EQ(GetPixel(130, 100), 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (GetPixel(x, y) == 15) {
        const double d = std::hypot(x - 100, y - 100);
        ASSERT_NEAR(d, 29.0, 0.75) << x << "," << y;
      }
}

TEST_F(Platform, CircleIsClippedAtTheEdges) {
  platform::DrawCircle(5, 5, 29, 9);
  EXPECT_GT(Count(9), 0);
  EXPECT_EQ(GetPixel(34, 5), 9);
}

TEST_F(Platform, FloodFillMakesADiscAndRemovesIt) {
  platform::FillBox(0, 200, 300, 270, 1);
  platform::DrawCircle(100, 237, 29, 0);
  platform::FloodFill(100, 237, 0, 0);
  const int disc = Count(0) - (640 * 480 - 301 * 71);
  EXPECT_GT(disc, 2500);  // about pi * 29 * 29
  EXPECT_LT(disc, 2900);
  platform::FloodFill(100, 237, 1, 1);
  EXPECT_EQ(Count(1), 301 * 71);
}

TEST_F(Platform, FloodFillIsFourConnected) {
  // A diagonal wall of the border colour holds a 4-connected fill.
  for (int i = 0; i < 50; ++i) platform::PlotPixel(i, 49 - i, 5);
  platform::FloodFill(0, 0, 3, 5);
  EXPECT_EQ(GetPixel(0, 0), 3);
  EXPECT_EQ(GetPixel(48, 48), 0);
  EXPECT_EQ(GetPixel(10, 10), 3);
}

TEST_F(Platform, MendIterativeFloodFillOverTheWholeScreenEnds) {
  platform::FillBox(10, 10, 20, 20, 6);
  platform::FloodFill(15, 15, 2, 4);  // no border colour anywhere: whole screen
  EXPECT_EQ(Count(2), 640 * 480);
  platform::FloodFill(0, 0, 7, 2);  // starting on the border colour does nothing
  EXPECT_EQ(Count(2), 640 * 480);
}

// A plain breadth-first fill to hold the span fill against.
std::vector<std::uint8_t> ReferenceFill(std::vector<std::uint8_t> pixels, int x, int y, int fill,
                                        int border) {
  const int w = platform::kScreenWidth, h = platform::kScreenHeight;
  std::vector<std::uint8_t> seen(pixels.size(), 0);
  if (pixels[y * w + x] == border) return pixels;
  std::vector<int> queue = {y * w + x};
  seen[y * w + x] = 1;
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const int i = queue[q];
    pixels[i] = static_cast<std::uint8_t>(fill);
    const int px = i % w, py = i / w;
    const int next[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[0] >= w || n[1] < 0 || n[1] >= h) continue;
      const int j = n[1] * w + n[0];
      if (seen[j] || pixels[j] == border) continue;
      seen[j] = 1;
      queue.push_back(j);
    }
  }
  return pixels;
}

TEST_F(Platform, FloodFillMatchesAPlainFillOnMazes) {
  std::uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 12; ++round) {
    platform::OpenScreen();
    // Walls of colour 4 and scattered pixels of other colours.
    for (int i = 0; i < 400; ++i) {
      const int x = static_cast<int>(next() % 640), y = static_cast<int>(next() % 480);
      const int len = static_cast<int>(next() % 120);
      if (next() & 1)
        platform::FillBox(x, y, x + len, y, 4);
      else
        platform::FillBox(x, y, x, y + len, 4);
      platform::PlotPixel(static_cast<int>(next() % 640), static_cast<int>(next() % 480),
                          static_cast<int>(next() % 16));
    }
    const int fill = round % 2 ? 4 : 9;  // the border itself, or another colour
    const int sx = static_cast<int>(next() % 640), sy = static_cast<int>(next() % 480);
    const std::vector<std::uint8_t> before(platform::Pixels(), platform::Pixels() + 640 * 480);
    const auto expected = ReferenceFill(before, sx, sy, fill, 4);
    platform::FloodFill(sx, sy, fill, 4);
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), platform::Pixels())) << round;
  }
}

TEST_F(Platform, PutImageXorsAndRefusesWhatDoesNotFit) {
  // A 9 x 2 image: row 0 all colour 5 (planes 0 and 2), row 1 colour 8 on
  // its last pixel only.
  const std::uint8_t rows[2 * 4 * 2] = {
      0xFF, 0x80, 0x00, 0x00, 0xFF, 0x80, 0x00, 0x00,  // row 0: planes 0..3
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80,  // row 1
  };
  platform::PlotPixel(3, 10, 1);
  ASSERT_TRUE(platform::PutImage(0, 10, 9, 2, rows));
  EXPECT_EQ(GetPixel(0, 10), 5);
  EXPECT_EQ(GetPixel(3, 10), 4);  // 1 xor 5
  EXPECT_EQ(GetPixel(8, 10), 5);
  EXPECT_EQ(GetPixel(9, 10), 0);
  EXPECT_EQ(GetPixel(8, 11), 8);
  EXPECT_EQ(GetPixel(7, 11), 0);
  EXPECT_TRUE(platform::PutImage(631, 478, 9, 2, rows));
  EXPECT_FALSE(platform::PutImage(632, 478, 9, 2, rows));
  EXPECT_FALSE(platform::PutImage(0, 479, 9, 2, rows));
}

// PlotBits plots exactly the pixels PlotPixel would plot bit by bit, and
// marks the rectangle of those pixels alone: whole on the screen, over each
// edge, with the last byte's bits past the count set, and wider than a
// glyph's eight bytes.
TEST_F(Platform, PlotBitsPlotsWhatPlotPixelWouldBitByBit) {
  using platform::kScreenHeight;
  using platform::kScreenWidth;
  const struct {
    int x, y, count, rows;
  } cases[] = {
      {100, 100, 8, 12},  {100, 100, 13, 20}, {3, 5, 64, 3},      {630, 50, 16, 4},
      {-5, 50, 11, 4},    {200, -3, 9, 6},    {200, 476, 9, 6},   {-20, -20, 30, 30},
      {580, 460, 70, 30}, {0, 0, 1, 1},       {kScreenWidth - 8, kScreenHeight - 1, 8, 1},
      {kScreenWidth - 7, 10, 8, 2},
  };
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, static_cast<std::uint8_t>(seed >> 16); };
  for (const auto& c : cases) {
    const int pitch = (c.count + 7) / 8 + 1;  // a spare byte a row, never drawn
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(pitch * c.rows));
    for (auto& b : bits) b = next() & next();  // sparse, as a glyph's are
    bits[0] |= 0x80;                           // at least one pixel
    for (int r = 0; r < c.rows; ++r) bits[static_cast<std::size_t>(r * pitch + pitch - 1)] = 0xFF;
    if (c.count % 8 != 0) bits[static_cast<std::size_t>(pitch - 2)] |= 0xFF >> (c.count % 8);

    platform::FillBox(0, 0, kScreenWidth - 1, kScreenHeight - 1, 3);
    platform::core::ClearChanged();
    for (int r = 0; r < c.rows; ++r)
      for (int col = 0; col < c.count; ++col)
        if (bits[static_cast<std::size_t>(r * pitch + col / 8)] & (0x80 >> (col % 8)))
          platform::PlotPixel(c.x + col, c.y + r, 12);
    const std::vector<std::uint8_t> expected(platform::Pixels(),
                                             platform::Pixels() + kScreenWidth * kScreenHeight);
    const platform::Rect expectedChanged = platform::core::Changed();

    platform::FillBox(0, 0, kScreenWidth - 1, kScreenHeight - 1, 3);
    platform::core::ClearChanged();
    platform::PlotBits(c.x, c.y, bits.data(), c.count, c.rows, pitch, 12);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), platform::Pixels()))
        << c.x << "," << c.y << " " << c.count << "x" << c.rows;
    EXPECT_EQ(platform::core::Changed(), expectedChanged)
        << c.x << "," << c.y << " " << c.count << "x" << c.rows;
  }
}

TEST_F(Platform, CursorCounterNestsAndIgnoresSurplusShows) {
  using platform::headless::CursorLog;
  platform::ShowCursor();   // visible
  platform::ShowCursor();   // surplus
  platform::HideCursor();   // hidden
  platform::HideCursor();   // hidden twice
  platform::ShowCursor();   // still hidden
  platform::ShowCursor();   // visible
  const std::vector<bool> expected = {true, true, false, false, false, true};
  ASSERT_EQ(CursorLog().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(CursorLog()[i].visible, expected[i]);
}

TEST_F(Platform, NotesAndPausesAdvanceTheVirtualClock) {
  platform::headless::SetTime(100.0);
  platform::PlayNotes("aB");
  ASSERT_EQ(platform::headless::Notes().size(), 2u);
  EXPECT_EQ(platform::headless::Notes()[0].frequency, 1760);
  EXPECT_EQ(platform::headless::Notes()[1].frequency, 1976);
  EXPECT_DOUBLE_EQ(platform::headless::Notes()[1].start, 100.5);
  platform::Pause(1);
  EXPECT_NEAR(platform::headless::Now(), 101.0 + 18.0 / 18.2, 1e-9);
}

TEST_F(Platform, PauseEndsAtAKeyAndLeavesItInTheBuffer) {
  platform::headless::SetTime(10.0);
  platform::headless::ScriptKey('x', 10.25);
  platform::Pause(1);
  EXPECT_DOUBLE_EQ(platform::headless::Now(), 10.25);
  platform::Pause(1);  // the key is still there: no wait
  EXPECT_DOUBLE_EQ(platform::headless::Now(), 10.25);
  EXPECT_EQ(platform::ReadKey(), 'x');
  EXPECT_EQ(platform::ReadKey(), platform::kNoKey);
}

// A page its browser hides settles the action in progress at once: no
// wait of it waits and no note sounds, but nothing is typed and the game
// goes on; from its next idle read every wait waits again.
TEST_F(Platform, MendWebKeepsThePlayInHandByRushingTheActionToItsEnd) {
  platform::headless::SetTime(10.0);
  platform::core::Rush();
  platform::ShowFrame();
  platform::PlayNotes("abc");
  platform::Pause(1);
  EXPECT_DOUBLE_EQ(platform::headless::Now(), 10.0);
  EXPECT_EQ(platform::headless::NoteLetters(), "");
  EXPECT_FALSE(platform::core::Closing());
  EXPECT_EQ(platform::ReadKey(), platform::kNoKey);
  platform::headless::ScriptPress(100, 100, 10.5);
  int x = 0, y = 0;
  platform::ReadMouse(x, y);  // the action is over: the idle read waits for the press
  EXPECT_DOUBLE_EQ(platform::headless::Now(), 10.5);
  platform::PlayNotes("a");
  EXPECT_DOUBLE_EQ(platform::headless::Now(), 11.0);
  EXPECT_EQ(platform::headless::NoteLetters(), "a");
}

// The frames of an animation keep a beat of 60 a second on the clock: the
// drawing between two frames does not lengthen them, so N frames take N/60 s.
// A frame that comes more than a frame late (the machine was busy) or before
// its beat by more than a frame (the clock was set back) starts the beat
// again from itself, whichever frame of the animation it is: no burst of
// frames that catch up, no long wait.
TEST_F(Platform, FramesKeepTheirBeatAndALateFrameStartsItAgain) {
  using platform::headless::Now;
  using platform::headless::SetTime;
  constexpr double kFrame = 1.0 / 60.0;
  SetTime(100.0);
  for (int i = 0; i < 120; ++i) {
    platform::ShowFrame();
    SetTime(Now() + 0.004);  // the drawing of the next frame
  }
  EXPECT_NEAR(Now(), 100.0 + 120 * kFrame + 0.004, 1e-9);

  // Far late, far back, and just over a frame late or back: each starts
  // the beat again at once.
  for (const double jump : {0.25, -10.0, 2.5 * kFrame, -2.5 * kFrame}) {
    for (int late = 1; late <= 8; ++late) {
      SCOPED_TRACE("the clock moved by " + std::to_string(jump) + " s before frame " +
                   std::to_string(late));
      platform::headless::Reset(0.0);
      platform::OpenScreen();
      SetTime(100.0);
      platform::ShowFrame();
      for (int i = 1; i <= 12; ++i) {
        if (i == late) SetTime(Now() + jump);
        const double start = Now();
        platform::ShowFrame();
        EXPECT_NEAR(Now() - start, kFrame, 1e-9) << "frame " << i;
      }
    }
  }
}

TEST_F(Platform, MendEscapeInFullBufferTakesThePlaceOfTheOldestOtherKey) {
  constexpr int kEsc = platform::kEscape;
  // Keys 100, 101, ... typed in order, with Escape where a case puts it.
  auto run = [](int first, int count) {
    std::vector<int> keys;
    for (int i = 0; i < count; ++i) keys.push_back(first + i);
    return keys;
  };
  auto join = [](std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const struct {
    const char* name;
    std::vector<int> typed, read;
  } cases[] = {
      {"forty keys, then Escape", join({run(100, 40), {kEsc}}), join({run(101, 31), {kEsc}})},
      {"a full buffer loses other keys", join({run(100, 32), {'z'}}), run(100, 32)},
      {"Escape at the front stays", join({{kEsc}, run(100, 40), {kEsc}}),
       join({{kEsc}, run(101, 30), {kEsc}})},
      {"a buffer of Escapes stays as it is", std::vector<int>(33, kEsc), std::vector<int>(32, kEsc)},
      {"room left: nothing is lost", join({run(100, 5), {kEsc}}), join({run(100, 5), {kEsc}})},
  };
  for (const auto& c : cases) {
    platform::headless::Reset(10.0);
    for (int key : c.typed) platform::headless::ScriptKey(key, 10.0);
    int x = 0, y = 0;
    platform::ReadMouse(x, y);  // takes the typed keys in
    std::vector<int> read;
    for (int key = platform::ReadKey(); key != platform::kNoKey; key = platform::ReadKey())
      read.push_back(key);
    EXPECT_EQ(read, c.read) << c.name;
  }
}

TEST_F(Platform, PressesBetweenPollsCountTogetherAtTheLatestPosition) {
  platform::headless::ScriptPress(10, 20, 1.0);
  platform::headless::ScriptPress(30, 40, 1.1, platform::headless::Button::kRight);
  platform::headless::ScriptPress(50, 60, 1.2);
  platform::headless::SetTime(2.0);
  int x = 0, y = 0;
  platform::ReadMouse(x, y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  EXPECT_EQ(platform::TakeLeftPresses(), 2);
  EXPECT_EQ(platform::TakeLeftPresses(), 0);
}

TEST_F(Platform, TimeOfDayIsInHundredths) {
  platform::headless::SetTime(86400.0 + 12.3456);
  EXPECT_DOUBLE_EQ(platform::TimeOfDay(), 12.34);
}

TEST_F(Platform, PngRoundTripKeepsColourNumbers) {
  for (int c = 0; c < 16; ++c) platform::FillBox(c * 40, 0, c * 40 + 39, 479, c);
  const quorva_test::TempFolder folder;
  const std::string path = (folder.path() / "roundtrip.png").string();
  ASSERT_TRUE(present::png::WriteScreen(path));
  std::vector<std::uint8_t> colours;
  ASSERT_TRUE(present::png::ReadFile(path, colours));
  EXPECT_TRUE(std::equal(colours.begin(), colours.end(), platform::Pixels()));
}

TEST_F(Platform, ScreenshotsTakeTheNextFreeNumberAndOverwriteNothing) {
  quorva_test::TempFolder folder;
  present::png::ResetScreenshots();
  quorva_test::WriteBytes("quorva-0001.png", {'o', 'l', 'd'});
  quorva_test::WriteBytes("quorva-0003.png", {'o', 'l', 'd'});
  platform::FillBox(10, 10, 20, 20, 14);
  EXPECT_EQ(present::png::SaveScreenshot(platform::Pixels()), "quorva-0002.png");
  EXPECT_EQ(present::png::SaveScreenshot(platform::Pixels()), "quorva-0004.png");
  for (const char* old : {"quorva-0001.png", "quorva-0003.png"})
    EXPECT_EQ(quorva_test::ReadBytes(old), (std::vector<std::uint8_t>{'o', 'l', 'd'})) << old;
  std::vector<std::uint8_t> colours;
  ASSERT_TRUE(present::png::ReadFile("quorva-0004.png", colours));
  EXPECT_TRUE(std::equal(colours.begin(), colours.end(), platform::Pixels()));
  // The count goes on from the last one saved, even past a removed file.
  std::filesystem::remove("quorva-0002.png");
  EXPECT_EQ(present::png::SaveScreenshot(platform::Pixels()), "quorva-0005.png");
  present::png::ResetScreenshots();
}

}  // namespace

namespace {

// The headless backend with its presents and its files' flushes recorded.
struct Recorder {
  static inline std::vector<platform::Rect> presented;
  static inline std::vector<std::string> flushed;
  static inline std::map<std::intptr_t, std::string> paths;  // of the open files
  static const platform::Backend& Backend() {
    static platform::Files files = [] {
      platform::Files f = *platform::headless::TheBackend().files;
      f.open = [](platform::Folder folder, const char* path, platform::FileAccess access,
                  platform::File& file) {
        const auto error = platform::headless::TheBackend().files->open(folder, path, access, file);
        if (error == platform::FileError::kNone) paths[file.handle] = path;
        return error;
      };
      f.flush = [](platform::File file) {
        flushed.push_back(paths[file.handle]);
        return platform::headless::TheBackend().files->flush(file);
      };
      return f;
    }();
    static platform::Backend backend = [] {
      platform::Backend b = platform::headless::TheBackend();
      b.present = [](platform::Rect r) { presented.push_back(r); };
      b.files = &files;
      return b;
    }();
    return backend;
  }
  static void Use() {
    platform::headless::Reset(36000.0);
    presented.clear();
    flushed.clear();
    platform::UseBackend(Backend());
  }
};

constexpr std::uint8_t kOnePixel[4] = {0x80, 0, 0, 0};  // a 1 x 1 image of colour 1

TEST(Seam, EachFrameShowsTheRectangleChangedSinceTheLastOne) {
  const struct {
    const char* name;
    void (*draw)();
    std::vector<platform::Rect> presented;
  } cases[] = {
      {"nothing drawn", [] {}, {}},
      {"a box, corners given backwards", [] { platform::FillBox(30, 40, 10, 20, 4); },
       {{10, 20, 21, 21}}},
      {"a box clipped at the edge", [] { platform::FillBox(630, 470, 700, 900, 2); },
       {{630, 470, 10, 10}}},
      {"two pixels far apart", [] { platform::PlotPixel(5, 6, 1); platform::PlotPixel(600, 400, 1); },
       {{5, 6, 596, 395}}},
      {"an image", [] { platform::PutImage(100, 200, 1, 1, kOnePixel); }, {{100, 200, 1, 1}}},
      {"an image that does not fit", [] { platform::PutImage(640, 200, 1, 1, kOnePixel); }, {}},
      {"a ball filled in the band",
       [] {
         platform::FillBox(1, 208, 490, 266, 1);
         platform::headless::SetTime(36000.0);  // no wait between the two
         platform::ShowFrame();
         platform::DrawCircle(200, 237, 29, 0);
         platform::FloodFill(200, 237, 0, 0);
       },
       {{1, 208, 490, 59}, {171, 208, 59, 59}}},
      {"the whole screen", [] { platform::OpenScreen(); }, {{0, 0, 640, 480}}},
  };
  for (const auto& c : cases) {
    Recorder::Use();
    platform::OpenScreen();
    platform::ShowFrame();  // shows the opened screen
    Recorder::presented.clear();
    c.draw();
    platform::ShowFrame();
    platform::ShowFrame();  // nothing new: nothing shown
    EXPECT_EQ(Recorder::presented, c.presented) << c.name;
  }
}

TEST(Window, ThePictureTakesTheLargestWholeScaleThatFitsCentred) {
  using platform::core::Fit;
  const struct {
    int w, h;
    Fit fit;
  } cases[] = {
      {640, 480, {1, 0, 0}},     {800, 600, {1, 80, 60}},   {1279, 959, {1, 319, 239}},
      {1280, 1024, {2, 0, 32}},  {2000, 1000, {2, 360, 20}}, {3840, 2160, {4, 640, 120}},
      {641, 2000, {1, 0, 760}},  {600, 400, {1, 0, 0}},     // smaller than the picture: clipped
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::core::FitWindow(c.w, c.h), c.fit) << c.w << " x " << c.h;
}

TEST(Window, MendWindowFitsTheScreenStartsAtTheLargestScaleWhoseFrameFits) {
  const struct {
    int usableW, usableH, frameW, frameH, scale;
  } cases[] = {
      {1280, 1024, 0, 0, 2},      // exactly the picture at 2, no frame
      {1280, 1024, 2, 24, 1},     // a frame's two pixels of width too many for 2
      {1280, 994, 0, 36, 1},  // the title bar does not fit under 960 rows
      {1920, 1080, 16, 39, 2},    {1920, 1040, 16, 81, 1},  {3840, 2160, 16, 39, 4},
      {800, 600, 16, 39, 1},      {600, 400, 16, 39, 1},    // smaller than scale 1: still 1
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::core::StartScale(c.usableW, c.usableH, c.frameW, c.frameH), c.scale)
        << c.usableW << " x " << c.usableH << " less " << c.frameW << " x " << c.frameH;
}

TEST(Window, AWindowPixelMovesTheMouseToTheGamePixelUnderIt) {
  platform::headless::Reset(0.0);
  const platform::core::Fit fit{3, 40, 10};  // a picture of 1920 x 1440 at (40, 10)
  const struct {
    int x, y, gameX, gameY;
  } cases[] = {
      {40, 10, 0, 0},    {42, 12, 0, 0},      {43, 13, 1, 1},          // a game pixel is 3 x 3
      {39, 9, 0, 0},     {0, 0, 0, 0},        {-5, 500, 0, 163},       // left and above: the edge
      {1959, 1449, 639, 479}, {1960, 1450, 639, 479}, {5000, 5000, 639, 479},
  };
  for (const auto& c : cases) {
    platform::core::MoveMouseInWindow(fit, c.x, c.y);
    int x = -1, y = -1;
    platform::ReadMouse(x, y);
    EXPECT_EQ(x, c.gameX) << c.x << "," << c.y;
    EXPECT_EQ(y, c.gameY) << c.x << "," << c.y;
  }
}

TEST(Window, PaintingScalesTheChangedRectangleAloneIntoTheWindow) {
  platform::headless::Reset(0.0);
  platform::OpenScreen();
  platform::PlotPixel(10, 20, 4);
  platform::PlotPixel(11, 20, 14);
  platform::PlotPixel(639, 479, 15);
  std::uint32_t colours[16];
  for (int c = 0; c < 16; ++c) colours[c] = 0xFF000000u | platform::kPalette[c];
  const int w = 1290, h = 970;  // scale 2, the picture at (5, 5)
  const auto fit = platform::core::FitWindow(w, h);
  ASSERT_EQ(fit, (platform::core::Fit{2, 5, 5}));
  constexpr std::uint32_t kUntouched = 0x12345678;
  std::vector<std::uint32_t> window(static_cast<std::size_t>(w) * h, kUntouched);
  auto at = [&](int x, int y) { return window[static_cast<std::size_t>(y) * w + x]; };
  const int pitch = w * 4;

  auto out = platform::core::PaintScaled({10, 20, 2, 1}, fit, window.data(), pitch, w, h, colours);
  EXPECT_EQ(out, (platform::Rect{25, 45, 4, 2}));
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      EXPECT_EQ(at(25 + dx, 45 + dy), colours[4]);
      EXPECT_EQ(at(27 + dx, 45 + dy), colours[14]);
    }
  // Nothing outside the rectangle is touched.
  int touched = 0;
  for (std::uint32_t p : window) touched += p != kUntouched;
  EXPECT_EQ(touched, 8);

  // The corner pixel, in a window one pixel too narrow for it: clipped.
  out = platform::core::PaintScaled({639, 479, 1, 1}, fit, window.data(), pitch, w - 5, h, colours);
  EXPECT_EQ(out, (platform::Rect{1283, 963, 2, 2}));
  EXPECT_EQ(at(1284, 964), colours[15]);
  EXPECT_EQ(at(1285, 964), kUntouched);
  // Wholly outside the window: nothing.
  EXPECT_TRUE(platform::core::PaintScaled({639, 479, 1, 1}, fit, window.data(), pitch, 1000, 900,
                                          colours).Empty());
}

// Every window pixel of the painted rectangle takes the colour of the game
// pixel under it, also where the window's right or bottom edge cuts through
// a scaled pixel; nothing beyond is written.
TEST(Window, PaintingAtEveryScaleMatchesTheGamePixelUnderEachWindowPixel) {
  platform::headless::Reset(0.0);
  platform::OpenScreen();
  for (int y = 0; y < platform::kScreenHeight; ++y)
    for (int x = 0; x < platform::kScreenWidth; ++x) platform::PlotPixel(x, y, (x * 7 + y * 3) % 16);
  std::uint32_t colours[16];
  for (int c = 0; c < 16; ++c) colours[c] = 0xFF000000u | platform::kPalette[c];
  constexpr std::uint32_t kUntouched = 0x12345678;
  const struct {
    int scale, cutX, cutY;  // window pixels short of the whole picture
    platform::Rect r;
  } cases[] = {
      {1, 0, 0, {0, 0, 640, 480}},   {2, 0, 0, {3, 5, 17, 9}},     {3, 1, 2, {600, 470, 40, 10}},
      {4, 3, 1, {630, 475, 10, 5}},  {4, 5, 0, {628, 0, 12, 3}},   {2, 1, 1, {0, 0, 640, 480}},
  };
  for (const auto& c : cases) {
    const int w = platform::kScreenWidth * c.scale - c.cutX;
    const int h = platform::kScreenHeight * c.scale - c.cutY;
    const platform::core::Fit fit{c.scale, 0, 0};
    std::vector<std::uint32_t> window(static_cast<std::size_t>(w) * h, kUntouched);
    const auto out = platform::core::PaintScaled(c.r, fit, window.data(), w * 4, w, h, colours);
    const platform::Rect expected{c.r.x * c.scale, c.r.y * c.scale,
                                  std::min(c.r.w * c.scale, w - c.r.x * c.scale),
                                  std::min(c.r.h * c.scale, h - c.r.y * c.scale)};
    EXPECT_EQ(out, expected) << "scale " << c.scale;
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool inside = x >= out.x && x < out.x + out.w && y >= out.y && y < out.y + out.h;
        const std::uint32_t want =
            inside ? colours[platform::GetPixel(x / c.scale, y / c.scale)] : kUntouched;
        wrong += window[static_cast<std::size_t>(y) * w + x] != want;
      }
    EXPECT_EQ(wrong, 0) << "scale " << c.scale << ", rectangle at " << c.r.x << "," << c.r.y;
  }
}

TEST(Window, NotesAreSquareWavesThatSoundForSevenEighths) {
  const platform::Note notes[] = {{'c', 1047}, {'b', 1976}};
  const int rate = 48000;
  const auto samples = platform::core::NoteSamples(notes, rate);
  ASSERT_EQ(samples.size(), 2u * 24000u);
  for (std::size_t n = 0; n < 2; ++n) {
    const std::int16_t* note = samples.data() + n * 24000;
    int changes = 0, peak = 0;
    std::size_t sounding = 0;
    for (std::size_t i = 0; i < 24000; ++i) {
      if (note[i] != 0) sounding = i + 1;
      peak = std::max(peak, std::abs(static_cast<int>(note[i])));
      if (i > 0 && note[i] != 0 && note[i - 1] != 0 && (note[i] < 0) != (note[i - 1] < 0)) ++changes;
    }
    EXPECT_EQ(sounding, 21000u) << n;  // 7/8 of 0.5 s
    EXPECT_EQ(peak, 2600) << n;
    // Two sign changes a cycle over 0.4375 s.
    const double pitch = changes / 2.0 / 0.4375;
    EXPECT_NEAR(pitch, notes[n].frequency, 3) << n;
    EXPECT_GT(note[0], 0) << "each note starts high";
  }
}

TEST(Seam, AClosingAskedFromAnotherThreadEndsTheNextWait) {
  static std::atomic<int> wakes{0};
  static platform::Backend backend = [] {
    platform::Backend b = platform::headless::TheBackend();
    b.wake = [] { ++wakes; };
    return b;
  }();
  platform::headless::Reset(100.0);
  platform::UseBackend(backend);
  wakes = 0;
  std::thread([] { platform::core::RequestClose(); }).join();
  EXPECT_EQ(wakes, 1) << "the backend is woken";
  platform::Pause(1);  // cut short: Escape is in the buffer, the clock stands
  EXPECT_DOUBLE_EQ(platform::headless::Now(), 100.0);
  platform::PlayNotes("abc");
  EXPECT_DOUBLE_EQ(platform::headless::Now(), 100.0);
  EXPECT_EQ(platform::headless::NoteLetters(), "") << "no notes once closing";
  EXPECT_EQ(platform::ReadKey(), platform::kEscape);
  EXPECT_EQ(platform::ReadKey(), platform::kNoKey);
}

TEST(Seam, TheJackpotFileIsFlushedByEverySaveThatWritesIt) {
  quorva_test::TempFolder folder;
  Recorder::Use();
  quorva::jackpot = quorva::Money::Cents(100001);
  quorva::SaveJackpot(quorva::jackpot);
  EXPECT_EQ(Recorder::flushed, std::vector<std::string>{"jackpot.odf"});
  // A save that cannot open the file flushes nothing.
  Recorder::Use();
  ASSERT_EQ(::unlink("jackpot.odf"), 0);
  ASSERT_EQ(::mkdir("jackpot.odf", 0700), 0);
  ::testing::internal::CaptureStderr();
  const auto ended = quorva_test::EndOf([] { quorva::SaveJackpot(quorva::jackpot); });
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(Recorder::flushed, std::vector<std::string>{});
}

struct HookLog {
  static inline std::vector<std::string> modules;
  static inline int pixelAtHook = -1;
  static inline bool failInside = false;
};

TEST(Report, TheHookRunsOnceBeforeTheReportWithItsModule) {
  for (const bool failInside : {false, true}) {
    platform::headless::Reset(0.0);
    platform::OpenScreen();
    platform::FillBox(0, 0, 639, 479, 4);
    HookLog::modules.clear();
    HookLog::failInside = failInside;
    platform::SetReportHook([](std::string_view module) {
      HookLog::modules.emplace_back(module);
      HookLog::pixelAtHook = platform::GetPixel(320, 240);
      if (HookLog::failInside) platform::Fatal("Disk full", "jackpot");
    });
    ::testing::internal::CaptureStderr();
    const auto ended = quorva_test::EndOf([] { platform::Fatal("Illegal function call", "pfnts"); });
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(HookLog::modules, std::vector<std::string>{"pfnts"}) << failInside;
    EXPECT_EQ(HookLog::pixelAtHook, 4) << "the report was already on the screen";
    EXPECT_EQ(ended.status, 1);
    // A failure inside the hook is reported in its place.
    EXPECT_EQ(ended.module, failInside ? "jackpot" : "pfnts");
    EXPECT_EQ(printed.find("Illegal function call") == std::string::npos, failInside) << printed;
  }
  // Reset forgets the hook.
  platform::headless::Reset(0.0);
  HookLog::modules.clear();
  ::testing::internal::CaptureStderr();
  quorva_test::EndOf([] { platform::Fatal("Overflow", "quorva"); });
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(HookLog::modules.empty());
}

TEST(Report, FatalShowsTheErrorWithItsModuleAndEndsWithStatusOne) {
  platform::headless::Reset(0.0);
  platform::headless::ScriptKey('x', 5.0);
  ::testing::internal::CaptureStderr();
  int status = 0;
  std::string error, module;
  try {
    platform::Fatal("File not found", "ternscrn");
  } catch (const platform::headless::Ended& ended) {
    status = ended.status;
    error = ended.error;
    module = ended.module;
  }
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(error, "File not found");
  EXPECT_EQ(module, "ternscrn");
  EXPECT_EQ(printed, "File not found in module ternscrn\nHit any key to return to system\n");
  // Readable without any data file: the built-in face draws both lines.
  int lit = 0, litLow = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 640; ++x) {
      lit += platform::GetPixel(x, y) != 0;
      litLow += y >= 30 && platform::GetPixel(x, y) != 0;
    }
  EXPECT_GT(lit, 300);
  EXPECT_GT(litLow, 100);
  EXPECT_DOUBLE_EQ(platform::headless::Now(), 5.0);  // it waited for the key
}

// Keys typed before the report is up (in the buffer, or waiting in the
// machine's queue for the report's first look) never answer it: it stays
// until the key pressed after it, at 5 s.
TEST(Report, MendReportWaitsForANewKeyTheKeysTypedBeforeAreDropped) {
  const struct {
    const char* what;
    void (*before)();
  } cases[] = {
      {"keys in the buffer", [] {
         for (const int key : {'x', ' ', 'q'}) platform::core::KeyDown(key);
       }},
      {"a key in the machine's queue", [] { platform::headless::ScriptKey('x', 0.0); }},
  };
  for (const auto& c : cases) {
    platform::headless::Reset(0.0);
    c.before();
    platform::headless::ScriptKey('y', 5.0);
    ::testing::internal::CaptureStderr();
    const auto ended = quorva_test::EndOf([] { platform::Fatal("Disk full", "jackpot"); });
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ended.status, 1) << c.what;
    EXPECT_DOUBLE_EQ(platform::headless::Now(), 5.0) << c.what;
  }
}

TEST(Report, MendAdviceOnTheReportScreenWhenAskedElseOnStandardErrorOnly) {
  const std::string report = "Illegal function call in module pfnts\nHit any key to return to system\n";
  const std::string advice(100, 'x');  // longer than a line of the screen
  const struct {
    bool set, onScreen;
    const char* module;
    std::string printed;
    int adviceLines;  // shown between the report and its prompt
  } cases[] = {
      {true, false, "pfnts", report + advice + "\n", 0},
      {true, true, "pfnts", report + advice + "\n", 2},
      {true, true, "jackpot", "Illegal function call in module jackpot\nHit any key to return to system\n", 0},
      {false, false, "pfnts", report, 0},  // Reset forgets it
  };
  for (const auto& c : cases) {
    platform::headless::Reset(0.0);
    if (c.set)
      platform::SetReportAdvice(
          [](std::string_view, std::string_view module) {
            return std::string(module == "pfnts" ? std::string(100, 'x') : "");
          },
          c.onScreen);
    ::testing::internal::CaptureStderr();
    quorva_test::EndOf([&] { platform::Fatal("Illegal function call", c.module); });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed) << c.module;
    // Rows of 16 pixels from y = 8: the report, a blank row, the advice's
    // lines and a blank row after them when there are any, the prompt.
    const auto litRows = [](int row) {
      int lit = 0;
      for (int y = 8 + 16 * row; y < 8 + 16 * (row + 1); ++y)
        for (int x = 0; x < 640; ++x) lit += platform::GetPixel(x, y) != 0;
      return lit;
    };
    const int promptRow = c.adviceLines ? 3 + c.adviceLines : 2;
    EXPECT_GT(litRows(0), 0) << c.module;
    for (int row = 1; row < 29; ++row)
      EXPECT_EQ(litRows(row) > 0, (row >= 2 && row < 2 + c.adviceLines) || row == promptRow)
          << c.module << " row " << row;
  }
}

// The largest single allocation of the program since it was last cleared,
// for a test that asks how much room a read takes at once.
std::atomic<std::size_t> largestAllocation{0};

}  // namespace

void* operator new(std::size_t size) {
  std::size_t largest = largestAllocation.load();
  while (size > largest && !largestAllocation.compare_exchange_weak(largest, size)) {
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The pair of the operator new above: what it takes from malloc goes back
// to free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

// MendLowMemoryIsOutOfMemory: a whole file is read into room for its own
// bytes and one more, never into room for twice as many (asking for as many
// again only to see its end made the font file's read the largest demand of
// the start-up, and a game short of memory fail there).
TEST_F(Platform, MendLowMemoryIsOutOfMemoryAWholeFileIsReadIntoItsOwnSizeOnce) {
  quorva_test::TempFolder folder;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{84272}}) {
    std::vector<std::uint8_t> written(size);
    for (std::size_t i = 0; i < size; ++i) written[i] = static_cast<std::uint8_t>(i * 7 + 3);
    quorva_test::WriteBytes("whole.bin", written);
    std::vector<std::uint8_t> read;
    largestAllocation = 0;
    ASSERT_EQ(platform::ReadWholeFile(platform::Folder::kData, "whole.bin", read), platform::FileError::kNone) << size;
    EXPECT_LE(largestAllocation.load(), size + 1024) << size;
    EXPECT_EQ(read, written) << size;
  }
}

}  // namespace
