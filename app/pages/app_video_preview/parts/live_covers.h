// The live page's covers: the page's side of LiveCoverCapture (the player's snapshot,
// the signed-in user's cover folder, and the list entries to redraw). Owned by the
// page's controller; UI thread only.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <string>

#include "pages/app_video_preview/live_cover_capture.h"

namespace model {
class DeviceDesktop;
}
namespace player_binding {
class AppPlayerDesktop;
}

namespace pages {

class LiveCovers {
 public:
  explicit LiveCovers(player_binding::AppPlayerDesktop& player);
  ~LiveCovers();
  LiveCovers(const LiveCovers&) = delete;
  LiveCovers& operator=(const LiveCovers&) = delete;

  // The cover captures (pending paths, per-handle chains); made on first use.
  LiveCoverCapture& capture();
  // Schedules a cover capture of (entry, channel); without `refresh` a stored cover
  // larger than 512 bytes is shown as it is. Nothing once closed.
  QCoro::Task<void> updateLiveCover(std::shared_ptr<model::DeviceDesktop> entry, int64_t clientPtr, int channel,
                                    bool refresh = true, bool validateExtensionCover = false);
  // Tells every list entry of the device (and an NVR channel's model) about a new cover.
  void _notifyLiveCoverUpdated(model::DeviceDesktop& entry, int channel, const std::string& file);
  // The page closed: pending captures are dropped and no new one is scheduled.
  void close();

 private:
  player_binding::AppPlayerDesktop& player_;
  bool closed_ = false;
  std::unique_ptr<LiveCoverCapture> capture_;
};

}  // namespace pages
