// quorva_wm: the least window manager the window tests need. It maps and
// places windows as they ask and honours the requests to enter and leave
// fullscreen (_NET_WM_STATE_FULLSCREEN), resizing the window to the whole
// screen and back. Runs until its X server goes away.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <map>

namespace {

struct Saved {
  int x, y;
  unsigned w, h;
};

Display* display;
Window root;
Atom netSupported, netCheck, netWmName, utf8, netState, netFullscreen;
std::map<Window, Saved> fullscreen;  // the windows in fullscreen, with their old place

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // windows may vanish any time

void Announce() {
  // A window manager that follows the extended hints says so on the root
  // window and on a window of its own.
  const Window check = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  for (Window w : {root, check})
    XChangeProperty(display, w, netCheck, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
  const char name[] = "quorva_wm";
  XChangeProperty(display, check, netWmName, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name), sizeof name - 1);
  const Atom supported[] = {netState, netFullscreen};
  XChangeProperty(display, root, netSupported, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(supported), 2);
}

void SetFullscreen(Window w, bool on) {
  const bool is = fullscreen.count(w) != 0;
  if (on == is) return;
  if (on) {
    Window unused;
    Saved s{};
    unsigned border = 0, depth = 0;
    if (!XGetGeometry(display, w, &unused, &s.x, &s.y, &s.w, &s.h, &border, &depth)) return;
    fullscreen[w] = s;
    XChangeProperty(display, w, netState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&netFullscreen), 1);
    const int screen = DefaultScreen(display);
    XMoveResizeWindow(display, w, 0, 0, static_cast<unsigned>(DisplayWidth(display, screen)),
                      static_cast<unsigned>(DisplayHeight(display, screen)));
  } else {
    const Saved s = fullscreen[w];
    fullscreen.erase(w);
    XChangeProperty(display, w, netState, XA_ATOM, 32, PropModeReplace, nullptr, 0);
    XMoveResizeWindow(display, w, s.x, s.y, s.w, s.h);
  }
}

}  // namespace

int main() {
  display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "quorva_wm: cannot open the display\n");
    return 2;
  }
  root = DefaultRootWindow(display);
  netSupported = XInternAtom(display, "_NET_SUPPORTED", False);
  netCheck = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  netWmName = XInternAtom(display, "_NET_WM_NAME", False);
  utf8 = XInternAtom(display, "UTF8_STRING", False);
  netState = XInternAtom(display, "_NET_WM_STATE", False);
  netFullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(display, False);
  XSetErrorHandler(IgnoreErrors);
  Announce();
  XSync(display, False);

  for (;;) {
    XEvent e;
    XNextEvent(display, &e);
    switch (e.type) {
      case MapRequest:
        XMapWindow(display, e.xmaprequest.window);
        break;
      case ConfigureRequest: {
        const XConfigureRequestEvent& r = e.xconfigurerequest;
        if (fullscreen.count(r.window)) break;  // stays on the whole screen
        XWindowChanges changes{};
        changes.x = r.x;
        changes.y = r.y;
        changes.width = r.width;
        changes.height = r.height;
        changes.border_width = r.border_width;
        changes.sibling = r.above;
        changes.stack_mode = r.detail;
        XConfigureWindow(display, r.window, static_cast<unsigned>(r.value_mask), &changes);
        break;
      }
      case ClientMessage: {
        const XClientMessageEvent& m = e.xclient;
        if (m.message_type != netState || m.format != 32) break;
        if (static_cast<Atom>(m.data.l[1]) != netFullscreen &&
            static_cast<Atom>(m.data.l[2]) != netFullscreen)
          break;
        const long action = m.data.l[0];  // 0 remove, 1 add, 2 toggle
        SetFullscreen(m.window, action == 1 || (action == 2 && !fullscreen.count(m.window)));
        break;
      }
      case DestroyNotify:
        fullscreen.erase(e.xdestroywindow.window);
        break;
      default:
        break;
    }
  }
}
