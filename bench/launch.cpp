// quorva_bench_launch: how long a program takes from its start to its window
// on the screen of the X server of DISPLAY, and to its picture in it.
//
//   quorva_bench_launch PICTURE.png|- PROGRAM [ARGUMENT...]
//
// Starts the program and polls, as fast as the X server answers, for the
// first top-level window that is mapped (no window manager: the root's
// children), then, unless the picture is "-", for that window's 640 x 480
// pixels to be the picture's (colour numbers of the game's palette) pixel
// for pixel. Prints "map MS" and "picture MS" (milliseconds after the
// program was started), then ends the program. Exit status 1 when either
// never came within 10 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "present/png.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The first mapped child of the root that was not there before the start.
Window MappedWindow(Display* display, const std::vector<Window>& before) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    bool old = false;
    for (Window w : before) old = old || w == children[i];
    XWindowAttributes a;
    if (!old && XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable) found = children[i];
  }
  if (children) XFree(children);
  return found;
}

// Whether rows top to top + rows - 1 of the window's left 640 columns are
// those of the picture.
bool ShowsRows(Display* display, Window window, const std::vector<std::uint8_t>& picture, int top, int rows) {
  XImage* image = XGetImage(display, window, 0, top, platform::kScreenWidth, static_cast<unsigned>(rows), AllPlanes, ZPixmap);
  if (!image) return false;
  bool same = true;
  // 32-bit pixels of the machine's order are read straight from the image,
  // so a poll costs little more than the X server's copy.
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
  for (int y = 0; y < rows && same; ++y) {
    const std::uint8_t* want = picture.data() + static_cast<std::size_t>(top + y) * platform::kScreenWidth;
    const char* line = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
    for (int x = 0; x < platform::kScreenWidth && same; ++x) {
      std::uint32_t got = 0;
      if (direct)
        std::memcpy(&got, line + 4 * x, 4);
      else
        got = static_cast<std::uint32_t>(XGetPixel(image, x, y));
      same = (got & 0xFFFFFF) == platform::kPalette[want[x] & 15];
    }
  }
  XDestroyImage(image);
  return same;
}

// Whether the window's top left 640 x 480 pixels are the picture. The
// middle row is asked first: a poll of the whole window while it is not
// there yet would keep the X server copying 1.2 MB for each poll, and the
// program being timed waits behind those copies.
bool ShowsPicture(Display* display, Window window, const std::vector<std::uint8_t>& picture) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a) || a.width < platform::kScreenWidth ||
      a.height < platform::kScreenHeight)
    return false;
  return ShowsRows(display, window, picture, platform::kScreenHeight / 2, 1) &&
         ShowsRows(display, window, picture, 0, platform::kScreenHeight);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: quorva_bench_launch PICTURE.png|- PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  std::vector<std::uint8_t> picture;
  const bool wantPicture = std::strcmp(argv[1], "-") != 0;
  if (wantPicture && !present::png::ReadFile(argv[1], picture)) {
    std::fprintf(stderr, "quorva_bench_launch: cannot read %s\n", argv[1]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "quorva_bench_launch: no X server\n");
    return 2;
  }
  std::vector<Window> before;
  {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    before.assign(children, children + count);
    if (children) XFree(children);
  }
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 1;
  Window window = 0;
  while (!window && MsSince(start) < 10'000) window = MappedWindow(display, before);
  if (window) {
    std::printf("map %.1f\n", MsSince(start));
    status = 0;
    if (wantPicture) {
      bool shown = false;
      while (!shown && MsSince(start) < 10'000) shown = ShowsPicture(display, window, picture);
      if (shown) std::printf("picture %.1f\n", MsSince(start));
      status = shown ? 0 : 1;
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(display);
  return status;
}
