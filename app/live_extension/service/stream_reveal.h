// Bringing a stream's extension window forward: the device list's selection and page
// share's "locate" turn the window to the right page and focus it; only the newest
// focus request brings a window forward. A part of the window service; UI thread only.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "live_extension/service/window_scenes.h"
#include "live_extension/service/window_state_sync.h"
#include "live_extension/service/window_table.h"

namespace live_extension {

struct StreamRevealNeeds {
  const WindowTable& windows;
  WindowScenes& scenes;
  WindowStateSync& stateSync;
  std::string pipeName;
  std::shared_ptr<bool> alive;
};

class StreamReveal {
 public:
  explicit StreamReveal(StreamRevealNeeds needs) : needs_(std::move(needs)) {}

  // Cells per page of a layout type; 64 for an unknown one.
  static int layoutPageSize(int layoutType);
  // Starts a new focus request and voids every older one in the windows. Answers the
  // new request's number.
  int64_t cancelPendingStreamFocusRequests();
  QCoro::Task<bool> revealSelectedStream(std::string deviceId, std::optional<int> channel, bool matchChannel,
                                         bool activeTextureOnly);
  QCoro::Task<bool> revealSharedPage(int basePosition, int capacity, int layoutType, int page, int windowId);

 private:
  // "focus" while `focusRequest` is the newest, else "syncScene"; true for "focus".
  bool sendSceneToWindow(const ExtensionWindow& window, int64_t focusRequest, int64_t texture);

  StreamRevealNeeds needs_;
  int64_t streamFocusRequestSequence_ = 0;  // the newest focus request; only grows
};

}  // namespace live_extension
