// Hosts the engine in a widget: loads the app library, gives it the view and the
// messenger, and reports the first drawn frame. Qt Widgets; runner only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace engine {

class Engine;

class EngineHost {
 public:
  // `project_dir` holds the app library "libapp.so" (normally "data" beside the
  // executable). The arguments reach the app entry unchanged.
  EngineHost(std::string project_dir, std::vector<std::string> arguments);
  ~EngineHost();  // calls the app's shutdown export, then shuts the engine down

  // Creates the engine and the view (a widget to put into a window) and loads the
  // app library. False, with error() set, when the library or its entry is missing.
  [[nodiscard]] bool Create();
  const std::string& error() const;

  Engine* engine();
  QWidget* view();

  // Calls the app entry with the arguments and the view. Returns its result. The
  // first frame is reported once the view has been laid out and painted (or, for a
  // hidden window, on the next turn of the event loop after the entry returns).
  int RunApp();

  // Runs once, after the first frame.
  void SetFirstFrameCallback(std::function<void()> callback);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
