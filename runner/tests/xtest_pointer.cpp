/*
 * Opens the X display named in the environment when constructed and sends it synthetic motion and
 * left button events. With the name unset, empty or not openable, ok() is false and both actions
 * do nothing.
 */
#include "xtest_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>

namespace runner::testing {

struct XTestPointer::Connection {
  Display* display = nullptr;
};

XTestPointer::XTestPointer() : connection_(std::make_unique<Connection>()) {
  const char* name = std::getenv("CORVANE_TEST_DISPLAY");
  if (name && *name) connection_->display = XOpenDisplay(name);
}

XTestPointer::~XTestPointer() {
  if (connection_->display) XCloseDisplay(connection_->display);
}

bool XTestPointer::ok() const { return connection_->display != nullptr; }

void XTestPointer::moveTo(int x, int y) {
  if (!ok()) return;
  // Screen -1 means the one the pointer is on. Xlib buffers requests, so the flush is what sends
  // it now.
  XTestFakeMotionEvent(connection_->display, -1, x, y, CurrentTime);
  XFlush(connection_->display);
}

void XTestPointer::button(bool down) {
  if (!ok()) return;
  XTestFakeButtonEvent(connection_->display, 1, down ? True : False, CurrentTime);
  XFlush(connection_->display);
}

}  // namespace runner::testing
