// What every machine with a window shares: where the picture lies in the
// window, the game pixel under a window pixel, the picture converted and
// scaled into the window's pixels, and the notes as sound samples.
#include <algorithm>

#include "platform/core.h"

namespace platform::core {

Fit FitWindow(int w, int h) {
  Fit fit;
  fit.scale = std::max(1, std::min(w / kScreenWidth, h / kScreenHeight));
  fit.x = std::max(0, (w - kScreenWidth * fit.scale) / 2);
  fit.y = std::max(0, (h - kScreenHeight * fit.scale) / 2);
  return fit;
}

int StartScale(int usableW, int usableH, int frameW, int frameH) {
  return std::max(1, std::min((usableW - frameW) / kScreenWidth, (usableH - frameH) / kScreenHeight));
}

void MoveMouseInWindow(const Fit& fit, int x, int y) {
  // Left of or above the picture is its first column or row (a division
  // would round a small negative distance to 0 only by chance).
  const auto toGame = [&fit](int at, int offset) {
    const int from = at - offset;
    return from >= 0 ? from / fit.scale : -1;
  };
  MoveMouse(toGame(x, fit.x), toGame(y, fit.y));
}

Rect PaintScaled(Rect r, const Fit& fit, std::uint32_t* pixels, int pitch, int w, int h,
                 const std::uint32_t (&colours)[16]) {
  const int k = fit.scale;
  Rect out{fit.x + r.x * k, fit.y + r.y * k, r.w * k, r.h * k};
  out.w = std::min(out.w, w - out.x);
  out.h = std::min(out.h, h - out.y);
  if (out.Empty()) return {};
  auto* base = reinterpret_cast<std::uint8_t*>(pixels);
  // Each game pixel is converted once and written k times; the pixels that
  // the window's right edge cuts through are written as far as they show.
  const int whole = out.w / k;
  const int cut = out.w % k;
  for (int row = 0; row < out.h; row += k) {
    const std::uint8_t* src = framebuffer + (r.y + row / k) * kScreenWidth + r.x;
    auto* first = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(out.y + row) * pitch) + out.x;
    std::uint32_t* to = first;
    if (k == 1) {
      for (int col = 0; col < whole; ++col) to[col] = colours[src[col] & 15];
    } else {
      for (int col = 0; col < whole; ++col, to += k) std::fill_n(to, k, colours[src[col] & 15]);
      if (cut > 0) std::fill_n(to, cut, colours[src[whole] & 15]);
    }
    // The other rows of the scaled pixel are copies of the first.
    const int copies = std::min(k, out.h - row);
    for (int i = 1; i < copies; ++i)
      std::copy_n(first, out.w,
                  reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(first) +
                                                   static_cast<std::ptrdiff_t>(i) * pitch));
  }
  return out;
}

std::vector<std::int16_t> NoteSamples(std::span<const Note> notes, int rate) {
  // A square wave is loud: keep it moderate, and the player's volume of that.
  const auto amplitude = static_cast<std::int16_t>(2600 * Volume() / 100);
  const auto noteSamples = static_cast<std::size_t>(rate * NoteSeconds());
  const auto sounding = static_cast<std::size_t>(static_cast<double>(noteSamples) * kSoundingFraction);
  std::vector<std::int16_t> samples(notes.size() * noteSamples, 0);
  for (std::size_t n = 0; n < notes.size(); ++n)
    for (std::size_t i = 0; i < sounding; ++i) {
      // Two half periods per cycle: the wave is high in the even ones.
      const auto half = 2ULL * i * static_cast<unsigned>(notes[n].frequency) / static_cast<unsigned>(rate);
      samples[n * noteSamples + i] = half % 2 == 0 ? amplitude : static_cast<std::int16_t>(-amplitude);
    }
  return samples;
}

}  // namespace platform::core
