// The pointer of the test display (CORVANE_TEST_DISPLAY) moved and pressed through
// XTEST on a connection of its own, as a user's hand would. Kept apart from Qt's
// headers, which Xlib's macros break.
#pragma once

#include <memory>

namespace runner::testing {

class XTestPointer {
 public:
  XTestPointer();
  ~XTestPointer();
  bool ok() const;
  void moveTo(int x, int y);
  void button(bool down);

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace runner::testing
