// The two faces of the device-recording controller that the tab's views find by type
// (with the tag "AppLocalPlayState"): the device list's (local_device_list_logic.h) and
// the video panel's. Both are the `AppLocalPlayLogic` itself, which implements them.
#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "pages/app_loca_play/local_device_list/local_device_list_logic.h"
#include "player_binding/player_modes.h"

namespace model {
class DeviceModel;
}
namespace widgets {
class AppDeviceLogic;
}

namespace pages {

// What the grid's cells, the layout switcher and the page control ask of the tab.
class LocalVideoPanelLogic {
 public:
  static constexpr const char* kTypeName = "LocalVideoPanelLogic";
  virtual ~LocalVideoPanelLogic() = default;

  virtual std::vector<double> getSpeedList(int64_t textureId) const = 0;
  virtual void snapshoot(int64_t textureId) = 0;
  virtual void enterFullscreen(int playMode, int layoutIndex, std::optional<int64_t> txtId) = 0;
  virtual void handleSpeedChange(int64_t textureId, double speed) = 0;
  virtual void handleRecording(int64_t textureId, bool recording) = 0;
  virtual QCoro::Task<bool> handleAudioVolumeChange(int64_t textureId, int volume) = 0;
  virtual void handleAudioListen(int64_t textureId, bool on) = 0;
  // Pauses or resumes the device shown when the cell is among its replay cells.
  virtual QCoro::Task<void> handlePlayPause(int64_t textureId, bool play) = 0;
  virtual QCoro::Task<void> updatePlayerPage(int page, int layoutIndex) = 0;
  virtual QCoro::Task<void> handleLayoutChange(player_binding::LayoutMode mode) = 0;
  virtual QCoro::Task<void> handleVideoSwap(int from, int to) = 0;
  virtual void handleVideoTap(int position) = 0;
};

}  // namespace pages
