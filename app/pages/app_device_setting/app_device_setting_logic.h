// The device settings page's controller: the page state and the eight cells it owns,
// registered under each cell's type with the state's tag so that each row view finds
// its cell; the load that runs for every selection; and the AOV lock-out the
// night-vision cell asks. Runs of the load may overlap (a selection changes while one
// waits); each run writes only while the selection it started for is still current.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/rx.h"
#include "core/subscription.h"
#include "core/super_put_controller.h"
#include "model/interface/provider_types.h"
#include "pages/app_device_setting/app_device_setting_state.h"
#include "pages/app_device_manage/device_setting_delete.h"
#include "pages/app_device_setting/device_wifi_logic.h"
#include "pages/app_device_setting/double_sim_logic.h"
#include "pages/app_device_setting/event_notification_logic.h"
#include "pages/app_device_setting/nvr_channel_list_logic.h"
#include "pages/app_device_setting/nvr_relay_wifi_logic.h"
#include "pages/app_device_setting/nvr_storage_logic.h"
#include "pages/app_device_setting/nvr_time_zone_logic.h"
#include "pages/app_device_setting/widgets/call_mode/call_mode_logic.h"
#include "pages/app_device_setting/widgets/device_name/device_name_logic.h"
#include "pages/app_device_setting/widgets/light_interference/light_interference_logic.h"
#include "pages/app_device_setting/widgets/other_setting/other_setting_logic.h"
#include "pages/app_device_setting/widgets/pilot_lamp/pilot_lamp_logic.h"
#include "pages/app_device_setting/widgets/screen_flipping/screen_flipping_logic.h"
#include "pages/app_device_setting/widgets/video_manage/video_manage_logic.h"
#include "pages/app_device_setting/widgets/volume/volume_logic.h"

namespace pages {

class AppDeviceSettingLogic final : public core::SuperPutController<AppDeviceSettingState>,
                                    public AppDeviceSettingDelete {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "AppDeviceSettingLogic";

  // The device-management controller must be registered already.
  AppDeviceSettingLogic();
  ~AppDeviceSettingLogic() override;

  void onInit() override;
  // After the page's first frame.
  void onReady();
  void onClose() override;

  QCoro::Task<void> _initData();
  // True when AOV mode blocks the change (after its message was closed).
  QCoro::Task<bool> isShowAovModeDialog();
  void clickCheck();
  static std::optional<int64_t> _readInt(const model::Json& value);
  static std::optional<int64_t> _readIntValue(const model::Json& value) { return _readInt(value); }

  // The NVR host's indicator light as the NVR reports it.
  QCoro::Task<void> getNvrLed();

  // Firmware of the NVR host: 1 s after it is called the newest version is asked for (not
  // awaited); updateDevice starts the upgrade (firmware_upgrade_start.h), nothing while
  // one installs.
  QCoro::Task<void> getServiceVer();
  QCoro::Task<void> updateDevice();
  // The firmware dialog of the shown device over `context` (the software-version cell).
  void clickFirmwareCell(QWidget* context);

  // The Wi-Fi of the shown device (forwarded to its part).
  bool shouldShowWifiSetting(const model::DeviceDesktop* entry) const { return wifi_->shouldShowWifiSetting(entry); }
  std::shared_ptr<model::DeviceModel> wifiSettingTargetDevice(const model::DeviceDesktop* entry) const {
    return wifi_->wifiSettingTargetDevice(entry);
  }
  QCoro::Task<void> refreshDeviceWifiData(bool showToast = false) { return wifi_->refreshDeviceWifiData(showToast); }
  QCoro::Task<bool> setDeviceWifi(model::WifiMode mode) { return wifi_->setDeviceWifi(std::move(mode)); }
  void _resetWifiSettingState() { wifi_->_resetWifiSettingState(); }
  DeviceWifiLogic& wifi() { return *wifi_; }

  // The dual-SIM switch (forwarded to its part).
  QCoro::Task<void> refreshDoubleSimSupportAndStatus() { return doubleSim_->refreshDoubleSimSupportAndStatus(); }
  QCoro::Task<bool> changeCurrentSim(int value) { return doubleSim_->changeCurrentSim(value); }
  DoubleSimLogic& doubleSim() { return *doubleSim_; }

  // The network section: the Wi-Fi tile for an entry that is not an NVR host.
  bool shouldShowWifiNetworkTile(const model::DeviceDesktop* entry) const;
  bool shouldShowNetworkSettings(const model::DeviceDesktop* entry) const {
    return shouldShowWifiNetworkTile(entry) || doubleSim_->shouldShowDoubleSimSwitch(entry);
  }

  // The NVR host's first disk and its format (forwarded to its part).
  QCoro::Task<void> getNVRStorageInfo() { return storage_->getNVRStorageInfo(); }
  void setNVRStorageInfo() { storage_->setNVRStorageInfo(); }
  QCoro::Task<void> nvrRelayDiskFormat(bool isShowConfirm = true, std::optional<std::string> userpsw = std::nullopt,
                                       std::optional<bool> isBack = std::nullopt) {
    return storage_->nvrRelayDiskFormat(isShowConfirm, std::move(userpsw), isBack);
  }
  NvrStorageLogic& storage() { return *storage_; }

  // The access point the NVR host runs for its cameras (forwarded to its part).
  QCoro::Task<void> nvrRelayGetWifiInfo() { return relayWifi_->nvrRelayGetWifiInfo(); }
  void setNvrRelayWifiChn(int channel) { relayWifi_->setNvrRelayWifiChn(channel); }
  void setNvrRelayWifi5GChn(bool automatic, int channel) { relayWifi_->setNvrRelayWifi5GChn(automatic, channel); }
  void setNvrRelayWifiChnAdaptive() { relayWifi_->setNvrRelayWifiChnAdaptive(); }
  void setNvrRelayArea(int area) { relayWifi_->setNvrRelayArea(area); }
  NvrRelayWifiLogic& relayWifi() { return *relayWifi_; }

  // The NVR host's time zone and clock (forwarded to its part).
  QCoro::Task<void> setNvrTimeZone(NvrTimeZoneItem item, std::function<void()> closeSheet) {
    return timeZone_->setNvrTimeZone(std::move(item), std::move(closeSheet));
  }
  QCoro::Task<void> syncNvrTime() { return timeZone_->syncNvrTime(); }
  NvrTimeZoneLogic& timeZone() { return *timeZone_; }

  // The NVR host's cameras (forwarded to its part): the channel list, the add-camera
  // dialog with the NVR's automatic adding, the help sheet.
  void getCnlModelList() { channelList_->getCnlModelList(); }
  QCoro::Task<void> goAddChild(QWidget* context) { return channelList_->goAddChild(context); }
  QCoro::Task<void> showAddNvrChannelDialog(QWidget* context) { return channelList_->showAddNvrChannelDialog(context); }
  QCoro::Task<void> autoAdd() { return channelList_->autoAdd(); }
  void nvrListen() { channelList_->nvrListen(); }
  QCoro::Task<void> showNoFindDevice(QWidget* context) { return channelList_->showNoFindDevice(context); }
  NvrChannelListLogic& channelList() { return *channelList_; }
  // Removes the camera of the shown NVR's channel after "确认删除".
  QCoro::Task<void> delChnModel(int64_t channel);

  // Reboot, rename and delete from the page. changeIpcName: true when renamed, false
  // when refused (a channel model whose nvrId has no channel number included), none when
  // the name was not accepted here.
  QCoro::Task<std::optional<bool>> changeIpcName(std::shared_ptr<model::DeviceModel> device, std::string name);
  QCoro::Task<void> systemReboot();
  QCoro::Task<void> deleteClick() override;
  // The name dialog for a model: its name as the title, a field and "取消"/"确定";
  // "确定" renames through changeIpcName and closes only once it succeeded.
  void showEditNameDialog(std::shared_ptr<model::DeviceModel> device);
  void _cleanupOfflineNvrDevice(const std::shared_ptr<model::DeviceDesktop>& desktop);
  // The widget whose window the delete dialog and the loading mask cover.
  void setDialogContext(QWidget* context) { dialogContext_ = context; }

  // The event push and reminder interval (forwarded to its part).
  QCoro::Task<void> refreshEventNotificationPushState() { return eventNotification_->refreshEventNotificationPushState(); }
  QCoro::Task<void> refreshLocalNotificationIntervalState() {
    return eventNotification_->refreshLocalNotificationIntervalState();
  }

  core::Rx<bool> deleteFlag{false};
  core::Rx<bool> rebootFlag{false};
  // A deletion of the selected device runs, from this page or the management list.
  bool deletionRunning() const;

  PilotLampLogic& pilotLamp() { return *pilotLamp_; }
  VolumeLogic& volume() { return *volume_; }
  DeviceNameLogic& deviceName() { return *deviceName_; }
  VideoManageLogic& videoManage() { return *videoManage_; }
  ScreenFlippingLogic& screenFlipping() { return *screenFlipping_; }
  LightInterferenceLogic& lightInterference() { return *lightInterference_; }
  OtherSettingLogic& otherSetting() { return *otherSetting_; }
  CallModeLogic& callMode() { return *callMode_; }
  EventNotificationLogic& eventNotification() { return *eventNotification_; }

  // How many loads started; a run whose number is no longer the latest writes nothing.
  uint64_t loadGeneration() const { return loadGeneration_; }

 private:
  void initPut();
  // The run is still the latest and its selection the current one.
  bool isCurrentLoad(uint64_t generation, const std::shared_ptr<model::DeviceDesktop>& desktop) const;

  std::unique_ptr<PilotLampLogic> pilotLamp_;
  std::unique_ptr<VolumeLogic> volume_;
  std::unique_ptr<DeviceNameLogic> deviceName_;
  std::unique_ptr<VideoManageLogic> videoManage_;
  std::unique_ptr<ScreenFlippingLogic> screenFlipping_;
  std::unique_ptr<LightInterferenceLogic> lightInterference_;
  std::unique_ptr<OtherSettingLogic> otherSetting_;
  std::unique_ptr<CallModeLogic> callMode_;
  std::unique_ptr<EventNotificationLogic> eventNotification_;
  std::unique_ptr<NvrChannelListLogic> channelList_;
  std::unique_ptr<DeviceWifiLogic> wifi_;
  std::unique_ptr<DoubleSimLogic> doubleSim_;
  std::unique_ptr<NvrRelayWifiLogic> relayWifi_;
  std::unique_ptr<NvrTimeZoneLogic> timeZone_;
  std::unique_ptr<NvrStorageLogic> storage_;
  QPointer<QWidget> dialogContext_;
  std::vector<core::Subscription> _deviceModelWorker;
  uint64_t loadGeneration_ = 0;
};

}  // namespace pages
