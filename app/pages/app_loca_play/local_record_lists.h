// The device-recording tab's record lists: a selected device's day of card or NVR
// recordings (with the copies cached on disk) as typed timeline entries, the record-type
// filter over them, the recording days and calendar marks, colour slots, the questions
// the replay and the AI commands ask of a timeline, and the replay cover. A part of
// `AppLocalPlayLogic`, which owns it; every await is guarded on the part.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QRgb>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "core/clock.h"
#include "pages/app_loca_play/app_loca_play_state.h"
#include "pages/app_loca_play/local_record_entries.h"
#include "widgets/device_list/nvr_compatible_info.h"

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model
namespace player_binding {
class AppPlayerDesktop;
}
namespace widgets {
class AppDeviceLogic;
class DeviceVideoSyncService;
}  // namespace widgets

namespace pages::local_play {

class LocalRecordLists final : public QObject {
  Q_OBJECT
 public:
  // Whether a cache or export of the device writes the file at `path`.
  using CacheFileInUse = std::function<bool(const std::string& deviceId, const std::string& path)>;

  // The device list is looked up at every use: a controller kept for the process
  // outlives the device list it was made beside.
  LocalRecordLists(AppLocalPlayState& state, player_binding::AppPlayerDesktop& player, CacheFileInUse inUse);
  ~LocalRecordLists() override;

  // The selected day of the device: the card list (IRecordFileProvider) or the NVR
  // channel's (woken first), the cached copies the device no longer lists, the entries
  // and the filter. False when a step failed: the timeline stays empty and the load
  // time is not recorded.
  QCoro::Task<bool> loadDeviceRecordings(std::shared_ptr<model::DeviceModel> device);
  // Starts the load of every selected device without waiting.
  void refreshAllDeviceRecordings();
  void fetchDeviceRecordingDates(const model::DeviceModel& device);
  void removeDeviceRecordingDates(const model::DeviceModel& device);
  bool isDeviceSelected(const model::DeviceModel& device) const;
  void assignDeviceColorIndex(const model::DeviceModel& device);
  QRgb getDeviceColorById(const std::string& deviceId) const;
  std::optional<std::string> getDevNameBytxtId(int64_t textureId) const;

  // The filter of the legend.
  std::vector<int> localReplayAvailableRecordTypes() const;
  void toggleLocalReplayRecordType(int type);
  bool isLocalReplayRecordTypeVisible(int type) const;
  void _setLocalReplayTimelineRecordings(const std::string& deviceId, Timeline entries);
  void _applyLocalReplayTimelineFilter();

  // What the AI commands read.
  static nlohmann::ordered_json _localReplayFileData(const widgets::RecordFileTimeline& entry);
  // The first 12 entries that are not picture-only, by start, with their clock texts.
  static nlohmann::ordered_json _localReplayTimelineRanges(const Timeline& entries);
  // The file at the second, and the one local day (pages/common/replay_timeline_lookup.h).
  static std::optional<widgets::RecordFileTimeline> _findLocalReplayTimelineFileAt(const Timeline& entries,
                                                                                  int secondOfDay);
  static bool _isSameReplayDate(const QDateTime& a, const QDateTime& b);
  static nlohmann::ordered_json _localReplayDeviceData(const widgets::NvrCompatibleInfo& info);
  bool _isDeviceLocalReplayPlaying(const widgets::NvrCompatibleInfo& info) const;

  // One second on, the player's snapshot of the replay becomes the device's (or NVR
  // channel's) replay cover "local_<id>[_<n>].jpg" in its live cover folder.
  void updateRecordCover(std::shared_ptr<model::DeviceDesktop> desktop, int64_t handle, int64_t channel);
  // Stops the cover delays (the controller's close).
  void close();

 private:
  widgets::AppDeviceLogic* deviceList() const;
  widgets::DeviceVideoSyncService& sync() const;
  QCoro::Task<std::optional<RecordFiles>> dayRecordList(std::shared_ptr<model::DeviceModel> device,
                                                        widgets::NvrCompatibleInfo info, QDate day);
  QCoro::Task<std::string> cacheFolder();
  void markCalendar(core::RxMap<std::string, AppLocalPlayState::DeviceIds>& map, const std::vector<QDateTime>& days,
                    const std::string& deviceId, bool selected);

  AppLocalPlayState& state_;
  player_binding::AppPlayerDesktop& player_;
  CacheFileInUse inUse_;
  std::vector<core::TimerHandle> coverDelays_;
};

// The replay cover's file name: "local_<id>.jpg" for channel 0 of a camera (none for
// another channel), "local_<id>_<n>.jpg" for channel n of an NVR; none for an id that
// is no plain file name.
std::optional<QString> localReplayCoverFileName(const std::string& deviceId, bool isNvr, int64_t channel);

}  // namespace pages::local_play
