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

namespace {

// The first x from `from` to `to` whose pixel is not `colour`, or to + 1.
int SkipColour(const std::uint8_t* row, int from, int to, std::uint8_t colour) {
  int x = from;
  const std::uint64_t all = 0x0101010101010101ull * colour;
  for (; x + 8 <= to + 1; x += 8) {
    std::uint64_t word;
    std::memcpy(&word, row + x, 8);
    if (const std::uint64_t differs = word ^ all; differs != 0)
      return x + std::countr_zero(differs) / 8;  // the lowest address first
  }
  while (x <= to && row[x] == colour) ++x;
  return x;
}

// The last x before `before` whose pixel is `colour`, or -1.
int LastBefore(const std::uint8_t* row, std::uint8_t colour, int before) {
#ifdef __GLIBC__
  const void* hit = memrchr(row, colour, static_cast<std::size_t>(before));
  return hit ? static_cast<int>(static_cast<const std::uint8_t*>(hit) - row) : -1;
#else
  int x = before - 1;
  while (x >= 0 && row[x] != colour) --x;
  return x;
#endif
}

// Span fill with an explicit stack, so a whole-screen fill needs no deep
// recursion. Each span remembers the span it was found from, so the row it
// came from is scanned again only where the new span reaches past it. When
// the fill is the border colour (as the game always has it) a filled pixel
// closes itself; otherwise the visited map ends the fill.
// The runs a fill painted, row and both ends.
struct Run {
  int y, left, right;
};

template <bool kVisited>
void ScanFill(int x0, int y0, std::uint8_t fillColour, std::uint8_t borderColour,
              std::uint8_t* visited, std::vector<Run>* painted = nullptr) {
  std::uint8_t* const fb = framebuffer;
  auto open = [&](const std::uint8_t* row, int x) {
    if constexpr (kVisited) {
      return row[x] != borderColour && !visited[(row - fb) + x];
    } else {
      return row[x] != borderColour;
    }
  };
  struct Span {
    int x, y;           // a pixel of the span to fill
    int dy;             // the direction away from the parent span
    int parentLeft, parentRight;
    int left, right;    // the ends of its run where known when found, else -1
  };
  thread_local std::vector<Span> stack;
  stack.clear();
  stack.push_back({x0, y0, 1, x0, x0, -1, -1});
  bool first = true;
  int minX = x0, maxX = x0, minY = y0, maxY = y0;  // what the fill changed
  // Pushes a seed for every run of open pixels of row y in [from, to].
  auto scan = [&](int y, int from, int to, int dy, int left, int right) {
    if (y < 0 || y >= kScreenHeight || from > to) return;
    const std::uint8_t* row = fb + y * kScreenWidth;
    for (int x = from; x <= to; ++x) {
      if constexpr (kVisited) {
        if (!open(row, x)) continue;
        stack.push_back({x, y, dy, left, right, -1, -1});
        while (x < to && open(row, x + 1)) ++x;
      } else {
        x = SkipColour(row, x, to, borderColour);
        if (x > to) break;
        // A run that starts after `from` starts here; one that ends before
        // `to` ends where the border is found. The pixels of a run only
        // ever turn into the border colour, so these ends stay true until
        // the run is filled.
        const void* end = std::memchr(row + x, borderColour, static_cast<std::size_t>(to - x + 1));
        const int stop = end ? static_cast<int>(static_cast<const std::uint8_t*>(end) - row) : to + 1;
        stack.push_back({x, y, dy, left, right, x > from ? x : -1, end ? stop - 1 : -1});
        x = stop;
      }
    }
  };
  while (!stack.empty()) {
    // Field by field: a span was just stored field by field, and one wide
    // load of it would wait for all those stores to land.
    const Span& top = stack.back();
    const int sx = top.x, sy = top.y, sdy = top.dy, spl = top.parentLeft, spr = top.parentRight;
    const int sl = top.left, sr = top.right;
    stack.pop_back();
    const Span s{sx, sy, sdy, spl, spr, sl, sr};
    std::uint8_t* row = fb + s.y * kScreenWidth;
    if (!open(row, s.x)) continue;
    int left = s.x;
    int right = s.x;
    if constexpr (kVisited) {
      while (left > 0 && open(row, left - 1)) --left;
      while (right < kScreenWidth - 1 && open(row, right + 1)) ++right;
    } else {
      if (s.left >= 0) {
        left = s.left;
      } else {
        left = LastBefore(row, borderColour, s.x) + 1;
      }
      if (s.right >= 0) {
        right = s.right;
      } else {
        const void* after =
            std::memchr(row + s.x, borderColour, static_cast<std::size_t>(kScreenWidth - s.x));
        right = after ? static_cast<int>(static_cast<const std::uint8_t*>(after) - row) - 1
                      : kScreenWidth - 1;
      }
    }
    const auto length = static_cast<std::size_t>(right - left + 1);
    std::memset(row + left, fillColour, length);
    if (painted) painted->push_back({s.y, left, right});
    minX = std::min(minX, left);
    maxX = std::max(maxX, right);
    minY = std::min(minY, s.y);
    maxY = std::max(maxY, s.y);
    if constexpr (kVisited) std::memset(visited + (row - fb) + left, 1, length);
    // Onwards, the whole span; back towards the parent, only past its ends.
    scan(s.y + s.dy, left, right, s.dy, left, right);
    if (first) {
      first = false;
      scan(s.y - s.dy, left, right, -s.dy, left, right);
    } else {
      scan(s.y - s.dy, left, s.parentLeft - 1, -s.dy, left, right);
      scan(s.y - s.dy, s.parentRight + 1, right, -s.dy, left, right);
    }
  }
  core::MarkChanged(minX, minY, maxX, maxY);
}

// A fill whose colour is its border's, remembered by its shape: the pixels
// it painted and the pixels round them, as masks over the rows of its box.
// Painting the same shape again elsewhere is right exactly when every pixel
// round it is the border colour and none of its own is: then the fill from
// that seed can reach all of it and nothing more. The rolling balls paint
// and remove the same disc at every position, so their fills are found here.
// The masks go a lane of pixels at a time, the same count in every row, so
// the test and the painting take no branch that depends on the picture. A
// lane is as wide as the machine's widest vectors: 16 pixels, or 32 or 64
// where the processor has them (chosen when the program starts).

// A mask's bytes, from a 64-byte boundary, so that no lane of it lies
// across two lines of the processor's cache.
class Masks {
 public:
  void assign(std::size_t bytes, std::uint8_t value) {
    lines_.assign((bytes + sizeof(Line) - 1) / sizeof(Line), Line{});
    std::memset(lines_.data(), value, lines_.size() * sizeof(Line));
  }
  std::uint8_t* data() { return lines_.empty() ? nullptr : lines_.front().bytes; }
  const std::uint8_t* data() const { return lines_.empty() ? nullptr : lines_.front().bytes; }
  std::uint8_t& operator[](std::size_t at) { return data()[at]; }

 private:
  struct alignas(64) Line {
    std::uint8_t bytes[64];
  };
  std::vector<Line> lines_;
};

struct Shape {
  // From the seed: the box's top left pixel (rim included) and its size.
  int dx = 0, dy = 0, rows = 0, width = 0;  // width: bytes of a mask's row, whole lanes
  Masks inside, rim;                        // rows * width each, 0xFF where it holds
  Rect painted;                             // from the seed, what a fill changes
  int uses = 0;                             // how often it was painted since learnt
};

// The browser's download is kept small: its build has no vector unit to
// paint the masks with, and fills every time afresh.
#ifdef __EMSCRIPTEN__
constexpr bool kLearnShapes = false;
#else
constexpr bool kLearnShapes = true;
#endif

// Shapes wider than this, or of more pixels, are filled afresh each time:
// learning them costs more than it saves.
constexpr int kMostShapeWidth = 128;
constexpr std::size_t kMostShapePixels = 64 * 64 * 2;
constexpr std::size_t kShapesKept = 4;

std::vector<Shape> shapes;

// Tests the shape's masks against the box whose top left pixel is `box` and,
// when a fill would paint exactly the shape, paints it; a lane at a time.
template <typename Lane>
[[gnu::always_inline]] inline bool PaintLanes(const Shape& shape, std::uint8_t* box, std::uint8_t colour) {
  constexpr int kBytes = sizeof(Lane);
  const Lane all = Lane{} + colour;
  Lane wrong{};
  const int rows = shape.rows, width = shape.width;
  const std::uint8_t* inside = shape.inside.data();
  const std::uint8_t* rim = shape.rim.data();
  for (int row = 0; row < rows; ++row, inside += width, rim += width) {
    const std::uint8_t* line = box + row * kScreenWidth;
    for (int b = 0; b < width; b += kBytes) {
      Lane pixels, in, round;
      std::memcpy(&pixels, line + b, sizeof pixels);
      std::memcpy(&in, inside + b, sizeof in);
      std::memcpy(&round, rim + b, sizeof round);
      const auto same = reinterpret_cast<Lane>(pixels == all);
      wrong |= (same & in) | (~same & round);
    }
  }
  // Any pixel in the wrong colour, the lanes folded byte by byte (the
  // accumulator itself stays in its register).
  std::uint8_t any = 0;
  for (int i = 0; i < kBytes; ++i) any |= wrong[i];
  if (any != 0) return false;
  inside = shape.inside.data();
  for (int row = 0; row < rows; ++row, inside += width) {
    std::uint8_t* line = box + row * kScreenWidth;
    for (int b = 0; b < width; b += kBytes) {
      Lane pixels, in;
      std::memcpy(&pixels, line + b, sizeof pixels);
      std::memcpy(&in, inside + b, sizeof in);
      pixels = (pixels & ~in) | (all & in);
      std::memcpy(line + b, &pixels, sizeof pixels);
    }
  }
  return true;
}

using Lane16 = std::uint8_t __attribute__((vector_size(16)));
bool PaintLanes16(const Shape& shape, std::uint8_t* box, std::uint8_t colour) {
  return PaintLanes<Lane16>(shape, box, colour);
}

// The wider lanes of the x86 processors that have them, for the same code.
// Not on Windows, where the compilers keep the stack aligned for 16-byte
// vectors only, and a wider one spilled there could fault.
#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
#define QUORVA_WIDE_LANES 1
using Lane32 = std::uint8_t __attribute__((vector_size(32)));
using Lane64 = std::uint8_t __attribute__((vector_size(64)));
[[gnu::target("avx2")]] bool PaintLanes32(const Shape& shape, std::uint8_t* box, std::uint8_t colour) {
  return PaintLanes<Lane32>(shape, box, colour);
}
[[gnu::target("avx512f,avx512bw")]] bool PaintLanes64(const Shape& shape, std::uint8_t* box,
                                                      std::uint8_t colour) {
  return PaintLanes<Lane64>(shape, box, colour);
}
#endif

// One width of lane and its painting.
struct Lanes {
  int bytes;
  bool (*paint)(const Shape& shape, std::uint8_t* box, std::uint8_t colour);
};

// Every width this processor can paint with, the widest first.
std::vector<Lanes> LanesHere() {
  std::vector<Lanes> here;
#ifdef QUORVA_WIDE_LANES
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512bw")) here.push_back({64, PaintLanes64});
  if (__builtin_cpu_supports("avx2")) here.push_back({32, PaintLanes32});
#endif
  here.push_back({16, PaintLanes16});
  return here;
}

Lanes& LanesInUse() {
  static Lanes lanes = LanesHere().front();
  return lanes;
}

// What tells one fill's shape from another's at a glance: its box from the
// seed and its count of pixels.
struct Outline {
  Rect box;
  std::size_t pixels = 0;
  bool operator==(const Outline&) const = default;
};

Outline OutlineOf(int x0, int y0, const std::vector<Run>& runs) {
  int top = runs[0].y, bottom = top, left = runs[0].left, right = runs[0].right;
  std::size_t pixels = 0;
  for (const Run& r : runs) {
    top = std::min(top, r.y);
    bottom = std::max(bottom, r.y);
    left = std::min(left, r.left);
    right = std::max(right, r.right);
    pixels += static_cast<std::size_t>(r.right - r.left + 1);
  }
  return {{left - x0, top - y0, right - left + 1, bottom - top + 1}, pixels};
}

// The shape of the runs a fill from (x0, y0) painted, unless it is large or
// touches the screen's edge.
bool LearnShape(int x0, int y0, const std::vector<Run>& runs, Shape& shape) {
  if (runs.empty()) return false;
  const Outline outline = OutlineOf(x0, y0, runs);
  const int left = x0 + outline.box.x, top = y0 + outline.box.y;
  const int right = left + outline.box.w - 1, bottom = top + outline.box.h - 1;
  if (outline.pixels > kMostShapePixels || top < 1 || left < 1 || bottom > kScreenHeight - 2 ||
      right > kScreenWidth - 2)
    return false;
  const int w = right - left + 3, h = bottom - top + 3;  // with the rim's margin
  const int lane = LanesInUse().bytes;
  const int pitch = (w + lane - 1) / lane * lane;
  if (pitch > kMostShapeWidth) return false;
  const auto size = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h);
  thread_local std::vector<std::uint8_t> in;
  in.assign(size, 0);
  for (const Run& r : runs)
    std::memset(in.data() + (r.y - top + 1) * pitch + (r.left - left + 1), 1,
                static_cast<std::size_t>(r.right - r.left + 1));
  shape = Shape{};
  shape.dx = left - 1 - x0;
  shape.dy = top - 1 - y0;
  shape.rows = h;
  shape.width = pitch;
  shape.inside.assign(size, 0);
  shape.rim.assign(size, 0);
  for (int my = 0; my < h; ++my)
    for (int mx = 0; mx < w; ++mx) {
      const std::size_t at = static_cast<std::size_t>(my * pitch + mx);
      const std::uint8_t* const here = in.data() + at;
      if (*here) {
        shape.inside[at] = 0xFF;
        continue;
      }
      const bool touches = (mx > 0 && here[-1]) || (mx < w - 1 && here[1]) || (my > 0 && here[-pitch]) ||
                           (my < h - 1 && here[pitch]);
      if (touches) shape.rim[at] = 0xFF;
    }
  shape.painted = outline.box;
  return true;
}

// Paints the shape from (x, y) when a fill from there would paint exactly
// it; false, having changed nothing, when it would not.
bool PaintShape(const Shape& shape, int x, int y, std::uint8_t colour) {
  const int left = x + shape.dx, top = y + shape.dy;
  if (top < 0 || top + shape.rows > kScreenHeight || left < 0 || left + shape.width > kScreenWidth)
    return false;
  if (!LanesInUse().paint(shape, framebuffer + top * kScreenWidth + left, colour)) return false;
  const Rect& p = shape.painted;
  core::MarkChanged(x + p.x, y + p.y, x + p.x + p.w - 1, y + p.y + p.h - 1);
  return true;
}

// A fill whose colour is its border's, through the shapes it has learnt. A
// shape is learnt the second time a fill afresh paints its outline, so a
// fill that never comes again costs no learning; it takes the place of the
// least used shape, so the shapes that come again and again stay.
void FillByShapes(int x, int y, std::uint8_t colour) {
  // The shape this colour painted last is tried first: the roll paints and
  // removes its disc by turns.
  static std::size_t lastOf[16] = {};
  std::size_t& last = lastOf[colour];
  if (last < shapes.size() && PaintShape(shapes[last], x, y, colour)) {
    ++shapes[last].uses;
    return;
  }
  for (std::size_t i = 0; i < shapes.size(); ++i)
    if (i != last && PaintShape(shapes[i], x, y, colour)) {
      ++shapes[i].uses;
      last = i;
      return;
    }
  thread_local std::vector<Run> runs;
  runs.clear();
  ScanFill<false>(x, y, colour, colour, nullptr, &runs);
  static Outline seen[kShapesKept];
  static std::size_t nextSeen = 0;
  if (runs.empty()) return;
  const Outline outline = OutlineOf(x, y, runs);
  if (std::find(std::begin(seen), std::end(seen), outline) == std::end(seen)) {
    seen[nextSeen] = outline;
    nextSeen = (nextSeen + 1) % kShapesKept;
    return;
  }
  Shape shape;
  if (!LearnShape(x, y, runs, shape)) return;
  if (shapes.size() < kShapesKept) {
    shapes.push_back(std::move(shape));
    return;
  }
  auto least = std::min_element(shapes.begin(), shapes.end(),
                                [](const Shape& a, const Shape& b) { return a.uses < b.uses; });
  *least = std::move(shape);
}

}  // namespace

namespace core {

void FloodFillAfresh(int x, int y, int fill, int border) {
  if (!OnScreen(x, y)) return;
  const std::uint8_t fillColour = Colour(fill);
  const std::uint8_t borderColour = Colour(border);
  if (framebuffer[y * kScreenWidth + x] == borderColour) return;
  if (fillColour == borderColour) {
    ScanFill<false>(x, y, fillColour, borderColour, nullptr);
  } else {
    std::vector<std::uint8_t> visited(kScreenWidth * kScreenHeight, 0);
    ScanFill<true>(x, y, fillColour, borderColour, visited.data());
  }
}

std::vector<int> FillLaneWidths() {
  std::vector<int> widths;
  for (const Lanes& lanes : LanesHere()) widths.push_back(lanes.bytes);
  return widths;
}

bool UseFillLanes(int bytes) {
  for (const Lanes& lanes : LanesHere())
    if (lanes.bytes == bytes) {
      LanesInUse() = lanes;
      shapes.clear();  // learnt in the old width
      return true;
    }
  return false;
}

}  // namespace core

// MendIterativeFloodFill: spans on a list of its own, not recursion, so no
// fill can overflow the stack.
void FloodFill(int x, int y, int fill, int border) {
  if (!core::OnScreen(x, y)) return;
  const std::uint8_t fillColour = core::Colour(fill);
  const std::uint8_t borderColour = core::Colour(border);
  if (framebuffer[y * kScreenWidth + x] == borderColour) return;
  if (kLearnShapes && fillColour == borderColour) {
    FillByShapes(x, y, fillColour);
  } else {
    core::FloodFillAfresh(x, y, fill, border);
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
