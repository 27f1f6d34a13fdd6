// What the cell placement reads of the services around the live page: the live
// control states and live texture lists of the device video sync service, the device
// list's channel counts, and the extension windows' stream owners and contexts. The
// live page's controller implements it over those services; tests give a table.
#pragma once

#include <QCoroTask>
#include <optional>
#include <string>
#include <vector>

#include "pages/app_video_preview/live_extension_records.h"

namespace pages {

class LiveExtensionWindowContext;

// The device channel a live texture shows.
struct LiveCellStream {
  std::string deviceId;
  int channel = 0;
};

class LivePlacementSources {
 public:
  virtual ~LivePlacementSources() = default;

  // The `did` and `channel` of the live control state kept under `textureId`, or none
  // when there is none.
  virtual std::optional<LiveCellStream> streamOfTexture(int textureId) const = 0;
  // The device's live texture ids by channel (`deviceIdToVideoMapLivePlay`); empty when
  // it has none.
  virtual std::vector<int> liveTexturesOf(const std::string& deviceId) const = 0;
  // The live channels of a device that is not an NVR (normalLiveChannelCount of its
  // desktop entry); 1 when the device list has no entry for it.
  virtual int liveChannelCount(const std::string& deviceId) const = 0;
  // Whether a live extension window already plays the device.
  virtual bool extensionPlays(const std::string& deviceId) const = 0;
  // The extension window whose range holds a global position, or none.
  virtual const LiveExtensionWindowContext* extensionContextFor(int position) const = 0;
  // Hands a preview the main window has no room for to a live extension window; true
  // when a window took it.
  virtual QCoro::Task<bool> routePreview(LiveExtensionPreviewRequest request) = 0;
  // The grid view's index of a texture (getIndexByTextureId) while the page has a grid
  // view; none without one.
  virtual std::optional<int> gridIndexOfTexture(int /*textureId*/) const { return std::nullopt; }
};

}  // namespace pages
