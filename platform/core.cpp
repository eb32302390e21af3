// The framebuffer and its raster operations, the cursor counter and the
// generator: shared by every backend.
#include "platform/core.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

const std::uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace core {

std::uint8_t framebuffer[kScreenWidth * kScreenHeight];
std::uint64_t generation = 0;
bool screenOpen = false;

namespace {

int cursorCounter = -1;          // hidden at start
std::uint32_t generatorState = 0x050000;

inline bool OnScreen(int x, int y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

inline std::uint8_t Colour(int colour) { return static_cast<std::uint8_t>(colour & 15); }

}  // namespace

bool CounterShow() {
  if (cursorCounter < 0) ++cursorCounter;
  return cursorCounter == 0;
}

bool CounterHide() {
  --cursorCounter;
  return cursorCounter == 0;
}

bool CursorVisible() { return cursorCounter == 0; }

void ResetCursor() { cursorCounter = -1; }

void ResetGenerator() { generatorState = 0x050000; }

void ReseedFrom(double seconds) {
  const float single = static_cast<float>(seconds);
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(static_cast<double>(single));
  const std::uint32_t mix =
      static_cast<std::uint32_t>(((bits >> 32) ^ (bits >> 48)) & 0xFFFF);
  generatorState = (generatorState & 0xFF) | (mix << 8);
}

int NoteFrequency(char letter) {
  switch (letter) {
    case 'c': case 'C': return 1047;
    case 'd': case 'D': return 1175;
    case 'e': case 'E': return 1319;
    case 'f': case 'F': return 1397;
    case 'g': case 'G': return 1568;
    case 'a': case 'A': return 1760;
    case 'b': case 'B': return 1976;
    default: return 0;
  }
}

std::string ReportLine(std::string_view error, std::string_view module) {
  std::string line(error);
  line += " in module ";
  line += module;
  return line;
}

namespace {

void DrawReportText(int x, int y, std::string_view text, int colour) {
  for (char ch : text) {
    int code = static_cast<unsigned char>(ch);
    if (code < 32 || code > 126) code = '?';
    const std::uint8_t* glyph = kReportFont + (code - 32) * kReportGlyphHeight;
    for (int row = 0; row < kReportGlyphHeight; ++row)
      for (int col = 0; col < kReportGlyphWidth && col < 8; ++col)
        if (glyph[row] & (0x80 >> col)) PlotPixel(x + col, y + row, colour);
    x += kReportGlyphWidth;
  }
}

}  // namespace

void ShowReport(std::string_view error, std::string_view module) {
  const std::string first = ReportLine(error, module);
  std::fprintf(stderr, "%s\n%.*s\n", first.c_str(), static_cast<int>(kReportPrompt.size()),
               kReportPrompt.data());
  std::fflush(stderr);
  // A plain text screen: black, the two lines in light grey at the top left,
  // as the machine's own run-time report would look.
  std::memset(framebuffer, 0, sizeof framebuffer);
  ++generation;
  const int lineHeight = kReportGlyphHeight + 3;
  DrawReportText(8, 8, first, 7);
  DrawReportText(8, 8 + 2 * lineHeight, kReportPrompt, 7);
}

}  // namespace core

using core::framebuffer;

void OpenScreen() {
  std::memset(framebuffer, 0, sizeof framebuffer);
  core::screenOpen = true;
  ++core::generation;
}

void FillBox(int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  y2 = std::min(y2, kScreenHeight - 1);
  if (x1 > x2 || y1 > y2) return;
  const std::uint8_t c = core::Colour(colour);
  for (int y = y1; y <= y2; ++y)
    std::memset(framebuffer + y * kScreenWidth + x1, c, static_cast<std::size_t>(x2 - x1 + 1));
  ++core::generation;
}

void PlotPixel(int x, int y, int colour) {
  if (!core::OnScreen(x, y)) return;
  framebuffer[y * kScreenWidth + x] = core::Colour(colour);
  ++core::generation;
}

int GetPixel(int x, int y) {
  if (!core::OnScreen(x, y)) return -1;
  return framebuffer[y * kScreenWidth + x];
}

const std::uint8_t* Pixels() { return framebuffer; }

void DrawCircle(int cx, int cy, double radius, int colour) {
  const int r = static_cast<int>(std::lround(std::fabs(radius)));
  int x = r;
  int y = 0;
  int err = 1 - r;
  while (x >= y) {
    PlotPixel(cx + x, cy + y, colour);
    PlotPixel(cx + y, cy + x, colour);
    PlotPixel(cx - y, cy + x, colour);
    PlotPixel(cx - x, cy + y, colour);
    PlotPixel(cx - x, cy - y, colour);
    PlotPixel(cx - y, cy - x, colour);
    PlotPixel(cx + y, cy - x, colour);
    PlotPixel(cx + x, cy - y, colour);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

void FloodFill(int x, int y, int fill, int border) {
  if (!core::OnScreen(x, y)) return;
  const std::uint8_t fillColour = core::Colour(fill);
  const std::uint8_t borderColour = core::Colour(border);
  if (framebuffer[y * kScreenWidth + x] == borderColour) return;
  // Scan-line fill with an explicit stack, so a whole-screen fill needs no
  // deep recursion. When the fill is the border colour (as the game always
  // has it) a filled pixel closes itself; otherwise a visited map ends it.
  std::vector<std::uint8_t> seen;
  if (fillColour != borderColour) seen.assign(kScreenWidth * kScreenHeight, 0);
  std::vector<std::pair<int, int>> stack;
  stack.reserve(256);
  stack.emplace_back(x, y);
  auto open = [&](int px, int py) {
    const int i = py * kScreenWidth + px;
    return framebuffer[i] != borderColour && (seen.empty() || !seen[i]);
  };
  while (!stack.empty()) {
    auto [sx, sy] = stack.back();
    stack.pop_back();
    if (!open(sx, sy)) continue;
    int left = sx;
    while (left > 0 && open(left - 1, sy)) --left;
    int right = sx;
    while (right < kScreenWidth - 1 && open(right + 1, sy)) ++right;
    for (int px = left; px <= right; ++px) {
      const int i = sy * kScreenWidth + px;
      if (!seen.empty()) seen[i] = 1;
      framebuffer[i] = fillColour;
    }
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= kScreenHeight) continue;
      bool inRun = false;
      for (int px = left; px <= right; ++px) {
        if (open(px, ny)) {
          if (!inRun) stack.emplace_back(px, ny);
          inRun = true;
        } else {
          inRun = false;
        }
      }
    }
  }
  ++core::generation;
}

bool PutImage(int x, int y, int w, int h, const std::uint8_t* rows) {
  if (w < 0 || h < 0 || x < 0 || y < 0 || x + w - 1 > kScreenWidth - 1 ||
      y + h - 1 > kScreenHeight - 1)
    return false;
  const int planeBytes = (w + 7) / 8;
  for (int row = 0; row < h; ++row) {
    const std::uint8_t* line = rows + static_cast<std::size_t>(row) * 4 * planeBytes;
    std::uint8_t* out = framebuffer + (y + row) * kScreenWidth + x;
    for (int col = 0; col < w; ++col) {
      const int byte = col >> 3;
      const int mask = 0x80 >> (col & 7);
      int value = 0;
      for (int plane = 0; plane < 4; ++plane)
        if (line[plane * planeBytes + byte] & mask) value |= 1 << plane;
      out[col] ^= static_cast<std::uint8_t>(value);
    }
  }
  ++core::generation;
  return true;
}

float NextRandom() {
  const std::uint64_t next = std::uint64_t{core::generatorState} * 0xFD43FDu + 0xC39EC3u;
  core::generatorState = static_cast<std::uint32_t>(next & 0xFFFFFFu);
  return static_cast<float>(core::generatorState) / 16777216.0f;
}

void Reseed() { core::ReseedFrom(TimeOfDay()); }

}  // namespace platform
