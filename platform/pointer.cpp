// The pointer without a mouse: arrows and a D-pad step it from stop to stop,
// Shift and an arrow nudge it, a stick drives it. Every move ends as a mouse
// move does (MoveMouse), so the game reads a cursor position as ever, and the
// backend is asked to show the pointer where it went.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/core.h"

namespace platform {

namespace {

std::vector<Rect> stops;
double carryX = 0.0, carryY = 0.0;  // the stick's motion short of a whole pixel

// Moves the mouse and shows the pointer there.
void PointerTo(int x, int y) {
  core::MoveMouse(x, y);
  int atX = 0, atY = 0;
  core::MouseAt(atX, atY);
  const Backend& backend = core::Current();
  if (backend.warp) backend.warp(atX, atY);
}

bool Holds(const Rect& r, int x, int y) {
  return r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h;
}

}  // namespace

void SetPointerStops(std::span<const Rect> given) {
  stops.assign(given.begin(), given.end());
  std::erase_if(stops, [](const Rect& r) { return r.Empty(); });
}

namespace core {

std::span<const Rect> PointerStops() { return stops; }

void ResetPointer() {
  stops.clear();
  carryX = carryY = 0.0;
}

void StopMiddle(const Rect& stop, int& x, int& y) {
  x = stop.x + (stop.w - 1) / 2;
  y = stop.y + (stop.h - 1) / 2;
}

int NextStop(std::span<const Rect> candidates, int x, int y, Arrow arrow) {
  // A pointer inside a stop (left there by a mouse, a nudge or a stick)
  // steps as if from that stop's middle, so the next stop that way is the
  // neighbour and never the middle of the stop it is in.
  const Rect* from = nullptr;
  for (const Rect& r : candidates)
    if (Holds(r, x, y)) {
      StopMiddle(r, x, y);
      from = &r;
      break;
    }
  const bool horizontal = arrow == Arrow::kLeft || arrow == Arrow::kRight;
  int best = -1;
  long bestScore = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Rect& to = candidates[i];
    int cx = 0, cy = 0;
    StopMiddle(to, cx, cy);
    long along = 0, across = 0;
    switch (arrow) {
      case Arrow::kLeft: along = x - cx; across = std::labs(cy - y); break;
      case Arrow::kRight: along = cx - x; across = std::labs(cy - y); break;
      case Arrow::kUp: along = y - cy; across = std::labs(cx - x); break;
      case Arrow::kDown: along = cy - y; across = std::labs(cx - x); break;
    }
    if (along <= 0) continue;
    if (from) {
      // From a stop, only a stop no further across the way than along it,
      // and whose side faces the stop's side over a gap of at most half the
      // way, comes next: the edge of the table holds the pointer. A pointer
      // on no stop (at the start, in a corner) takes the nearest that way.
      const long gap = horizontal
                           ? std::max({0L, long{to.y} - (from->y + from->h), long{from->y} - (to.y + to.h)})
                           : std::max({0L, long{to.x} - (from->x + from->w), long{from->x} - (to.x + to.w)});
      if (across > along || 2 * gap > along) continue;
    }
    const long score = along + 2 * across;
    if (best == -1 || score < bestScore) {
      best = static_cast<int>(i);
      bestScore = score;
    }
  }
  return best;
}

void StepPointer(Arrow arrow) {
  int x = 0, y = 0;
  MouseAt(x, y);
  const int next = NextStop(stops, x, y, arrow);
  if (next < 0) return;  // the edge: the pointer stays
  StopMiddle(stops[static_cast<std::size_t>(next)], x, y);
  carryX = carryY = 0.0;
  PointerTo(x, y);
}

void NudgePointer(Arrow arrow) {
  int x = 0, y = 0;
  MouseAt(x, y);
  switch (arrow) {
    case Arrow::kLeft: x -= kNudgePixels; break;
    case Arrow::kRight: x += kNudgePixels; break;
    case Arrow::kUp: y -= kNudgePixels; break;
    case Arrow::kDown: y += kNudgePixels; break;
  }
  PointerTo(x, y);
}

bool StickMoves(double x, double y) { return std::hypot(x, y) > kStickDeadZone; }

void StickPointer(double x, double y, double seconds) {
  const double lean = std::min(1.0, std::hypot(x, y));
  if (lean <= kStickDeadZone || seconds <= 0) {
    carryX = carryY = 0.0;
    return;
  }
  // Slow near the dead zone for aiming at a spot, fast leant all the way
  // for crossing the table: the speed grows with the square of the lean.
  const double beyond = (lean - kStickDeadZone) / (1.0 - kStickDeadZone);
  const double speed = kStickTopSpeed * beyond * beyond;
  carryX += x / std::hypot(x, y) * speed * seconds;
  carryY += y / std::hypot(x, y) * speed * seconds;
  const double stepX = std::trunc(carryX), stepY = std::trunc(carryY);
  if (stepX == 0 && stepY == 0) return;
  carryX -= stepX;
  carryY -= stepY;
  int atX = 0, atY = 0;
  MouseAt(atX, atY);
  PointerTo(atX + static_cast<int>(stepX), atY + static_cast<int>(stepY));
}

}  // namespace core

}  // namespace platform
