// The test's own connection to the X display its child processes draw on: their
// top-level windows, a key press sent to one of them, and the stacking order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace shell::testing {

class TestDisplay {
 public:
  using WindowId = unsigned long;

  struct TopLevel {
    WindowId id = 0;
    std::string title;  // _NET_WM_NAME, else WM_NAME
  };

  // Null when the display cannot be opened.
  static std::unique_ptr<TestDisplay> open(const std::string& name);
  ~TestDisplay();
  TestDisplay(const TestDisplay&) = delete;
  TestDisplay& operator=(const TestDisplay&) = delete;

  // The viewable top-level windows of process `pid`, bottom of the stack first.
  std::vector<TopLevel> windowsOf(int64_t pid);
  // A key press and release of `keysym` (an X keysym, such as 0xff0d for Return)
  // delivered to `window`, as a user's key would be; `state` holds the modifiers held
  // meanwhile (X's masks: 1 is Shift).
  void pressKey(WindowId window, unsigned long keysym, unsigned int state = 0);
  // Each character of `text` (printable ASCII) as its key, Shift held where the US
  // layout needs it.
  void typeText(WindowId window, const std::string& text);
  // Maps a window of the test that covers the screen, on top of every other.
  WindowId cover();
  // Position of a top-level window in the stacking order (bottom first); -1 when
  // it is not one.
  int stackingIndex(WindowId window);

  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  // The window's area on the screen.
  Rect geometry(WindowId window);
  // A user's drag with the first button from `fromX, fromY` to `toX, toY` (screen
  // coordinates), through the XTEST extension. False without it. `holdMs` > 0: the
  // press is held that long before the pointer moves (a long-press drag), and the
  // pointer rests over the target before the release (a drag between processes needs
  // the target's answer first).
  bool drag(int fromX, int fromY, int toX, int toY, int holdMs = 0);
  // A user's drawn line with the first button held: pressed at the first point, moved
  // through each further one in five steps, released at the last. False without XTEST.
  bool stroke(const std::vector<std::pair<int, int>>& points);
  // Moves the pointer to `x, y` (screen coordinates). False without XTEST.
  bool pointTo(int x, int y);
  // A user's click with the first button at `x, y`: the pointer moves there, the press
  // and the release follow at once. Returns when the release was sent. False without
  // XTEST.
  bool click(int x, int y);
  // A user's mouse wheel over `x, y`: `notches` steps, down (towards the user) when
  // positive, up when negative (X's buttons 5 and 4). False without XTEST.
  bool scroll(int x, int y, int notches);
  // Puts a top-level window at `x, y` (screen coordinates) with that size, as a user
  // moving and resizing it would (the test display runs no window manager).
  void placeWindow(WindowId window, int x, int y, int width, int height);
  // Brings a top-level window to the top of the stack, as a user's click on it would
  // under a window manager.
  void raiseWindow(WindowId window);
  // What a window manager's close button sends: WM_DELETE_WINDOW.
  void requestClose(WindowId window);

 private:
  explicit TestDisplay(void* display);
  void* display_;
};

}  // namespace shell::testing
