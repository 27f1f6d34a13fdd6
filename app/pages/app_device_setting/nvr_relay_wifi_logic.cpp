#include "pages/app_device_setting/nvr_relay_wifi_logic.h"

#include <exception>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/app_device_setting_logic.h"
#include "pages/app_device_setting/setting_cell_support.h"
#include "translations/tr.h"

namespace pages {

using namespace app_device_setting;

namespace nvr_relay_wifi_logic {

constexpr NvrRelayWifiLogic::Outcome kChanged{"修改成功", "修改失败", "设置失败"};
constexpr NvrRelayWifiLogic::Outcome kAdaptive{"设置成功", "设置失败", "设置失败"};
constexpr NvrRelayWifiLogic::Outcome kArea{"修改成功", "修改失败", "设置异常"};

std::optional<int64_t> integerOf(const model::JsonMap& answer, const char* key) {
  const auto found = answer.find(key);
  if (found == answer.end()) return std::nullopt;
  return AppDeviceSettingLogic::_readInt(found->second);
}

// A channel as the NVR takes it; anything past an int counts as absent.
std::optional<int> channelOf(const model::JsonMap& answer, const char* key) {
  const auto value = integerOf(answer, key);
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
  return static_cast<int>(*value);
}

}  // namespace nvr_relay_wifi_logic


NvrRelayWifiLogic::NvrRelayWifiLogic(AppDeviceSettingState& state) : state_(state) {}

NvrRelayWifiLogic::~NvrRelayWifiLogic() = default;

std::shared_ptr<model::DeviceModel> NvrRelayWifiLogic::hostModel() const {
  const auto desktop = state_.deviceModel.value();
  if (!desktop || !desktop->isNvr || desktop->deviceManageSelectedNvrChannel.value() != -1) return nullptr;
  return desktop->ownDeviceModel();
}

bool NvrRelayWifiLogic::has5GBand() const {
  const auto host = hostModel();
  return host && host->isNvrSupportApLink5G.value() == true;
}

QCoro::Task<void> NvrRelayWifiLogic::nvrRelayGetWifiInfo() {
  auto self = core::guard(this);
  const auto host = hostModel();
  auto* devices = deviceProvider();
  if (!host || !devices) co_return;
  const auto answer = co_await devices->nvrRelayGetWifiInfo(host);
  CORE_GUARD_OR_RETURN(self);
  if (!answer) co_return;
  const int area = AppDeviceSettingState::normalAreaIndex(nvr_relay_wifi_logic::integerOf(*answer, "zooe").value_or(0));
  const int channel = nvr_relay_wifi_logic::channelOf(*answer, "channel").value_or(AppDeviceSettingState::default24GChannel(area));
  const bool automatic = nvr_relay_wifi_logic::integerOf(*answer, "auto_5g") == 1;
  const int channel5g = nvr_relay_wifi_logic::channelOf(*answer, "channel_5g").value_or(AppDeviceSettingState::default5GChannel(area));
  state_.nvrRelayArea.set(AppDeviceSettingState::areaList[static_cast<size_t>(area)]);
  state_.nvrRelayWifiChn.set(state_.wifi24GChannelText(area, channel).toStdString());
  state_.nvrRelayWifi5GChannel = channel5g;
  state_.nvrRelayWifi5GAuto.set(automatic);
  state_.nvrRelayWifi5GChn.set(state_.wifi5GChannelText(automatic, channel5g).toStdString());
}

int NvrRelayWifiLogic::_current24GChannel() const {
  return state_.parse24GChannelText(QString::fromStdString(state_.nvrRelayWifiChn.value()))
      .value_or(AppDeviceSettingState::default24GChannel(state_.currentAreaIndex()));
}

bool NvrRelayWifiLogic::_current5GAuto() const {
  return state_.is5GAutoChannelText(QString::fromStdString(state_.nvrRelayWifi5GChn.value()));
}

int NvrRelayWifiLogic::_current5GChannel() const {
  if (_current5GAuto()) return state_.nvrRelayWifi5GChannel;
  return state_.parse5GChannelText(QString::fromStdString(state_.nvrRelayWifi5GChn.value()))
      .value_or(AppDeviceSettingState::default5GChannel(state_.currentAreaIndex()));
}

void NvrRelayWifiLogic::setNvrRelayWifiChn(int channel) {
  Setting setting{state_.currentAreaIndex(), channel, false, std::nullopt, std::nullopt};
  if (has5GBand()) {
    setting.channel5g = _current5GChannel();
    setting.auto5g = _current5GAuto();
  }
  launch(setting, nvr_relay_wifi_logic::kChanged);
}

void NvrRelayWifiLogic::setNvrRelayWifi5GChn(bool automatic, int channel) {
  launch({state_.currentAreaIndex(), _current24GChannel(), false, automatic ? state_.nvrRelayWifi5GChannel : channel,
          automatic},
         nvr_relay_wifi_logic::kChanged);
}

void NvrRelayWifiLogic::setNvrRelayWifiChnAdaptive() {
  Setting setting{state_.currentAreaIndex(), _current24GChannel(), true, std::nullopt, std::nullopt};
  if (has5GBand()) {
    setting.channel5g = _current5GChannel();
    setting.auto5g = _current5GAuto();
  }
  launch(setting, nvr_relay_wifi_logic::kAdaptive);
}

void NvrRelayWifiLogic::setNvrRelayArea(int area) {
  const int index = AppDeviceSettingState::normalAreaIndex(area);
  Setting setting{index, AppDeviceSettingState::default24GChannel(index), false, std::nullopt, std::nullopt};
  if (has5GBand()) {
    setting.channel5g = AppDeviceSettingState::default5GChannel(index);
    setting.auto5g = false;
  }
  launch(setting, nvr_relay_wifi_logic::kArea);
}

void NvrRelayWifiLogic::launch(Setting setting, Outcome outcome) {
  core::launch(_applySetting(setting, outcome), "NVR access point setting");
}

QCoro::Task<void> NvrRelayWifiLogic::_applySetting(Setting setting, Outcome outcome) {
  auto self = core::guard(this);
  const auto host = hostModel();
  auto* devices = deviceProvider();
  if (!host || !devices) co_return;
  core::LoadingIndicator::showStatus({});
  bool taken = false;
  try {
    const model::Json auto5g = setting.auto5g ? model::Json(*setting.auto5g) : model::Json();
    const model::Json channel5g = setting.channel5g ? model::Json(*setting.channel5g) : model::Json();
    taken = co_await devices->nvrRelaySetWifiChn(model::Json(setting.adaptive), auto5g, setting.channel, channel5g, host,
                                                 setting.area);
  } catch (const std::exception&) {
    if (self) core::LoadingIndicator::showToast(shell::trKey(outcome.error));
    co_return;
  }
  // A page closed meanwhile leaves no indicator taking the window's clicks.
  if (!self) {
    core::LoadingIndicator::dismiss();
    co_return;
  }
  if (!taken) {
    core::LoadingIndicator::showToast(shell::trKey(outcome.refusal));
    co_return;
  }
  co_await nvrRelayGetWifiInfo();
  if (!self) {
    core::LoadingIndicator::dismiss();
    co_return;
  }
  core::LoadingIndicator::showToast(shell::trKey(outcome.success));
}

}  // namespace pages
