/*
 * Holds one process-wide size function that set and install both replace, so the last call wins;
 * while it is empty, the size reads as 0 x 0.
 */
#include "model/view_model/main_window_size.h"

#include <utility>

namespace model {

namespace {

std::function<LogicalSize()>& source() {
  static std::function<LogicalSize()> installed;
  return installed;
}

}  // namespace

LogicalSize MainWindowSize::current() { return source() ? source()() : LogicalSize{}; }

void MainWindowSize::set(double width, double height) {
  source() = [size = LogicalSize{width, height}] { return size; };
}

void MainWindowSize::install(std::function<LogicalSize()> function) { source() = std::move(function); }

}  // namespace model
