// What the page queues for the program, three numbers an event: its kind,
// then a key's code, or the pointer's x and y on the 640 x 480 picture. The
// page's script takes these numbers from here when it is built
// (platform/web/page.cmake reads this header: keep each kind a name and a
// number on a line of its own, as below).
#pragma once

namespace platform::web {

enum Event {
  kKey = 1,    // a key went down: its code
  kMove = 2,   // the pointer moved: x, y
  kPress = 3,  // the left button went down: x, y
  kClose = 4,  // the page is left: the game closes as its window would
  // The pointer by keys and pads: an arrow or the D-pad (0 left, 1 right,
  // 2 up, 3 down), the same with Shift, a press where the pointer is (Enter,
  // Space, a pad's A: its key code), the stick as it leans now (x, y in
  // thousandths).
  kStep = 5,
  kNudge = 6,
  kHere = 7,
  kStick = 8,
  kRush = 9,   // the page is hidden or frozen: the action in progress finishes at once
  kSetting = 10,  // a settings button of the bar: 0 the sound, 1 the pace
};

}  // namespace platform::web
