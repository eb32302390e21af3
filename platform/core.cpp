// The framebuffer with the rectangle changed since the last present, its
// raster operations, the cursor counter, the generator and the report's
// picture: shared by every backend.
#include "platform/core.h"

#include <algorithm>
#include <array>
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

namespace {

int cursorCounter = -1;          // hidden at start
std::uint32_t generatorState = 0x050000;

// The changed rectangle, corners included; empty while x1 > x2.
int changedX1 = kScreenWidth, changedY1 = kScreenHeight, changedX2 = -1, changedY2 = -1;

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

void MarkChanged(int x1, int y1, int x2, int y2) {
  changedX1 = std::min(changedX1, std::max(x1, 0));
  changedY1 = std::min(changedY1, std::max(y1, 0));
  changedX2 = std::max(changedX2, std::min(x2, kScreenWidth - 1));
  changedY2 = std::max(changedY2, std::min(y2, kScreenHeight - 1));
}

void MarkAll() { MarkChanged(0, 0, kScreenWidth - 1, kScreenHeight - 1); }

Rect Changed() {
  if (changedX1 > changedX2 || changedY1 > changedY2) return {};
  return {changedX1, changedY1, changedX2 - changedX1 + 1, changedY2 - changedY1 + 1};
}

void ClearChanged() {
  changedX1 = kScreenWidth;
  changedY1 = kScreenHeight;
  changedX2 = changedY2 = -1;
}

void ReseedFrom(double seconds) {
  const float single = static_cast<float>(seconds);
  // The bits of the widened real (memcpy: the browser's C++ library has no
  // std::bit_cast).
  const double wide = single;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &wide, sizeof bits);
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

namespace {

// The text in lines of at most `width` characters, broken at spaces where it
// can be, else after a path's separator, else inside a word.
std::vector<std::string_view> WrapText(std::string_view text, std::size_t width) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t cut = text.size();
    if (cut > width) {
      cut = text.rfind(' ', width);
      if (cut == std::string_view::npos || cut == 0) {
        const std::size_t slash = text.find_last_of("/\\", width - 1);
        cut = slash == std::string_view::npos || slash == 0 ? width : slash + 1;
      }
    }
    lines.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return lines;
}

}  // namespace

void ShowReport(std::string_view error, std::string_view module, std::string_view advice) {
  const std::string first = ReportLine(error, module);
  std::fprintf(stderr, "%s\n%.*s\n", first.c_str(), static_cast<int>(kReportPrompt.size()),
               kReportPrompt.data());
  std::fflush(stderr);
  // A plain text screen: black, the two lines in light grey at the top left,
  // as the machine's own run-time report would look; the advice, when the
  // screen shows one, between them.
  std::memset(framebuffer, 0, sizeof framebuffer);
  MarkAll();
  constexpr int kMargin = 8;
  const int lineHeight = kReportGlyphHeight + 3;
  int y = kMargin;
  DrawReportText(kMargin, y, first, 7);
  y += 2 * lineHeight;
  const auto width = static_cast<std::size_t>((kScreenWidth - 2 * kMargin) / kReportGlyphWidth);
  for (const std::string_view line : WrapText(advice, width)) {
    DrawReportText(kMargin, y, line, 7);
    y += lineHeight;
  }
  if (!advice.empty()) y += lineHeight;
  DrawReportText(kMargin, y, kReportPrompt, 7);
}

}  // namespace core

using core::framebuffer;

void OpenScreen() {
  std::memset(framebuffer, 0, sizeof framebuffer);
  core::MarkAll();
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
  core::MarkChanged(x1, y1, x2, y2);
}

void PlotPixel(int x, int y, int colour) {
  if (!core::OnScreen(x, y)) return;
  framebuffer[y * kScreenWidth + x] = core::Colour(colour);
  core::MarkChanged(x, y, x, y);
}

namespace {

// Each byte of bits spread over the eight pixels it covers, one bit a byte
// (0 or 1), the most significant bit's pixel first in memory.
const std::array<std::uint64_t, 256>& Spread() {
  static const auto spread = [] {
    std::array<std::uint64_t, 256> table{};
    for (int bits = 0; bits < 256; ++bits) {
      std::uint8_t bytes[8];
      for (int i = 0; i < 8; ++i) bytes[i] = (bits >> (7 - i)) & 1;
      std::memcpy(&table[static_cast<std::size_t>(bits)], bytes, 8);
    }
    return table;
  }();
  return spread;
}

}  // namespace

namespace {

// The browser's download is kept small: its build plots every glyph by the
// one general way below.
#ifdef __EMSCRIPTEN__
constexpr bool kPlotWholeBytes = false;
#else
constexpr bool kPlotWholeBytes = true;
#endif

// PlotBits for bits whose every byte's eight pixels lie on the screen (no
// byte more than eight a row): no pixel needs a test of its own, and the
// changed rectangle is worked out from the bits' columns and rows at the end.
void PlotWholeBytes(int x, int y, const std::uint8_t* bits, int count, int rows, int pitch,
                    std::uint8_t c) {
  const std::uint64_t all = 0x0101010101010101ull * c;
  const auto& spread = Spread();
  const int bytes = (count + 7) / 8;
  // The last byte's bits past the count are not the image's.
  const unsigned lastMask = count % 8 == 0 ? 0xFFu : (0xFF00u >> (count % 8)) & 0xFFu;
  std::uint8_t columns[8] = {};  // each byte's bits, ORed over the rows
  int top = -1, bottom = -1;
  std::uint8_t* row = framebuffer + y * kScreenWidth + x;
  for (int r = 0; r < rows; ++r, bits += pitch, row += kScreenWidth) {
    unsigned any = 0;
    for (int b = 0; b < bytes; ++b) {
      const unsigned byte = b == bytes - 1 ? bits[b] & lastMask : bits[b];
      if (byte == 0) continue;
      const std::uint64_t mask = spread[byte] * 0xFF;
      std::uint64_t pixels;
      std::memcpy(&pixels, row + 8 * b, 8);
      pixels = (pixels & ~mask) | (all & mask);
      std::memcpy(row + 8 * b, &pixels, 8);
      columns[b] = static_cast<std::uint8_t>(columns[b] | byte);
      any = 1;
    }
    if (any) {
      if (top < 0) top = y + r;
      bottom = y + r;
    }
  }
  if (top < 0) return;
  int first = 0, last = bytes - 1;
  while (columns[first] == 0) ++first;
  while (columns[last] == 0) --last;
  const int lo = 8 * first + std::countl_zero(columns[first]);
  const int hi = 8 * last + 7 - std::countr_zero(columns[last]);
  core::MarkChanged(x + lo, top, x + hi, bottom);
}

}  // namespace

void PlotBits(int x, int y, const std::uint8_t* bits, int count, int rows, int pitch, int colour) {
  const std::uint8_t c = core::Colour(colour);
  if (kPlotWholeBytes && count > 0 && count <= 64 && rows > 0 && x >= 0 && y >= 0 &&
      y <= kScreenHeight - rows && x <= kScreenWidth - 8 * ((count + 7) / 8)) {
    PlotWholeBytes(x, y, bits, count, rows, pitch, c);
    return;
  }
  const std::uint64_t all = 0x0101010101010101ull * c;
  const auto& spread = Spread();
  const int from = std::max(0, -x), to = std::min(count, kScreenWidth - x);
  int first = kScreenWidth, last = -1, top = -1, bottom = -1;
  for (int r = 0; r < rows; ++r, bits += pitch) {
    const long long line = static_cast<long long>(y) + r;
    if (line < 0 || line >= kScreenHeight) continue;
    const int py = static_cast<int>(line);
    std::uint8_t* const row = framebuffer + py * kScreenWidth;
    // A byte of bits at a time: most bytes of a glyph are empty, and the
    // eight pixels of one that is not are painted at once where they lie on
    // the row.
    for (int start = from & ~7; start < to; start += 8) {
      unsigned byte = bits[start >> 3];
      if (start < from) byte &= 0xFFu >> (from - start);
      if (to - start < 8) byte &= ~(0xFFu >> (to - start)) & 0xFFu;
      if (byte == 0) continue;
      std::uint8_t* const at = row + x + start;
      const int lo = start + std::countl_zero(static_cast<std::uint8_t>(byte));
      const int hi = start + 7 - std::countr_zero(byte);
      if (x + start >= 0 && x + start + 8 <= kScreenWidth) {
        const std::uint64_t mask = spread[byte] * 0xFF;
        std::uint64_t pixels;
        std::memcpy(&pixels, at, 8);
        pixels = (pixels & ~mask) | (all & mask);
        std::memcpy(at, &pixels, 8);
      } else {
        for (int i = lo - start; i <= hi - start; ++i)
          if (byte & (0x80u >> i)) at[i] = c;
      }
      first = std::min(first, lo);
      last = std::max(last, hi);
      if (top < 0) top = py;
      bottom = py;
    }
  }
  if (last >= 0) core::MarkChanged(x + first, top, x + last, bottom);
}

int GetPixel(int x, int y) {
  if (!core::OnScreen(x, y)) return -1;
  return framebuffer[y * kScreenWidth + x];
}

const std::uint8_t* Pixels() { return framebuffer; }

namespace {

// From one point of a circle's octant to the next: y one further, x one in
// when the error says so.
inline void NextOctantPoint(int& x, int& y, int& err) {
  ++y;
  if (err < 0) {
    err += 2 * y + 1;
  } else {
    --x;
    err += 2 * (y - x) + 1;
  }
}

}  // namespace

void DrawCircle(int cx, int cy, double radius, int colour) {
  const int r = static_cast<int>(std::lround(std::fabs(radius)));
  const std::uint8_t c = core::Colour(colour);
  auto plot = [c](int px, int py) {
    if (core::OnScreen(px, py)) framebuffer[py * kScreenWidth + px] = c;
  };
  core::MarkChanged(cx - r, cy - r, cx + r, cy + r);
  if (cx - r >= 0 && cx + r < kScreenWidth && cy - r >= 0 && cy + r < kScreenHeight) {
    // Wholly on the screen: no pixel needs its own test.
    std::uint8_t* const centre = framebuffer + cy * kScreenWidth + cx;
    for (int x = r, y = 0, err = 1 - r; x >= y;) {
      centre[y * kScreenWidth + x] = c;
      centre[x * kScreenWidth + y] = c;
      centre[x * kScreenWidth - y] = c;
      centre[y * kScreenWidth - x] = c;
      centre[-y * kScreenWidth - x] = c;
      centre[-x * kScreenWidth - y] = c;
      centre[-x * kScreenWidth + y] = c;
      centre[-y * kScreenWidth + x] = c;
      NextOctantPoint(x, y, err);
    }
    return;
  }
  int x = r;
  int y = 0;
  int err = 1 - r;
  while (x >= y) {
    plot(cx + x, cy + y);
    plot(cx + y, cy + x);
    plot(cx - y, cy + x);
    plot(cx - x, cy + y);
    plot(cx - x, cy - y);
    plot(cx - y, cy - x);
    plot(cx + y, cy - x);
    plot(cx + x, cy - y);
    NextOctantPoint(x, y, err);
  }
}

bool PutImage(int x, int y, int w, int h, const std::uint8_t* rows) {
  if (w < 0 || h < 0 || x < 0 || y < 0 || x + w - 1 > kScreenWidth - 1 ||
      y + h - 1 > kScreenHeight - 1)
    return false;
  const int planeBytes = (w + 7) / 8;
  // Eight pixels of a row are made by four look-ups and XORed at once.
  const auto& kSpread = Spread();
  for (int row = 0; row < h; ++row) {
    const std::uint8_t* line = rows + static_cast<std::size_t>(row) * 4 * planeBytes;
    std::uint8_t* out = framebuffer + (y + row) * kScreenWidth + x;
    const int whole = w / 8;
    for (int byte = 0; byte < whole; ++byte) {
      const std::uint64_t value = kSpread[line[byte]] | kSpread[line[planeBytes + byte]] << 1 |
                                  kSpread[line[2 * planeBytes + byte]] << 2 |
                                  kSpread[line[3 * planeBytes + byte]] << 3;
      std::uint64_t pixels;
      std::memcpy(&pixels, out + 8 * byte, 8);
      pixels ^= value;
      std::memcpy(out + 8 * byte, &pixels, 8);
    }
    for (int col = whole * 8; col < w; ++col) {
      const int byte = col >> 3;
      const int mask = 0x80 >> (col & 7);
      int value = 0;
      for (int plane = 0; plane < 4; ++plane)
        if (line[plane * planeBytes + byte] & mask) value |= 1 << plane;
      out[col] ^= static_cast<std::uint8_t>(value);
    }
  }
  if (w > 0 && h > 0) core::MarkChanged(x, y, x + w - 1, y + h - 1);
  return true;
}

float NextRandom() {
  const std::uint64_t next = std::uint64_t{core::generatorState} * 0xFD43FDu + 0xC39EC3u;
  core::generatorState = static_cast<std::uint32_t>(next & 0xFFFFFFu);
  return static_cast<float>(core::generatorState) / 16777216.0f;
}

void Reseed() { core::ReseedFrom(TimeOfDay()); }

}  // namespace platform
