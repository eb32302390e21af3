// A fresh folder with the game's data files, a fresh headless machine and a
// fresh game state for every test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/layout.h"
#include "game/quorva.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "present/file_names.h"
#include "present/pfnts.h"
#include "present/png.h"
#include "tests/press_points.h"
#include "tests/temp_folder.h"

namespace quorva_test {

namespace fs = std::filesystem;

// The game's data files, from data/ of the sources or, to try other
// pictures or fonts, from the folder named by QUORVA_DATA_DIR.
inline void CopyDataFiles(const fs::path& to) {
  const char* other = std::getenv("QUORVA_DATA_DIR");
  const fs::path from = other ? fs::path(other) : fs::path(QUORVA_SOURCE_DIR) / "data";
  for (const char* name : quorva::kDataFiles)
    fs::copy_file(from / name, to / name, fs::copy_options::overwrite_existing);
}

inline void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A left press at a press point of tests/press_points.csv, scripted for that time.
inline void ScriptPressAt(std::string_view point, double time) {
  const PressPoint p = At(point);
  platform::headless::ScriptPress(p.x, p.y, time);
}

// Runs f, which must end the program, and returns how it ended.
template <typename F>
platform::headless::Ended EndOf(F&& f) {
  try {
    f();
  } catch (const platform::headless::Ended& ended) {
    return ended;
  }
  ADD_FAILURE() << "the program did not end";
  return {-1, {}, {}};
}

// The game in a folder holding its data files, at a fixed virtual time.
class GameTest : public ::testing::Test {
 protected:
  static constexpr double kStartTime = 36000.0;  // 10:00:00

  void SetUp() override {
    CopyDataFiles(folder_.path());
    platform::headless::Reset(kStartTime);
    quorva::ClearGameState();
  }

  // Start-up, with the logs cleared afterwards.
  void Start() {
    quorva::StartGame();
    platform::headless::ClearNotes();
    platform::headless::ClearCursorLog();
  }

  // A left press at (x, y) now, handled by one turn of the main loop.
  bool Press(int x, int y) {
    platform::headless::ScriptPress(x, y, platform::headless::Now());
    return quorva::MainLoopTurn();
  }
  // A left press at a press point of tests/press_points.csv.
  bool Press(std::string_view point) {
    const PressPoint p = At(point);
    return Press(p.x, p.y);
  }

  // Presses the middle of a spot's painted square.
  bool PressSpot(int card, int number) {
    namespace layout = quorva::layout;
    const int column = (number - 1) % 5, row = (number - 1) / 5;
    const int left = layout::cardLeft[card] + layout::spotPitchX * column;
    const int top = layout::cardTop[card] + layout::spotPitchY * row;
    return Press(left + 19, top + 16);
  }

  static int Pixel(int x, int y) { return platform::GetPixel(x, y); }

  using Picture = std::vector<std::uint8_t>;
  static Picture Screen() {
    return Picture(platform::Pixels(),
                   platform::Pixels() + platform::kScreenWidth * platform::kScreenHeight);
  }
  static void Restore(const Picture& picture) {
    for (int y = 0; y < platform::kScreenHeight; ++y)
      for (int x = 0; x < platform::kScreenWidth; ++x)
        platform::PlotPixel(x, y, picture[y * platform::kScreenWidth + x]);
  }
  // How many pixels of a box differ between two pictures.
  static int Differences(const Picture& a, const Picture& b, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        n += a[y * platform::kScreenWidth + x] != b[y * platform::kScreenWidth + x];
    return n;
  }
  // The screen as it would be if `draw` ran on it now; the screen itself is
  // left as it was.
  template <typename F>
  static Picture WhatIf(F&& draw) {
    const Picture before = Screen();
    draw();
    Picture after = Screen();
    Restore(before);
    return after;
  }

  static int Differences(const Picture& a, const Picture& b, const quorva::layout::Box& box) {
    return Differences(a, b, box.x1, box.y1, box.x2, box.y2);
  }

  // How many pixels of a colour lie in a box (corners included).
  static int CountIn(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += platform::GetPixel(x, y) == colour;
    return n;
  }
  static int CountIn(const quorva::layout::Box& box, int colour) {
    return CountIn(box.x1, box.y1, box.x2, box.y2, colour);
  }
  // Writes a text at a point of the layout, as the game does.
  static void Write(quorva::layout::Point at, int font, int colour, std::string_view text) {
    present::DrawFontText(at.x, at.y, font, colour, text);
  }

  // The screen must be the golden picture tests/golden/<name>.png; with
  // QUORVA_UPDATE_GOLDEN set the picture is written instead (look at it).
  static void ExpectGolden(const std::string& name) {
    const std::string golden = std::string(QUORVA_SOURCE_DIR) + "/tests/golden/" + name + ".png";
    if (std::getenv("QUORVA_UPDATE_GOLDEN")) {
      ASSERT_TRUE(present::png::WriteScreen(golden));
    }
    std::vector<std::uint8_t> expected;
    ASSERT_TRUE(present::png::ReadFile(golden, expected)) << golden;
    EXPECT_EQ(Differences(expected, Screen(), 0, 0, 639, 479), 0)
        << "rerun with QUORVA_UPDATE_GOLDEN=1 after a deliberate change, and look at the picture";
  }

  TempFolder folder_;
};

}  // namespace quorva_test
