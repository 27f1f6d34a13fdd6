// The window's drop target for live views dragged from another process's window: while
// it lives, the runner's drag calls ("dragEnter", "dragOver", "dragLeave", "drop") reach
// the page state's drop handling through the process's drag service.
#pragma once

namespace live_extension {

class LiveExtensionWindowPageState;
class WindowsCrossWindowDragService;

class CrossWindowDropRegistration {
 public:
  CrossWindowDropRegistration(WindowsCrossWindowDragService& service, LiveExtensionWindowPageState& state);
  ~CrossWindowDropRegistration();
  CrossWindowDropRegistration(const CrossWindowDropRegistration&) = delete;
  CrossWindowDropRegistration& operator=(const CrossWindowDropRegistration&) = delete;

 private:
  WindowsCrossWindowDragService& service_;
};

}  // namespace live_extension
