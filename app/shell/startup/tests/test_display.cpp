/*
 * Watches and drives the windows of an X11 display from a separate client connection. Queries walk
 * the root window's children and read their properties; a window may vanish between two requests,
 * so X errors are ignored and failed replies are skipped. Input takes two routes: pressKey and
 * typeText send events straight to a given window, while the pointer methods use the XTEST
 * extension at root coordinates, hit whatever window lies there, and return false without the
 * extension. Xlib buffers requests, so the methods that send them end with a flush or a sync.
 */
#include "test_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>

namespace shell::testing {
namespace {

Display* dpy(void* display) { return static_cast<Display*>(display); }

// Windows come and go while the test looks at them: their errors are expected.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Only direct children of the root are listed, from the bottom of the stack to the top. The list
// is a snapshot and is empty if the query fails.
std::vector<Window> stack(Display* display) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> windows;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    windows.assign(children, children + count);
  }
  if (children) XFree(children);
  return windows;
}

// The property's items, or empty when the window has none of that type.
std::vector<unsigned char> property(Display* display, Window window, const char* name, Atom type) {
  Atom actualType = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned char> bytes;
  // The length 1024 counts 32-bit units, so at most 4096 bytes of the property are read. If the
  // property has another type the call still succeeds but returns no items, hence the check of
  // actualType.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &actualType,
                         &format, &items, &after, &data) == Success &&
      data && actualType == type) {
    // Xlib delivers 32-bit items as longs, so on a 64-bit system one item takes 8 bytes in the
    // buffer, not 4.
    const size_t itemSize = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
    bytes.assign(data, data + items * itemSize);
  }
  // Freed outside the check above, since Xlib may allocate a buffer even when nothing matched.
  if (data) XFree(data);
  return bytes;
}

// The UTF-8 title is preferred; WM_NAME serves windows that set only the older property. With
// neither, the title is empty.
std::string titleOf(Display* display, Window window) {
  const auto utf8 = property(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
  if (!utf8.empty()) return std::string(utf8.begin(), utf8.end());
  const auto plain = property(display, window, "WM_NAME", XA_STRING);
  return std::string(plain.begin(), plain.end());
}

}  // namespace

// An empty name and a display that cannot be opened both give nullptr, so callers must test the
// result.
std::unique_ptr<TestDisplay> TestDisplay::open(const std::string& name) {
  if (name.empty()) return nullptr;
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return nullptr;
  // Xlib has one error handler for the whole process. The default one ends the process on an error
  // such as a request for a window that has just closed.
  XSetErrorHandler(ignoreErrors);
  return std::unique_ptr<TestDisplay>(new TestDisplay(display));
}

TestDisplay::TestDisplay(void* display) : display_(display) {}

TestDisplay::~TestDisplay() { XCloseDisplay(dpy(display_)); }

// Lists the mapped, viewable windows whose _NET_WM_PID equals pid, lowest in the stack first.
// Windows without that property are passed over.
std::vector<TestDisplay::TopLevel> TestDisplay::windowsOf(int64_t pid) {
  Display* display = dpy(display_);
  std::vector<TopLevel> found;
  for (Window window : stack(display)) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) continue;
    const auto pidBytes = property(display, window, "_NET_WM_PID", XA_CARDINAL);
    if (pidBytes.size() < sizeof(long)) continue;
    long owner = 0;
    // The buffer holds the number as a long (see property), so its bytes are copied into one
    // instead of being read through a cast pointer.
    std::copy(pidBytes.begin(), pidBytes.begin() + sizeof(long), reinterpret_cast<unsigned char*>(&owner));
    if (owner == pid) found.push_back({window, titleOf(display, window)});
  }
  return found;
}

// Sends a press and a release directly to the window, which therefore needs no keyboard focus. The
// events carry X's mark for sent events, so a program can tell them from real keys.
void TestDisplay::pressKey(WindowId window, unsigned long keysym, unsigned int state) {
  Display* display = dpy(display_);
  XKeyEvent event{};
  event.display = display;
  event.window = window;
  event.root = DefaultRootWindow(display);
  event.subwindow = 0;
  event.time = CurrentTime;
  event.x = event.y = event.x_root = event.y_root = 1;
  event.same_screen = True;
  event.state = state;
  // A keycode names the physical key only: a and A share one, and state tells them apart.
  event.keycode = XKeysymToKeycode(display, keysym);
  event.type = KeyPress;
  XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
  event.type = KeyRelease;
  XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
  // Waits until the server has handled both events, not merely until they are written out.
  XSync(display, False);
}

// Expects printable ASCII, where the keysym equals the character code: 'A' is sent as keysym 0x41
// with ShiftMask, 'a' as 0x61 without. The shifted characters are those of a US keyboard.
void TestDisplay::typeText(WindowId window, const std::string& text) {
  static const std::string shifted = "~!@#$%^&*()_+{}|:\"<>?";
  for (const char c : text) {
    const bool shift = (c >= 'A' && c <= 'Z') || shifted.find(c) != std::string::npos;
    pressKey(window, static_cast<unsigned char>(c), shift ? ShiftMask : 0);
  }
}

// Puts a window of full screen size above the others. It belongs to this connection, so it
// disappears at the latest when the TestDisplay is destroyed.
TestDisplay::WindowId TestDisplay::cover() {
  Display* display = dpy(display_);
  const int screen = DefaultScreen(display);
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(DisplayWidth(display, screen)),
                          static_cast<unsigned>(DisplayHeight(display, screen)), 0, 0, 0);
  XMapRaised(display, window);
  XSync(display, False);
  return window;
}

// 0 is the bottom, so of two windows the one with the larger index lies above. A window that is
// not a direct child of the root gives -1.
int TestDisplay::stackingIndex(WindowId window) {
  const std::vector<Window> windows = stack(dpy(display_));
  for (size_t i = 0; i < windows.size(); ++i) {
    if (windows[i] == window) return static_cast<int>(i);
  }
  return -1;
}

TestDisplay::Rect TestDisplay::geometry(WindowId window) {
  Display* display = dpy(display_);
  XWindowAttributes attributes{};
  Rect rect;
  if (!XGetWindowAttributes(display, window, &attributes)) return rect;
  Window child = 0;
  // The position in attributes is relative to the parent, so the window's own origin is translated
  // to root coordinates instead.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rect.x, &rect.y, &child);
  rect.width = attributes.width;
  rect.height = attributes.height;
  return rect;
}

// Without a hold the drag takes 8 steps of 50 ms, about 400 ms. With one it takes 29 steps, about
// 1450 ms, plus the hold after the press.
bool TestDisplay::drag(int fromX, int fromY, int toX, int toY, int holdMs) {
  Display* display = dpy(display_);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) return false;
  // Without the flush the events would sit in Xlib's buffer and arrive in one burst; the pause
  // gives the target time to react to each.
  auto step = [&] {
    XFlush(display);
    usleep(50 * 1000);
  };
  XTestFakeMotionEvent(display, -1, fromX, fromY, CurrentTime);
  step();
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  step();
  if (holdMs > 0) usleep(useconds_t(holdMs) * 1000);
  const int steps = holdMs > 0 ? 20 : 5;
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing makes the last step land exactly on the target: from 0 to 100 in
    // 5 steps gives 20, 40, 60, 80, 100.
    XTestFakeMotionEvent(display, -1, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps, CurrentTime);
    step();
  }
  if (holdMs > 0) {
    // Keeps the pointer moving around the target, alternating between toX + 1 and toX. The sixth
    // move has i % 2 == 0, so the release happens at toX.
    for (int i = 1; i <= 6; ++i) {
      XTestFakeMotionEvent(display, -1, toX + i % 2, toY, CurrentTime);
      step();
    }
  }
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  step();
  return true;
}

// Draws through the points with the button held down all the way, 5 moves of 30 ms for each
// segment. A single point gives a press and release on the spot.
bool TestDisplay::stroke(const std::vector<std::pair<int, int>>& points) {
  Display* display = dpy(display_);
  int event = 0, error = 0, major = 0, minor = 0;
  // The empty test comes first because points.front() is read below.
  if (points.empty() || !XTestQueryExtension(display, &event, &error, &major, &minor)) return false;
  auto step = [&] {
    XFlush(display);
    usleep(30 * 1000);
  };
  XTestFakeMotionEvent(display, -1, points.front().first, points.front().second, CurrentTime);
  step();
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  step();
  for (size_t n = 1; n < points.size(); ++n) {
    const auto [fromX, fromY] = points[n - 1];
    const auto [toX, toY] = points[n];
    for (int i = 1; i <= 5; ++i) {
      XTestFakeMotionEvent(display, -1, fromX + (toX - fromX) * i / 5, fromY + (toY - fromY) * i / 5, CurrentTime);
      step();
    }
  }
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  step();
  return true;
}

bool TestDisplay::pointTo(int x, int y) {
  Display* display = dpy(display_);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) return false;
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XFlush(display);
  return true;
}

// Needs no pauses: the server handles one connection's requests in order, so the pointer has moved
// before the button goes down.
bool TestDisplay::click(int x, int y) {
  if (!pointTo(x, y)) return false;
  Display* display = dpy(display_);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  return true;
}

bool TestDisplay::scroll(int x, int y, int notches) {
  if (!pointTo(x, y)) return false;
  Display* display = dpy(display_);
  // X reports the wheel as buttons, 4 for up and 5 for down. Positive notches scroll down, -3
  // presses button 4 three times, and 0 only moves the pointer.
  const unsigned int button = notches > 0 ? 5 : 4;
  for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
  }
  XFlush(display);
  return true;
}

// Width and height must be positive: X refuses a zero size with an error, which the handler drops,
// and the window stays as it was.
void TestDisplay::placeWindow(WindowId window, int x, int y, int width, int height) {
  Display* display = dpy(display_);
  XMoveResizeWindow(display, window, x, y, unsigned(width), unsigned(height));
  XFlush(display);
}

void TestDisplay::raiseWindow(WindowId window) {
  Display* display = dpy(display_);
  XRaiseWindow(display, window);
  XFlush(display);
}

// Asks the program to close the window through the WM_DELETE_WINDOW protocol, as a window manager
// does. The program decides what follows, so the window may still exist on return.
void TestDisplay::requestClose(WindowId window) {
  Display* display = dpy(display_);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the message to the client that created the
  // window, whatever events it selected.
  XSendEvent(display, window, False, NoEventMask, &message);
  XFlush(display);
}

}  // namespace shell::testing
