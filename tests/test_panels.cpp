// LoadPanels on small panel files written into a fresh folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "present/ternscrn.h"
#include "present/ternscrn_format.h"
#include "tests/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const char* const kFiles[3] = {"tern.scr", "ternone.scr", "terntwo.scr"};

int Pixel(int x, int y) { return platform::GetPixel(x, y); }

// A panel file of w x hgt pixels in the colours pixel(x, y) gives.
Bytes Panel(int w, int hgt, const std::function<int(int, int)>& pixel) {
  return present::panel::Encode(w, hgt, pixel);
}
Bytes Solid(int w, int hgt, int colour) {
  return Panel(w, hgt, [colour](int, int) { return colour; });
}
Bytes Empty() { return Solid(0, 0, 0); }

void SetLength(Bytes& file, unsigned length) {
  file[5] = static_cast<std::uint8_t>(length & 0xFF);
  file[6] = static_cast<std::uint8_t>(length >> 8);
}

bool WriteBytes(const char* name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

class Panels : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::Reset();
    platform::OpenScreen();
  }

  static void Write(const char* name, const Bytes& bytes) { ASSERT_TRUE(WriteBytes(name, bytes)) << name; }
  static void WriteAll(const Bytes& p1, const Bytes& p2, const Bytes& p3) {
    Write(kFiles[0], p1);
    Write(kFiles[1], p2);
    Write(kFiles[2], p3);
  }

  // The error LoadPanels stops with, or nothing when it returns.
  static std::optional<platform::headless::Ended> Load() {
    try {
      present::LoadPanels();
    } catch (const platform::headless::Ended& e) {
      return e;
    }
    return std::nullopt;
  }

  static std::vector<std::uint8_t> Screen() {
    const std::uint8_t* p = platform::Pixels();
    return {p, p + platform::kScreenWidth * platform::kScreenHeight};
  }

  quorva_test::TempFolder folder_;
};

// Written by hand: nine pixels across a byte boundary, so the plane order,
// the bit order and the ignored low bits of a row's last byte all show.
TEST_F(Panels, DecodesPlanesBitsAndRows) {
  const Bytes image = {
      9,    0,    2,    0,                                        // w 9, hgt 2
      0x8A, 0x7F, 0x49, 0x01, 0x29, 0x80, 0x1A, 0xC0,  // row 0, unused bits set
      0xFF, 0x80, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00,  // row 1, all colour 3
  };
  Bytes file = {0xFD, 0, 0, 0, 0, 0, 0};
  SetLength(file, static_cast<unsigned>(image.size()));
  file.insert(file.end(), image.begin(), image.end());
  WriteAll(file, Empty(), Empty());

  ASSERT_FALSE(Load());
  const int row0[9] = {1, 2, 4, 8, 15, 0, 9, 6, 12};
  for (int x = 0; x < 9; ++x) {
    EXPECT_EQ(Pixel(1 + x, 1), row0[x]) << "x " << x;
    EXPECT_EQ(Pixel(1 + x, 2), 3) << "x " << x;
  }
  EXPECT_EQ(Pixel(10, 1), 0);  // the unused bits draw nothing
  EXPECT_EQ(Pixel(10, 2), 0);
  EXPECT_EQ(Pixel(1, 3), 0);
  EXPECT_EQ(Pixel(0, 1), 0);
  EXPECT_EQ(Pixel(1, 0), 0);
}

TEST_F(Panels, XorsOntoTheScreenAndOntoEarlierPanels) {
  // What is on the screen before: colour 6 under part of panel 1.
  platform::FillBox(1, 1, 4, 1, 6);
  // Panel 1 reaches two columns into panel 2, panel 2 one column into panel 3.
  const Bytes p1 = Panel(250, 2, [](int x, int) { return x < 2 ? 3 : (x >= 248 ? 5 : 0); });
  const Bytes p2 = Panel(246, 2, [](int x, int) { return x == 0 ? 5 : (x == 1 ? 3 : (x == 245 ? 9 : 0)); });
  const Bytes p3 = Solid(1, 2, 9);
  WriteAll(p1, p2, p3);

  ASSERT_FALSE(Load());
  EXPECT_EQ(Pixel(1, 1), 3 ^ 6);
  EXPECT_EQ(Pixel(2, 1), 3 ^ 6);
  EXPECT_EQ(Pixel(3, 1), 6);  // colour 0 in the image leaves the screen alone
  EXPECT_EQ(Pixel(1, 2), 3);
  EXPECT_EQ(Pixel(249, 1), 0);      // 5 over 5
  EXPECT_EQ(Pixel(250, 1), 5 ^ 3);  // 3 over 5
  EXPECT_EQ(Pixel(494, 2), 0);      // 9 over 9
  EXPECT_EQ(Pixel(495, 2), 0);
}

// Variants of one panel that must all show exactly the same picture.
TEST_F(Panels, SegmentOffsetTrailingBytesAndSpareDataChangeNothing) {
  auto picture = [](int x, int y) { return (x * 7 + y * 3) % 16; };
  const Bytes plain = Panel(37, 11, picture);

  WriteAll(plain, plain, plain);
  ASSERT_FALSE(Load());
  const auto expected = Screen();

  struct Variant {
    const char* name;
    std::function<void(Bytes&)> change;
  };
  const Variant variants[] = {
      {"segment and offset", [](Bytes& f) { f[1] = 0xFF; f[2] = 0xA0; f[3] = 0x34; f[4] = 0x12; }},
      {"trailing bytes", [](Bytes& f) { f.insert(f.end(), 5000, 0xFF); }},
      {"trailing header", [](Bytes& f) { f.insert(f.end(), {0xFD, 0, 0, 0, 0, 0xFF, 0xFF}); }},
      {"spare data up to 60000",
       [](Bytes& f) {
         f.resize(present::panel::kHeaderBytes + 60000, 0xAA);
         SetLength(f, 60000);
       }},
  };
  for (const Variant& v : variants) {
    Bytes changed = plain;
    v.change(changed);
    platform::headless::Reset();
    platform::OpenScreen();
    WriteAll(changed, changed, changed);
    ASSERT_FALSE(Load()) << v.name;
    EXPECT_TRUE(Screen() == expected) << v.name;
  }
}

TEST_F(Panels, PanelsAsLargeAsTheScreenAllows) {
  // 248 x 479 is the largest left panel; 146 columns reach the right edge.
  WriteAll(Solid(248, 479, 1), Solid(245, 479, 2), Solid(146, 479, 4));
  ASSERT_FALSE(Load());
  EXPECT_EQ(Pixel(1, 1), 1);
  EXPECT_EQ(Pixel(248, 479), 1);
  EXPECT_EQ(Pixel(249, 1), 2);
  EXPECT_EQ(Pixel(493, 479), 2);
  EXPECT_EQ(Pixel(494, 1), 4);
  EXPECT_EQ(Pixel(639, 479), 4);
  for (int x = 0; x < platform::kScreenWidth; ++x) ASSERT_EQ(Pixel(x, 0), 0) << x;
  for (int y = 0; y < platform::kScreenHeight; ++y) ASSERT_EQ(Pixel(0, y), 0) << y;
}

struct Failure {
  const char* name;
  int panel;  // 0, 1, 2: the file that is wrong; the others are fine
  std::function<void(const char* file)> make;
  const char* error;
  bool length = false;  // a length the file does not live up to (MendPanelLength)
};

std::vector<Failure> Failures() {
  auto with = [](Bytes b) { return [b](const char* f) { WriteBytes(f, b); }; };
  Bytes badSignature = Solid(8, 2, 3);
  badSignature[0] = 0xFC;
  Bytes shortOfL = Solid(8, 2, 3);  // the file ends one byte before 7 + L
  shortOfL.pop_back();
  Bytes overBuffer = Solid(8, 2, 3);  // L of 60001, all of it there
  overBuffer.resize(present::panel::kHeaderBytes + 60001, 0);
  SetLength(overBuffer, 60001);
  Bytes maxLength = Solid(8, 2, 3);  // L of 65535, and so many bytes
  maxLength.resize(present::panel::kHeaderBytes + 65535, 0);
  SetLength(maxLength, 65535);
  Bytes rowsPastL = Solid(16, 2, 3);  // needs 20 bytes; L says 19, more follow
  SetLength(rowsPastL, 19);
  Bytes noSize = {0xFD, 0, 0, 0, 0, 3, 0, 8, 0, 1};  // L 3: no room for w and hgt
  Bytes hugeWidth = {0xFD, 0, 0, 0, 0, 4, 0, 0xFF, 0xFF, 0, 0};  // w 65535, hgt 0
  Bytes hugeRows = {0xFD, 0, 0, 0, 0, 8, 0, 8, 0, 0xFF, 0xFF, 0, 0, 0, 0};

  return {
      {"tern.scr missing", 0, [](const char*) {}, "File not found"},
      {"ternone.scr missing", 1, [](const char*) {}, "File not found"},
      {"terntwo.scr missing", 2, [](const char*) {}, "File not found"},
      {"bad signature", 1, with(badSignature), "Bad file mode"},
      {"empty file", 0, with({}), "Bad file mode"},
      {"header cut short", 2, with({0xFD, 0, 0, 0, 0}), "Bad file mode"},
      {"file shorter than 7 + L", 0, with(shortOfL), "Bad file mode"},
      {"L above 60000", 1, with(overBuffer), "Bad file mode", true},
      {"L of 65535", 2, with(maxLength), "Bad file mode", true},
      {"rows past L", 0, with(rowsPastL), "Bad file mode", true},
      {"L too small for the size", 2, with(noSize), "Bad file mode", true},
      {"rows past L, huge hgt", 1, with(hugeRows), "Bad file mode", true},
      {"too wide at its corner", 2, with(Solid(147, 1, 1)), "Illegal function call"},
      {"left panel too wide", 0, with(Solid(640, 1, 1)), "Illegal function call"},
      {"too tall", 1, with(Solid(8, 480, 1)), "Illegal function call"},
      {"w of 65535", 0, with(hugeWidth), "Illegal function call"},
      {"a folder", 1, [](const char* f) { fs::create_directory(f); }, "Path/File access error"},
  };
}

class PanelsFailing : public Panels {
 protected:
  // Loads with each failure of the list that `length` selects.
  static void ExpectEachFailure(bool length);
};

void PanelsFailing::ExpectEachFailure(bool length) {
  for (const Failure& failure : Failures()) {
    if (failure.length != length) continue;
    SCOPED_TRACE(failure.name);
    for (const char* f : kFiles) fs::remove_all(f);
    for (int i = 0; i < 3; ++i)
      if (i != failure.panel) Write(kFiles[i], Solid(8, 2, 3));
    failure.make(kFiles[failure.panel]);
    platform::headless::Reset();
    platform::OpenScreen();

    const auto ended = Load();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->error, failure.error);
    EXPECT_EQ(ended->module, "ternscrn");
    EXPECT_EQ(ended->status, 1);
  }
}

TEST_F(PanelsFailing, EachFailureStopsWithItsText) { ExpectEachFailure(false); }

TEST_F(PanelsFailing, MendPanelLengthOverTheBufferOrShortOfTheRowsIsABadFile) {
  ExpectEachFailure(true);
}

// The first failure ends the load: a later panel is never opened, so its own
// (different) fault is never the one reported.
TEST_F(Panels, NothingAfterTheFirstFailure) {
  Bytes badSignature = Solid(8, 2, 3);
  badSignature[0] = 0;
  struct Case {
    std::optional<Bytes> p1, p2, p3;  // nothing: the file is missing
    const char* error;
  };
  const Case cases[] = {
      {badSignature, std::nullopt, Solid(640, 1, 1), "Bad file mode"},
      {Solid(8, 2, 3), Solid(392, 1, 1), std::nullopt, "Illegal function call"},
      {std::nullopt, badSignature, badSignature, "File not found"},
      {Solid(8, 2, 3), Solid(8, 2, 3), std::nullopt, "File not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    for (const char* f : kFiles) fs::remove_all(f);
    if (c.p1) Write(kFiles[0], *c.p1);
    if (c.p2) Write(kFiles[1], *c.p2);
    if (c.p3) Write(kFiles[2], *c.p3);
    platform::headless::Reset();
    platform::OpenScreen();
    const auto ended = Load();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->error, c.error);
  }
}

[[noreturn]] void LoadWithoutSuperuser() {
  if (!quorva_test::DropPrivileges()) std::_Exit(3);
  try {
    present::LoadPanels();
  } catch (const platform::headless::Ended& e) {
    std::_Exit(e.status);
  }
  std::_Exit(0);
}

// A file the system will not let the game read. Run as a child that gives up
// any superuser rights first, since those would read the file anyway.
TEST_F(Panels, RefusedAccessIsAnAccessError) {
  WriteAll(Solid(8, 2, 3), Empty(), Empty());
  ASSERT_EQ(::chmod(kFiles[1], 0), 0);
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
  EXPECT_EXIT(LoadWithoutSuperuser(), ::testing::ExitedWithCode(1),
              "Path/File access error in module ternscrn");
}

// A named pipe or a device in place of a panel file is refused at once with
// "Path/File access error": the game never waits on a file's other end. The
// load runs in a child that a hang would not outlive.
[[noreturn]] void LoadWithin(unsigned seconds) {
  alarm(seconds);
  try {
    present::LoadPanels();
  } catch (const platform::headless::Ended& e) {
    std::_Exit(e.status);
  }
  std::_Exit(0);
}

TEST_F(Panels, MendOrdinaryFilesOnlyAPipeOrADeviceIsRefusedAtOnce) {
  const struct {
    const char* what;
    int panel;
    std::function<void(const char*)> make;
  } cases[] = {
      {"a named pipe", 0, [](const char* f) { ASSERT_EQ(mkfifo(f, 0666), 0); }},
      {"the zero device", 2, [](const char* f) { fs::create_symlink("/dev/zero", f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* f : kFiles) fs::remove_all(f);
    for (int i = 0; i < 3; ++i)
      if (i != c.panel) Write(kFiles[i], Solid(8, 2, 3));
    c.make(kFiles[c.panel]);
    EXPECT_EXIT(LoadWithin(10), ::testing::ExitedWithCode(1),
                "Path/File access error in module ternscrn");
  }
}

}  // namespace
