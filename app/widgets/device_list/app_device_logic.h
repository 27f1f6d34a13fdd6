// The device-list controller shared by the live page, both replay pages, the device
// management window, the add-device page and the AI command service: it loads and
// connects the account's devices with their desktop entries, refreshes every status
// periodically, turns NVR heartbeats into channel states, filters and sorts the list
// per play mode and writes each row's status text. Registered under its row roles
// with the tag "AppDeviceState"; UI thread only.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/subscription.h"
#include "core/super_put_controller.h"
#include "model/pc_utils/desktop_play_mode.h"
#include "model/view_model/device_enums.h"
#include "widgets/device_list/app_device_state.h"
#include "widgets/device_list/nvr_compatible_info.h"
#include "widgets/device_list/row_logic_roles.h"

namespace model {
class DeviceModel;
class DeviceDesktop;
class RecordFileModel;
class CloudVideoGroupModel;
}  // namespace model

namespace widgets {
namespace nvr_heartbeat {
struct NvrBeat;
struct ChannelNetwork;
}  // namespace nvr_heartbeat

class AppDeviceLogic : public core::SuperPutController<AppDeviceState>,
                       public ListBatteryLogic,
                       public ListSignalLogic,
                       public ThumWifiLogic,
                       public ThumWiredLogic {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "AppDeviceLogic";
  using ModelPtr = std::shared_ptr<model::DeviceModel>;
  using ModelList = std::vector<ModelPtr>;
  using DesktopPtr = std::shared_ptr<model::DeviceDesktop>;
  using ChannelModelMap = std::map<std::string, ModelList>;

  AppDeviceLogic();
  ~AppDeviceLogic() override;

  void onInit() override;
  void onClose() override;

  // ---- filters and lookups ----
  void selectFilter(const std::string& filterId);
  // Stores the keyword under the active play mode and recomputes the list.
  void setSearchKeyword(const std::string& keyword);
  NvrCompatibleInfo getNvrCompatibleInfo(const model::DeviceModel& model) const;
  NvrCompatibleInfo getNvrCompatibleInfoById(const std::string& id) const;
  // The entry of a device id or of an NVR channel id ("<nvr>_<n>"); null when none.
  DesktopPtr getDModelById(const std::string& id) const;
  // An int as it is, another number truncated, a decimal text parsed; else none.
  static std::optional<int64_t> _readInt(const nlohmann::json& value);

  // ---- loading and connecting ----
  // fresh: a fresh list is wanted (no cached copy).
  QCoro::Task<void> loadDevices(bool fresh);
  QCoro::Task<void> connectDevice(ModelPtr model);
  QCoro::Task<void> connectApDevice(ModelPtr model);
  // Batches of 4; a batch starts when every connect of the one before has ended.
  QCoro::Task<void> _connectP2pDevicesInBatches(ModelList devices);
  QCoro::Task<void> _ensureInitialNvrConnections(ModelList devices);
  static bool _shouldReconnectP2p(const model::DeviceModel& model);
  // A new entry for the device carrying the previous entry's view settings over.
  DesktopPtr _buildDesktopDevice(const ModelPtr& device, const ChannelModelMap& channels, const std::string& coverDir,
                                 const std::map<std::string, DesktopPtr>& previous);
  std::map<std::string, DesktopPtr> _snapshotDesktopDevices() const;
  // Puts each channel model with a connection state into its slot of the NVR's entry.
  static void _fillNvrChannelSlots(model::DeviceDesktop& entry, const ModelList& channels);
  void _syncFilteredDevicesAfterDeviceSourceChanged();
  static std::optional<int> _parseNvrChannel(const std::string& channelId);
  // The signed-in user's live-cover folder (app data / user id / "cacheCover").
  QCoro::Task<std::string> _ensureCurrentUserCoverDirLive();
  QCoro::Task<void> checkTurkishLimit(ModelList devices);
  QCoro::Task<std::optional<bool>> isSupportTurkish(ModelList devices);

  // ---- periodic refresh ----
  QCoro::Task<void> refreshData();
  // Returns at once while a load or another refresh runs; the first failure of the
  // per-device work is passed on once all of it has ended.
  QCoro::Task<void> refreshAllDevice();
  QCoro::Task<void> _refreshAlarmState(ModelPtr model);
  QCoro::Task<void> checkLocalwifisign(ModelPtr model);
  QCoro::Task<void> _refreshWiFiDeviceWiFiInfo(ModelPtr model);
  QCoro::Task<void> _refreshNvrChannelNetworkModeIfNeeded(ModelPtr channel);
  bool _shouldRefreshNvrChannelNetworkMode(const model::DeviceModel& channel) const;
  static bool _hasNvrChannelNetworkModeInfo(const model::DeviceModel& channel);
  // True while a periodic refresh loop runs in the process on the clock in use.
  static bool refreshLoopRunning();

  // ---- NVR heartbeat ----
  void _applyNvrHeartStatus(model::DeviceModel& nvr, const nlohmann::json& heart);
  void _applyNvrChannelNetworkStatus(model::DeviceModel& channel, const nlohmann::json& channelInfo);

  // ---- filtering, sorting and scrolling ----
  std::vector<DesktopPtr> updateFilteredDevices();
  model::DesktopPlayMode _activeDeviceListPlayMode() const;
  const std::vector<DesktopPtr>& getFilteredDevices() const;
  QCoro::Task<void> sortDevicesRefresh();
  void scrollToSelectedDevice(int index, bool useReplayNvrHeight = false);
  void scrollToReplayDevice(const model::DeviceModel& model);
  // The offset that centres the row in the list view; -1 when the row is not shown.
  int scrollTargetFor(int index, bool useReplayNvrHeight);

  // ---- status texts ----
  std::string getDeviceStatusText(model::DeviceOnLineState onLine, model::DeviceConnectState connect) const;
  std::string getStateStr(model::DeviceModel& model);
  std::string _getText(model::DeviceModel& model, model::DeviceOnLineState onLine, model::DeviceConnectState connect);
  QCoro::Task<void> getShowAOVMode(ModelPtr model);
  static int _simCardOffLine(std::optional<double> remaining, const std::optional<std::string>& status,
                             std::optional<int64_t> code);

  // ---- lookups for the pages ----
  // The device's base information for the native player, keys in their order.
  nlohmann::ordered_json getBaseInfo(const model::DeviceModel& model, bool isNvr) const;
  QCoro::Task<void> updateRecordTypeSearchDate(std::string deviceId);

  // ---- record-day summaries (record_day_summary.cpp) ----
  using DateList = std::vector<QDateTime>;
  // The days of a device or NVR channel as local midnights, ascending: card or NVR days
  // (neither flag), cached device-recording days (local), cached cloud days (both), or
  // the cloud days as they are kept (cloud only). None for no days. Entries that are no
  // eight-digit day are skipped.
  std::optional<DateList> getRecordTypeSearchDate(const std::string& id, bool local, bool cloud) const;
  // Every device of the list, one after another.
  QCoro::Task<void> updateAllRecordTypeSearchDate();
  // Every channel of the NVR's entry, one after another, read without the cache.
  QCoro::Task<void> updateRecordTypeSearchDateNvrSummary(std::string nvrId);
  // The channel's days of the month of selectDateLocalPlay (kept 300 s unless not
  // useCache) and its presence code; false when no code was written.
  QCoro::Task<bool> updateRecordTypeSearchDateChildNvrSummary(ModelPtr channel, bool useCache = true);
  QCoro::Task<DateList> getNvrSummaryMonthDate(std::string nvrId, int channel, int mask, int month, int year);
  // The day folders of the device's (or channel's) cache that hold a cached recording,
  // into listDatesLocal (cloud: listCloudDatesLocal). A missing folder or a failing scan
  // keeps what the map had.
  QCoro::Task<void> updateLocalRecordTypeSearchDate(std::string id, bool cloud);
  // The signed-in user's cache folder of device (cloud) recordings, kept until
  // invalidated; fails without a signed-in user.
  QCoro::Task<core::Result<std::string>> getRecordLocalDir(bool isCloud = false);
  void invalidateRecordLocalDir(bool cloud, bool local);
  static std::string yyyymmdd(const QDateTime& date);
  // The full path of a cached recording of the device by its name or path, with or
  // without ".kq"; none when it is not cached.
  QCoro::Task<std::optional<std::string>> checkRecordFileLocalExists(std::string name, std::string id,
                                                                     bool isCloud = false);
  static std::string _recordCacheFileName(const std::string& path);
  static std::string _recordCacheMatchName(const std::string& name);

  // ---- cloud record days (cloud_day_summary.cpp, message_day_summary.cpp) ----
  using CloudGroups = std::vector<std::shared_ptr<model::CloudVideoGroupModel>>;
  using MessageDays = std::map<std::string, DateList>;  // upper-case device id -> days
  QCoro::Task<void> getTabDetailCloudLicenseKey(ModelPtr model);
  QCoro::Task<void> updateCloudDateSource(ModelPtr model);
  QCoro::Task<void> _requestUniteCloudSummaryIfNeeded(ModelPtr model, std::shared_ptr<DateList> days,
                                                      std::shared_ptr<DateList> existingDays);
  QCoro::Task<void> _requestMessageCloudSummaryIfNeeded(ModelPtr model, std::shared_ptr<DateList> days,
                                                        std::shared_ptr<DateList> existingDays);
  // The message days of the signed-in user's devices, kept 90 s per user; callers
  // meanwhile share the request in flight.
  QCoro::Task<MessageDays> _loadMessageCloudSummaries(std::string deviceId);
  // Never throws: a failure gives an empty list per device.
  QCoro::Task<MessageDays> _requestMessageCloudSummaries(int64_t userId, std::string authKey,
                                                         std::set<std::string> deviceIds);
  void _markDeviceAsUniteCloud(model::DeviceModel& model);
  static bool _shouldProbeUniteCloud(const model::DeviceModel& model);
  // The cloud recordings of one day, merged from the services that apply, kept per day
  // in filterMap (an empty day is asked again).
  QCoro::Task<CloudGroups> dealGetCloudVideoOneDay(ModelPtr model, QDateTime day, bool refresh, bool allowUnite);
  QCoro::Task<CloudGroups> _requestCloudAovVideoOneDayWithUniteFallback(ModelPtr model, QDateTime day, int cycle,
                                                                         bool allowUnite);
  QCoro::Task<CloudGroups> _requestUniteCloudVideoOneDayIfNeeded(ModelPtr model, QDateTime day);

  // ---- NVR record files and channel covers (nvr_record_files.cpp) ----
  using RecordFiles = std::vector<std::shared_ptr<model::RecordFileModel>>;
  // The channel's recordings of a day the summary lists, kept 180 s; an NVR that
  // answers nothing is asked ten more times 300 ms apart.
  QCoro::Task<RecordFiles> getNvrRecordFile(std::string nvrId, int channel, int mask, QDateTime day);
  // Asks for a cover of a channel without one, at most three times until the count is
  // reset; the cover arrives later in the channel's backgroundImage.
  void getNVRSnapshop(const std::string& nvrId, ModelPtr channel, int index, bool useCached);

  // Saves the picture of a cell (texture id; play mode 0 live, 1 record, 2 cloud) as a
  // JPEG in the user's snapshot folder; at most one request a second.
  QCoro::Task<void> snapshoot(int64_t cell, int mode);
  // The signed-in user's snapshot folder (application data / user id / "Snapshots").
  static std::optional<std::string> snapshotFolder();

 private:
  void _setupPeriodicRefresh();
  // Waits for `owner`, the controller that started the loop and then the one of each
  // pass: when it goes, the loop ends.
  static QCoro::Task<void> runRefreshLoop(uint64_t loop, QPointer<AppDeviceLogic> owner);
  QCoro::Task<void> refreshEveryDevice();
  QCoro::Task<void> loadDeviceSteps(bool fresh);
  QCoro::Task<void> loadFailurePath();
  ChannelModelMap channelModelMap() const;
  void rebuildDesktopDevices(const std::string& coverDir);
  QCoro::Task<void> rebuildLists(ModelList devices);
  QCoro::Task<void> onDeviceProviderChanged();
  QCoro::Task<void> onNvrChannelsChanged(std::string nvrId);
  QCoro::Task<void> onNvrHeartbeat(std::string nvrId, std::string heartbeatText);
  ModelPtr sharedModelOf(const model::DeviceModel& model) const;
  static void applyNvrBeat(model::DeviceModel& nvr, const nvr_heartbeat::NvrBeat& beat);
  static void applyChannelNetwork(model::DeviceModel& channel, const nvr_heartbeat::ChannelNetwork& network);
  QCoro::Task<void> ensureAovState(ModelPtr model);
  void setRecordPresence(const std::string& id, int code);

  struct Private;
  std::unique_ptr<Private> d_;
};

}  // namespace widgets
