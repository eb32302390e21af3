// FloodFill: the span fill, and the shapes it learns of fills that come
// again (the rolling balls' discs), tested and painted a vector lane at a
// time.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core.h"

namespace platform {

using core::framebuffer;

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

}  // namespace platform
