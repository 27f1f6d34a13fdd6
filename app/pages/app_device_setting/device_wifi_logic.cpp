/*
 * Runs the Wi-Fi part of the settings page as coroutines that publish into the shared page state.
 * A refresh picks the target model, loads its networks by the camera or the relay path, sorts them
 * and stores the list. A join sends the chosen network, polls the target if the command brought no
 * success, and refreshes again once joined. The selection can change during a wait, so the current
 * name is written after one only if the target is still selected. Each co_await is followed by a
 * guard check before members are touched again, because the page may be gone by then.
 */
#include "pages/app_device_setting/device_wifi_logic.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/coro.h"
#include "core/overlay_messages.h"
#include "device/records/control_lists.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/setting_cell_support.h"
#include "translations/tr.h"

namespace pages {

using namespace app_device_setting;
using model::WifiMode;

namespace device_wifi_logic {

// Both ends belong to the range. A character in it takes three bytes in UTF-8, which is the weight
// it gets in the SSID length rule.
constexpr char32_t kWideFirst = 0x4E00;
constexpr char32_t kWideLast = 0x9FA5;
constexpr int kWideWeight = 3;

// An integer as the NVR may write it: an integer, a number cut to its integer part, or
// a decimal text.
std::optional<int64_t> readInteger(const model::Json& value) {
  if (value.is_number_integer()) {
    // A larger unsigned value does not fit the signed result, so it counts as unreadable.
    if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX)) return std::nullopt;
    return value.get<int64_t>();
  }
  if (value.is_number_float()) {
    const double number = std::trunc(value.get<double>());
    // Converting a double outside the int64 range is undefined, so the limit stays just under 2^63
    // (about 9.22e18). Within it, 3.9 becomes 3 and -3.9 becomes -3.
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return std::nullopt;
    return static_cast<int64_t>(number);
  }
  if (!value.is_string()) return std::nullopt;
  bool ok = false;
  const qlonglong parsed = QString::fromStdString(value.get<std::string>()).toLongLong(&ok, 10);
  return ok ? std::optional<int64_t>(parsed) : std::nullopt;
}

// The bounds are inclusive and tested from the top: with 75, 50 and 25, a value of 75 gives 4, 74
// gives 3, and everything below 25, negatives included, gives 1.
int levelOf(double value, double four, double three, double two) {
  if (value >= four) return 4;
  if (value >= three) return 3;
  if (value >= two) return 2;
  return 1;
}

void showResultToast(const char* key) { core::LoadingIndicator::showToast(shell::trKey(key)); }

}  // namespace device_wifi_logic

using namespace device_wifi_logic;

DeviceWifiLogic::DeviceWifiLogic(AppDeviceSettingState& state) : state_(state) {}

DeviceWifiLogic::~DeviceWifiLogic() = default;

bool DeviceWifiLogic::shouldShowWifiSetting(const model::DeviceDesktop* entry) const {
  if (!entry) return false;
  if (!entry->isNvr) {
    // A camera shows the setting only when it supports Wi-Fi, has no SIM support and shows no
    // other sign of running on a SIM.
    const auto device = entry->device();
    return device && device->isSupportSIMCard.value() != true && !_isSimNetworkAccessMode(*device) &&
           device->isSupportWifi.value() == true;
  }
  // A channel has no Wi-Fi setting of its own here; the NVR host has one while it is connected and
  // its uplink is Wi-Fi.
  if (entry->deviceManageSelectedNvrChannel.value() >= 0) return false;
  const auto& nvr = entry->ownDevice();
  return nvr.isNvrSupportWifi.value() && nvr.connectState.value() == model::DeviceConnectState::connected &&
         nvr.nvrNetType.value() == model::NvrNetType::wifi;
}

std::shared_ptr<model::DeviceModel> DeviceWifiLogic::wifiSettingTargetDevice(const model::DeviceDesktop* entry) const {
  if (!entry) return nullptr;
  // With no channel selected the NVR itself is the target; a selected channel is handled like a
  // camera, through device().
  if (entry->isNvr && entry->deviceManageSelectedNvrChannel.value() < 0) return entry->ownDeviceModel();
  return entry->device();
}

std::shared_ptr<model::DeviceModel> DeviceWifiLogic::currentTarget() const {
  return wifiSettingTargetDevice(state_.deviceModel.value().get());
}

bool DeviceWifiLogic::_isNvrWifiSettingTarget() const {
  const auto entry = state_.deviceModel.value();
  return entry && entry->isNvr && entry->deviceManageSelectedNvrChannel.value() == -1;
}

bool DeviceWifiLogic::_isCurrentWifiSettingTarget(const model::DeviceModel& model) const {
  const auto target = currentTarget();
  // Compares ids and not pointers, so another model object of the same device still counts as the
  // target.
  return target && target->id == model.id;
}

QCoro::Task<void> DeviceWifiLogic::refreshDeviceWifiData(bool showToast) {
  auto self = core::guard(this);
  const auto target = currentTarget();
  if (!target) co_return;
  state_.deviceWifiLoading.set(true);
  // Shows the name already known while the list is loading.
  state_.currentDeviceWifiName.set(target->wifissid.value());
  // (Two awaits in one conditional expression are miscompiled; one statement each.)
  std::optional<std::vector<WifiMode>> list;
  if (_isNvrWifiSettingTarget()) list = co_await _loadNvrWifiList(target);
  else list = co_await _loadNormalDeviceWifiList(target);
  CORE_GUARD_OR_RETURN(self);
  // No list means that loading failed: the old rows stay and the toast appears only on request. An
  // empty list is a success and clears the rows.
  if (list) {
    // Strongest first; the manual-entry row stays last.
    std::stable_sort(list->begin(), list->end(), [](const WifiMode& a, const WifiMode& b) {
      // Signals 40, manual entry, 80 end up as 80, 40, manual entry. Rows of equal strength keep
      // the order they arrived in.
      if (isManualEntry(a) != isManualEntry(b)) return isManualEntry(b);
      return _wifiSignalValue(a) > _wifiSignalValue(b);
    });
    state_.deviceWifiList.assign(std::move(*list));
  } else if (showToast) {
    showResultToast(shell::trNoop("获取失败"));
  }
  state_.deviceWifiLoading.set(false);
}

QCoro::Task<std::optional<std::vector<WifiMode>>> DeviceWifiLogic::_loadNormalDeviceWifiList(
    std::shared_ptr<model::DeviceModel> target) {
  auto self = core::guard(this);
  auto* provider = settingProvider();
  if (!provider) co_return std::nullopt;
  (void)co_await provider->getParams(target);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  // The parameter read may have changed the name. Its own result is ignored, so the scan runs even
  // if that read failed.
  if (_isCurrentWifiSettingTarget(*target)) state_.currentDeviceWifiName.set(target->wifissid.value());
  const bool scanned = co_await provider->getWifiList(target);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  if (!scanned) co_return std::nullopt;
  std::vector<WifiMode> list;
  // The scan leaves its result on the target; networks without a name are dropped.
  for (const auto& mode : target->wifiList.value())
    if (!mode.ssid.value_or("").empty()) list.push_back(mode);
  co_return list;
}

QCoro::Task<std::optional<std::vector<WifiMode>>> DeviceWifiLogic::_loadNvrWifiList(
    std::shared_ptr<model::DeviceModel> target) {
  auto self = core::guard(this);
  auto* devices = deviceProvider();
  if (!devices) co_return std::nullopt;
  const auto answer = co_await devices->nvrRelayWifiSacnList(target);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  if (!answer) co_return std::nullopt;
  std::vector<WifiMode> list;
  const auto found = answer->find("listinfo");
  // An answer without a "listinfo" array counts as a loaded, empty list, whereas no answer at all
  // is a failure.
  if (found == answer->end() || !found->second.is_array()) co_return list;
  // As many networks as a camera's scan keeps (the dialog says so when the list is full).
  for (const auto& element : found->second) {
    if (list.size() == static_cast<size_t>(device::kMaxScannedNetworks)) break;
    auto mode = _nvrWifiInfoToMode(element);
    if (mode && !mode->ssid.value_or("").empty()) list.push_back(std::move(*mode));
  }
  co_return list;
}

std::optional<WifiMode> DeviceWifiLogic::_nvrWifiInfoToMode(const model::Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto ssid = entry.find("ssid");
  if (ssid == entry.end() || ssid->is_null()) return std::nullopt;
  // A name sent as a number, such as 1234, is kept as the text "1234".
  const std::string name = ssid->is_string() ? ssid->get<std::string>() : ssid->dump();
  if (name.empty()) return std::nullopt;
  WifiMode mode;
  mode.ssid = name;
  if (const auto mac = entry.find("mac"); mac != entry.end() && !mac->is_null())
    mode.mac = mac->is_string() ? mac->get<std::string>() : mac->dump();
  const auto level = entry.contains("siglv") ? readInteger(entry.at("siglv")) : std::nullopt;
  // A missing or unreadable level becomes 0, so the network stays in the list with the lowest
  // level.
  mode.dbm0 = std::to_string(level.value_or(0));
  const auto key = entry.contains("haskey") ? readInteger(entry.at("haskey")) : std::nullopt;
  // The number 1 and the text "1" both mark a network with a key; other values, or none, give "0".
  mode.security = key == 1 ? "1" : "0";
  return mode;
}

int DeviceWifiLogic::_wifiSignalValue(const WifiMode& mode) {
  bool ok = false;
  const int value = QString::fromStdString(mode.dbm0.value_or("")).toInt(&ok, 10);
  // Text that is not a whole number counts as 0, for the sorting as well as for the levels.
  return ok ? value : 0;
}

bool DeviceWifiLogic::isWifiSsidValid(const QString& ssid) {
  int weight = 0;
  // Counts whole code points, so a surrogate pair is one. Ten wide characters and two letters
  // weigh 32 and pass; eleven wide ones weigh 33 and fail.
  for (const char32_t point : ssid.toUcs4()) {
    weight += point >= kWideFirst && point <= kWideLast ? kWideWeight : 1;
    if (weight > kMaxSsidWeight) return false;
  }
  return true;
}

QCoro::Task<bool> DeviceWifiLogic::setDeviceWifi(WifiMode mode) {
  auto self = core::guard(this);
  const auto target = currentTarget();
  if (!target) co_return false;
  // A second join is turned away without a toast. No co_await stands between this test and the
  // line that sets the flag, so another call cannot slip in between.
  if (state_.deviceWifiSetting.value()) co_return false;
  const std::string ssid = mode.ssid.value_or("");
  if (!isWifiSsidValid(QString::fromStdString(ssid))) {
    showResultToast(kSsidTooLong);
    co_return false;
  }
  // Taken before the first wait, since the selection may have changed by the time the answer
  // arrives.
  const bool relay = _isNvrWifiSettingTarget();
  const std::string oldSsid = target->wifissid.value().value_or("");
  state_.deviceWifiSetting.set(true);
  state_.currentWifiMode.set(mode);
  // The camera call below is given only the target, so the chosen network has to be on the model
  // before it.
  target->currentWifiMode.set(mode);
  const char* message = shell::trNoop("网络配置失败");
  core::LoadingIndicator::showStatus({});
  // A page that goes mid-join leaves no indicator over the window and no chosen network.
  auto leftMidway = qScopeGuard([target] {
    core::LoadingIndicator::dismiss();
    target->currentWifiMode.set(std::nullopt);
  });
  bool joined = false;
  if (relay) {
    if (auto* devices = deviceProvider())
      joined = co_await devices->nvrRelayWifiSetconf(mode.mac.value_or(""), target, mode.pwd.value_or(""), ssid);
  } else if (auto* provider = settingProvider()) {
    // No answer counts as not joined, which leads to the wait below.
    joined = (co_await provider->setCurrentWifi(target)).value_or(false);
  }
  CORE_GUARD_OR_RETURN(self, false);
  // The device may have left the old network before it could answer.
  if (!joined && oldSsid != ssid) {
    joined = co_await _waitForWifiSwitchResult(target, ssid);
    CORE_GUARD_OR_RETURN(self, false);
  }
  if (joined) {
    target->wifissid.set(ssid);
    if (_isCurrentWifiSettingTarget(*target)) state_.currentDeviceWifiName.set(ssid);
    // A camera gets two seconds before it is scanned again; the relay path goes straight to the
    // refresh.
    if (!relay) {
      co_await core::sleepFor(kCameraSettleDelay);
      CORE_GUARD_OR_RETURN(self, false);
    }
    // Silent, and without effect on the result: the join stays successful even if the new list
    // cannot be loaded.
    co_await refreshDeviceWifiData(false);
    CORE_GUARD_OR_RETURN(self, false);
    message = "设置成功";
  }
  // From here the clean-up is done by hand. The scope guard covers the early exits and holds only
  // the target, because this object may no longer exist when it runs.
  leftMidway.dismiss();
  core::LoadingIndicator::dismiss();
  state_.deviceWifiSetting.set(false);
  state_.currentWifiMode.set(std::nullopt);
  target->currentWifiMode.set(std::nullopt);
  showResultToast(message);
  co_return joined;
}

// The model and the name are taken by value, so they live in the coroutine for the whole wait.
QCoro::Task<bool> DeviceWifiLogic::_waitForWifiSwitchResult(std::shared_ptr<model::DeviceModel> target, std::string ssid) {
  auto self = core::guard(this);
  const auto reached = [&] { return target->wifissid.value().value_or("") == ssid; };
  for (int pass = 0; pass < kSwitchPasses; ++pass) {
    if (!_isCurrentWifiSettingTarget(*target)) co_return false;
    if (reached()) co_return true;
    // A device that dropped off while changing networks is reconnected first, so that its
    // parameters can be read.
    if (target->connectState.value() != model::DeviceConnectState::connected) {
      if (auto* devices = deviceProvider()) {
        (void)co_await devices->connectDevice(target, true);
        CORE_GUARD_OR_RETURN(self, false);
      }
    }
    if (auto* provider = settingProvider()) {
      (void)co_await provider->getParams(target, kSwitchParamsReuseSeconds);
      CORE_GUARD_OR_RETURN(self, false);
    }
    // Checked again because the selection may have changed during the calls above.
    if (!_isCurrentWifiSettingTarget(*target)) co_return false;
    if (reached()) co_return true;
    // No pause follows the last pass: 25 passes have 24 pauses of 5 s, so 120 s plus the time the
    // calls take.
    if (pass + 1 == kSwitchPasses) break;
    co_await core::sleepFor(kSwitchPollInterval);
    CORE_GUARD_OR_RETURN(self, false);
  }
  KQLog::file("Wi-Fi join of " + target->id + " not seen on " + ssid + " after the wait", "API");
  co_return false;
}

void DeviceWifiLogic::_resetWifiSettingState() {
  state_.deviceWifiLoading.set(false);
  state_.deviceWifiSetting.set(false);
  state_.deviceWifiList.clear();
  state_.currentDeviceWifiName.set(std::nullopt);
  state_.currentWifiMode.set(std::nullopt);
}

DeviceNetworkAccessMode DeviceWifiLogic::deviceNetworkAccessMode(const model::DeviceDesktop* entry) const {
  const auto target = wifiSettingTargetDevice(entry);
  if (!target) return DeviceNetworkAccessMode::unknown;
  if (entry->isNvr && entry->deviceManageSelectedNvrChannel.value() == -1) {
    const auto type = entry->ownDevice().nvrNetType.value();
    // An uplink type the NVR has not reported is unknown and not taken for Wi-Fi.
    if (!type) return DeviceNetworkAccessMode::unknown;
    switch (*type) {
      case model::NvrNetType::wired: return DeviceNetworkAccessMode::wired;
      case model::NvrNetType::wifi: return DeviceNetworkAccessMode::wifi;
      case model::NvrNetType::sim: return DeviceNetworkAccessMode::sim;
    }
    return DeviceNetworkAccessMode::unknown;
  }
  if (_isSimNetworkAccessMode(*target)) return DeviceNetworkAccessMode::sim;
  // A camera is never unknown: without SIM signs and without "1" here it counts as Wi-Fi.
  if (target->externwifi.value() == "1") return DeviceNetworkAccessMode::wired;
  return DeviceNetworkAccessMode::wifi;
}

QString DeviceWifiLogic::accessModeText(DeviceNetworkAccessMode mode) {
  switch (mode) {
    case DeviceNetworkAccessMode::wifi: return shell::trKey("WiFi");
    case DeviceNetworkAccessMode::wired: return shell::trKey("有线");
    case DeviceNetworkAccessMode::sim: return shell::trKey("4G");
    case DeviceNetworkAccessMode::unknown: break;
  }
  // The placeholder for an unknown mode is not translated.
  return QStringLiteral("--");
}

QString DeviceWifiLogic::deviceNetworkAccessModeText(const model::DeviceDesktop* entry) const {
  return accessModeText(deviceNetworkAccessMode(entry));
}

bool DeviceWifiLogic::_isSimNetworkAccessMode(const model::DeviceModel& model) {
  // Overrules the SIM signs below, even for a device that supports a SIM card.
  if (model.externwifi.value() == "1") return false;
  if (model.isSupportSIMCard.value() == true) return true;
  if (const auto& op = model.simCardOperator.value(); op && *op != "0") return true;
  // Having a signal strength at all is enough, even a strength of 0.
  return model.simCardSignalStrength.value().has_value();
}

int DeviceWifiLogic::_wifiSignalLevel(const WifiMode& mode) { return levelOf(_wifiSignalValue(mode), 75, 50, 25); }

int DeviceWifiLogic::uplinkSignalLevel(double fraction) { return levelOf(fraction, 0.75, 0.5, 0.25); }

QString DeviceWifiLogic::getWifiImageName(bool darkTheme, double fraction) {
  // A fraction of 0.6 is level 3, so the dark theme uses "3_white.png" and the light one
  // "3_black.png".
  return QString::number(uplinkSignalLevel(fraction)) + (darkTheme ? QStringLiteral("_white.png") : QStringLiteral("_black.png"));
}

QString DeviceWifiLogic::getWIfiInSignalStr(double fraction) const {
  const auto entry = state_.deviceModel.value();
  if (entry && entry->ownDevice().nvrNetType.value() == model::NvrNetType::wired) return {};
  static constexpr const char* kWords[] = {shell::trNoop("弱"), shell::trNoop("一般"), shell::trNoop("良好"),
                                           shell::trNoop("强")};
  // The words run from weakest to strongest, and the level lies within 1 to 4, so the index stays
  // within 0 to 3.
  return shell::trKey(kWords[uplinkSignalLevel(fraction) - 1]);
}

}  // namespace pages
