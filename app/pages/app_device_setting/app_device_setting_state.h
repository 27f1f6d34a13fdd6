// The device settings page's state, shared by its controller, every cell and the page
// view. `deviceModel` and `currentIntercom` are the device-management page's own
// reactive objects (the same objects, not copies), so its selection is this page's
// input. The channel tables of the NVR relay Wi-Fi are translated once, at
// construction, in the language active then.
#pragma once

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "model/view_model/device_field_types.h"

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model
namespace widgets {
class AppDeviceManageState;
}

namespace pages {

class AppDeviceSettingState {
 public:
  static constexpr const char* kTypeName = "AppDeviceSettingState";

  // Takes the two shared values from the registered device-management controller's
  // state; it must be registered already.
  AppDeviceSettingState();
  explicit AppDeviceSettingState(widgets::AppDeviceManageState& manage);

  widgets::AppDeviceManageState& manage() const { return manage_; }

  // ---- shared with the device-management page ----
  core::Rx<std::shared_ptr<model::DeviceDesktop>>& deviceModel;
  core::Rx<bool>& currentIntercom;

  // ---- page ----
  core::Rx<bool> isNvr{false};

  // ---- cells ----
  core::Rx<int> saveNameBtnState{0};
  core::Rx<bool> isSaveButtonDisabled{true};
  core::Rx<std::string> role{"0"};
  core::Rx<std::optional<bool>> adminUser{false};
  core::Rx<bool> isCommon{true};
  core::Rx<std::string> variable{"000"};
  core::Rx<int64_t> full_color_default{0};
  core::Rx<bool> show_view{true};
  core::Rx<bool> sys_brightness{false};
  core::Rx<bool> sys_contrast{false};
  core::Rx<int> tempInVolume{0};
  core::Rx<int> tempOutVolume{0};

  // ---- event push and notification interval ----
  core::Rx<bool> devicePushLoading{false};
  core::Rx<bool> nvrChannelPushLoading{false};
  core::Rx<std::optional<bool>> nvrChannelPushEnabled;
  core::Rx<std::string> nvrChannelPushTargetKey;
  core::Rx<bool> localNotificationIntervalLoading{false};
  core::Rx<int> localNotificationIntervalSeconds{0};
  core::Rx<std::string> localNotificationIntervalTargetKey;

  // ---- camera Wi-Fi ----
  core::Rx<bool> deviceWifiLoading{false};
  core::Rx<bool> deviceWifiSetting{false};
  core::RxList<model::WifiMode> deviceWifiList;
  core::Rx<std::optional<std::string>> currentDeviceWifiName;
  core::Rx<std::optional<model::WifiMode>> currentWifiMode;

  // ---- dual SIM ----
  core::Rx<bool> doubleSimSupportLoading{false};
  core::Rx<std::optional<bool>> isSupportDoubleSim;
  core::Rx<bool> simStatusLoading{false};
  core::Rx<bool> simSwitching{false};
  core::Rx<int> currentSelectedSim{0};
  core::Rx<int> currentSim{0};
  core::Rx<std::string> simOperator;
  core::Rx<std::string> simOperator1;
  core::Rx<std::string> simOperator2;
  core::Rx<bool> isShowSim1{false};
  core::Rx<bool> isShowSim2{false};
  core::Rx<int> switchingSim{0};

  // ---- NVR channels ----
  core::RxList<std::shared_ptr<model::DeviceModel>> cnlModelList;

  // ---- NVR storage ----
  std::optional<model::NvrStorageInfoModel> storageInfo;
  core::Rx<int> diskStatus{2};
  core::Rx<int> percent{0};
  bool isShowInputPwd = false;
  core::Rx<std::string> psw;

  // ---- firmware ----
  core::Rx<bool> buttonEnable{false};

  // ---- NVR relay Wi-Fi ----
  core::Rx<std::string> nvrRelayArea;
  core::Rx<std::string> nvrRelayWifiChn;
  core::Rx<std::string> nvrRelayWifi5GChn;
  int nvrRelayWifi5GChannel = 165;
  static constexpr std::array<const char*, 3> areaList{"MKK", "FCC", "EU"};
  static constexpr std::array<int, 3> default24GChannelList{0, 11, 13};
  static constexpr std::array<int, 3> default5GChannelList{64, 165, 165};
  core::Rx<bool> nvrRelayWifi5GAuto{false};
  // Per area of areaList: the 2.4 GHz and the 5 GHz channel labels.
  std::array<std::vector<QString>, 3> wifiChnList;
  std::array<std::vector<QString>, 3> wifi5GChnList;
  // An area index outside areaList counts as its first (MKK).
  static int normalAreaIndex(int64_t index) { return index >= 0 && index < 3 ? static_cast<int>(index) : 0; }
  // Position of nvrRelayArea in areaList, 0 when it is none of them.
  int currentAreaIndex() const;
  static int default24GChannel(int64_t area) { return default24GChannelList[normalAreaIndex(area)]; }
  static int default5GChannel(int64_t area) { return default5GChannelList[normalAreaIndex(area)]; }
  // "其他" for channel 0 of MKK; any other pair in decimal (FCC's or EU's 0 is "0",
  // which none of their rows shows).
  QString wifi24GChannelText(int64_t area, int64_t channel) const;
  QString wifi5GChannelText(bool automatic, int64_t channel) const;
  // 0 for "其他" (2.4 GHz) or "自动" (5 GHz), the number of a decimal text, else none.
  std::optional<int> parse24GChannelText(const QString& text) const;
  std::optional<int> parse5GChannelText(const QString& text) const;
  bool is5GAutoChannelText(const QString& text) const { return text == automaticLabel_; }
  // After a language change: the channel words ("其他", "自动") of the tables and of the
  // channels shown now in the new language.
  void followLanguage();

  // The selected entry's shown model (the channel's for a selected channel), or null.
  std::shared_ptr<model::DeviceModel> device() const;

  // ---- night vision: the custom light period ----
  // The page's custom period: its own pair (0 and 0) until the night-vision cell ties it
  // to a camera; from then on the page reads that camera's own pair, so a change of
  // either is a change of both (one pair, never copies kept in step).
  core::Rx<int64_t>& full_color_start();
  core::Rx<int64_t>& full_color_end();
  void tieFullColorPeriod(std::shared_ptr<model::DeviceModel> device);
  // The camera whose pair the page reads; null while it reads its own.
  const std::shared_ptr<model::DeviceModel>& fullColorPeriodOwner() const { return fullColorPeriodOwner_; }

 private:
  widgets::AppDeviceManageState& manage_;
  QString otherLabel_;
  QString automaticLabel_;
  core::Rx<int64_t> ownFullColorStart_{0};
  core::Rx<int64_t> ownFullColorEnd_{0};
  std::shared_ptr<model::DeviceModel> fullColorPeriodOwner_;
};

}  // namespace pages
