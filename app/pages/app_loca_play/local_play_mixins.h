// The two faces of the device-recording controller that the tab's views find by type
// (with the tag "AppLocalPlayState"): the device list's, with its own fields, and the
// video panel's. Both are the `AppLocalPlayLogic` itself, which implements them.
#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "player_binding/player_modes.h"

namespace model {
class DeviceModel;
}
namespace widgets {
class AppDeviceLogic;
}

namespace pages {

class LocalDeviceListLogic {
 public:
  static constexpr const char* kTypeName = "LocalDeviceListLogic";
  explicit LocalDeviceListLogic(widgets::AppDeviceLogic& deviceLogic) : deviceLogic(deviceLogic) {}
  virtual ~LocalDeviceListLogic() = default;

  widgets::AppDeviceLogic& deviceLogic;
  core::Rx<QString> searchQuery{QString()};
  core::Rx<bool> showDatePicker{false};
  core::Rx<bool> calendarFloating{true};
  core::Rx<bool> showFileListPanel{false};
  core::Rx<std::shared_ptr<model::DeviceModel>> panelDevice;
  core::Rx<double> panelRight{0.0};
  core::Rx<bool> panelDragging{false};
  core::Rx<bool> panelClosing{false};

  // Starts the reload of the device's day and of its recording days on the registered
  // controller and returns at once.
  virtual void refreshDeviceRecordings(std::shared_ptr<model::DeviceModel> device) = 0;
  // The device's days with card, NVR or cached recordings, and the calendar marks of a
  // selected device.
  virtual QCoro::Task<void> fetchDeviceRecordingDates(std::shared_ptr<model::DeviceModel> device) = 0;
  // Forgets the device's days, calendar marks and colour slot.
  virtual void removeDeviceRecordingDates(const model::DeviceModel& device) = 0;
  virtual bool isDeviceSelected(const model::DeviceModel& device) const = 0;
  // The lowest free colour slot 0..3 (0 when all are held).
  virtual void assignDeviceColorIndex(const model::DeviceModel& device) = 0;
};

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
