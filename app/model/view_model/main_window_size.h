// The main window's logical size, the source of W and H for the AI area geometry.
// The main window installs a function that reports its size; until then (and in
// tests) the AI detection page sets a fixed size. Read at every transform: nothing
// about the window is kept in a model. UI thread only.
#pragma once

#include <functional>

namespace model {

struct LogicalSize {
  double width = 0.0;
  double height = 0.0;
};

class MainWindowSize {
 public:
  // The size now.
  static LogicalSize current();
  // A fixed size, replacing any installed function.
  static void set(double width, double height);
  // A function asked at every read (the main window's logical size).
  static void install(std::function<LogicalSize()> source);
};

}  // namespace model
