// The device list's face of the device-recording controller (AppLocalPlayLogic, which
// mixes this class in and registers it under this type with the tag "AppLocalPlayState"):
// the list's own interface state (search, date picker, the slide-in file panel of one
// item) and the user's actions in the list, turned into selection changes, replay stops
// and resumes, and day changes on the page state.
//
// An item is a camera or one NVR channel, keyed by its NvrCompatibleInfo's deviceId (the
// camera's id, or the NVR's id, "_" and the channel index); NVR hosts are never selected.
// The delays of the slide panel and of a channel's one reload retry run on core::Clock,
// are guarded by the controller and end when it closes.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QtGui/qrgb.h>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/rx.h"
#include "pages/common/replay_device_list_state.h"

namespace model {
class DeviceModel;
class DeviceDesktop;
}  // namespace model
namespace widgets {
class AppDeviceLogic;
}

namespace pages {

class AppLocalPlayLogic;

class LocalDeviceListLogic : public ReplayDeviceListState {
 public:
  static constexpr const char* kTypeName = "LocalDeviceListLogic";
  static constexpr std::chrono::milliseconds kChannelReloadDelay{800};

  explicit LocalDeviceListLogic(widgets::AppDeviceLogic& deviceLogic) : ReplayDeviceListState(deviceLogic) {}

  // The list's fields (deviceLogic, searchQuery, showDatePicker, calendarFloating, and the
  // slide panel's showFileListPanel, panelDevice, panelRight, panelDragging, panelClosing)
  // and the search and picker switches are ReplayDeviceListState's.

  // --- Selection and playback ---
  // Selects or deselects a camera or NVR channel: an item without recording days is only
  // ever deselected; a fifth item is refused with "选择限制"; a second channel of an NVR
  // whose firmware lacks multi-channel playback is refused with "NVR固件不支持".
  QCoro::Task<void> toggleDeviceSelection(std::shared_ptr<model::DeviceModel> device);
  // Loads a newly selected item's day and days; an NVR channel whose summary holds the
  // page's day but whose timeline came back empty is reloaded once, 800 ms later.
  QCoro::Task<void> selectDevice(std::shared_ptr<model::DeviceModel> device);
  // Deselects and stops an item.
  void clearPlay(std::shared_ptr<model::DeviceModel> device);
  // Stops an item's replay and keeps it selected.
  void stopRecord(std::shared_ptr<model::DeviceModel> device);
  // Stops one NVR channel: its slot, its cached file, or the whole NVR when it was the last.
  void stopNvrRecordPlay(std::shared_ptr<model::DeviceModel> channel);
  // Resumes at the item's last position when a timeline file holds it.
  QCoro::Task<void> continueRecordPlay(std::shared_ptr<model::DeviceModel> device);
  // Merges the item's recording days, then whether it has any.
  QCoro::Task<bool> deviceHasRecordings(std::shared_ptr<model::DeviceModel> device);
  // The row subtitle of a recording state (0 off line, 1 none, 2 on the device, 3 only
  // cached here; anything else "未知状态"), translated.
  static QString getItemSubTitle(int recordingState);
  // The recording state of an item's row (the sync service's entry; 1 when missing).
  int recordingStateOf(const std::string& deviceKey) const;
  // Highlights a channel of the NVR host (-1: none).
  void selectedNvrDevice(model::DeviceDesktop& host, int64_t channel = -1);
  // Folds or unfolds the host's channel list; unfolding asks for fresh channel lists.
  void expandedToggledNvrDevice(model::DeviceDesktop& host);
  // Puts the id on the clipboard and says whether that worked.
  void copyDeviceId(const QString& id);

  // --- The file-list slide panel (width: the device list's) ---
  // Ignored while closing; otherwise present just outside the right edge, sliding in
  // after the next frame.
  void openFileListPanel(std::shared_ptr<model::DeviceModel> device, double width);
  // Ignored while closing; otherwise slides out and is gone 260 ms later.
  void closeFileListPanel(double width);

  // --- Days ---
  // A day picked in the calendar: the page's day; a floating picker closes; the selected
  // items reload.
  void selectSingleDate(const QDateTime& day);
  // The calendar now shows the month starting at `monthStart`: the selected NVR channels'
  // summaries are refreshed one after the other; the page's day stays.
  QCoro::Task<void> selectedDate(const QDateTime& monthStart);
  // Refreshes every listed device's recording-day summary, not awaited.
  void refreshData();

  // --- The controller's own operations that the list uses ---
  // Starts the reload of the device's day and of its recording days and returns at once.
  virtual void refreshDeviceRecordings(std::shared_ptr<model::DeviceModel> device) = 0;
  // The device's days with card, NVR or cached recordings, and the calendar marks of a
  // selected device.
  virtual QCoro::Task<void> fetchDeviceRecordingDates(std::shared_ptr<model::DeviceModel> device) = 0;
  // Forgets the device's days, calendar marks and colour slot.
  virtual void removeDeviceRecordingDates(const model::DeviceModel& device) = 0;
  virtual bool isDeviceSelected(const model::DeviceModel& device) const = 0;
  // The lowest free colour slot 0..3 (0 when all are held).
  virtual void assignDeviceColorIndex(const model::DeviceModel& device) = 0;
  // The item's colour (its slot's), for check boxes, dots and calendar marks.
  virtual QRgb getDeviceColorById(const std::string& deviceKey) const = 0;

 protected:
  // Ends the panel's and the retry's pending delays; the controller's close calls it.
  void closeDeviceList();

 private:
  AppLocalPlayLogic& controller();
  const AppLocalPlayLogic& controller() const;

  std::map<std::string, core::TimerHandle> channelRetries_;  // by item key
};

}  // namespace pages
