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
  kRush = 5,   // the page is hidden or frozen: the action in progress finishes at once
};

}  // namespace platform::web
