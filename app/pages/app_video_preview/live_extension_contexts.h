// The live extension window service's view of its windows' contexts: the contexts of
// the open connections (by window id, in the order the windows were added) and of the
// launches still waiting for their hello, and the lookups and bulk updates the live
// page asks of them before it starts, stops, moves or selects a stream. The service
// owns the contexts; a change the windows must see is announced through
// `scheduleStateSync`. UI thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/app_video_preview/live_extension_window_context.h"

namespace pages {

class LiveExtensionContexts {
 public:
  using Context = std::shared_ptr<LiveExtensionWindowContext>;

  explicit LiveExtensionContexts(int primaryCellCount = 64) : primaryCellCount_(primaryCellCount) {}

  // Asks for a state sync to the windows (the service's debounced sync).
  std::function<void()> scheduleStateSync = [] {};

  // The tables: connected windows and pending launches, each in the order added.
  void addConnected(Context context);
  void addPending(Context context);
  const std::vector<Context>& connected() const { return connected_; }
  const std::vector<Context>& pending() const { return pending_; }

  // The first context (connected, then pending) whose range holds the position.
  LiveExtensionWindowContext* contextForPosition(int position) const;
  // Whether a window that is not closing plays the device.
  bool hasStreamOwner(const std::string& deviceId) const;
  std::map<int, int> releaseNormalStreamOwnersForDevice(const std::string& deviceId);
  std::map<int, int> releaseNvrStreamOwnersForDevice(const std::string& deviceId, std::optional<int> channel);
  // A window range [base, base + 64) fits beside the main window and the others.
  static bool isSafeExtensionRange(int basePosition, const std::vector<const LiveExtensionWindowContext*>& others,
                                   int primaryCellCount);
  bool isSafeExtensionContext(const LiveExtensionWindowContext& context) const;
  // The global position of a texture in a connected window; -1 when none shows it.
  int positionForTexture(int textureId) const;
  void attachTextureAtPosition(int position, int textureId, int channel, const std::optional<std::string>& deviceId,
                               bool isNvr);
  bool replaceExtensionTexture(int oldTextureId, int newTextureId);
  void syncSelectedStreams(const std::string& deviceId, bool matchChannel, std::optional<int> channel = std::nullopt);

 private:
  std::vector<LiveExtensionWindowContext*> all() const;
  std::map<int, int> releaseForDevice(const std::string& deviceId, bool isNvr, std::optional<int> channel);

  int primaryCellCount_;
  std::vector<Context> connected_;
  std::vector<Context> pending_;
};

}  // namespace pages
