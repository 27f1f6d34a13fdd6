// The controller's start-up subscriptions and what they do: the device provider's
// change notifications, NVR heartbeats and NVR channel-count changes. Every
// subscription is bound to the controller and dropped when it closes.
#include <nlohmann/json.hpp>

#include "core/coro.h"
#include "core/json_util.h"
#include "core/service_locator.h"
#include "device/device_event_bus.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "shell/utils/app_local_utils.h"
#include "stores/device_manager.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/app_device_logic_private.h"

namespace widgets {
namespace device_list_events {

// Heartbeats are small; anything deeper is not a heartbeat.
constexpr int kHeartbeatDepth = 8;

const nlohmann::json* channelInfo(const nlohmann::json& chninfo, size_t index) {
  const auto text = chninfo.find(std::to_string(index));
  if (text != chninfo.end()) return &*text;
  return nullptr;
}

}  // namespace device_list_events

void AppDeviceLogic::onInit() {
  state().deviceFilters.assign(defaultDeviceFilters());
  SuperPutController::onInit();
  if (auto* provider = core::tryFind<model::IDeviceProvider>()) {
    d_->subscriptions.push_back(provider->listen([this](const model::Changed&) {
      core::launch(onDeviceProviderChanged(), "device list rebuild");
    }));
  }
  auto& bus = device::uiEventBus();
  d_->subscriptions.push_back(bus.subscribe<device::EventRefreshNvr>(
      [this](const device::EventRefreshNvr& event) { core::launch(onNvrHeartbeat(event.deviceId, event.heartbeat), "NVR heartbeat"); }));
  d_->subscriptions.push_back(bus.subscribe<device::EventRefreshNvrChns>(
      [this](const device::EventRefreshNvrChns& event) { core::launch(onNvrChannelsChanged(event.deviceId), "NVR channels"); }));
}

void AppDeviceLogic::onClose() {
  d_->subscriptions.clear();
  SuperPutController::onClose();
}

QCoro::Task<void> AppDeviceLogic::rebuildLists(ModelList devices) {
  auto self = core::guard(this);
  state().devices.assign(std::move(devices));
  const std::string coverDir = co_await _ensureCurrentUserCoverDirLive();
  CORE_GUARD_OR_RETURN(self);
  rebuildDesktopDevices(coverDir);
  _syncFilteredDevicesAfterDeviceSourceChanged();
  state().devices.refresh();
}

QCoro::Task<void> AppDeviceLogic::onDeviceProviderChanged() {
  auto& provider = core::Locator::global().find<model::IDeviceProvider>();
  co_await rebuildLists(provider.getDevices(shell::AppLocalUtils::getSupportAPCDevice()));
}

QCoro::Task<void> AppDeviceLogic::onNvrChannelsChanged(std::string nvrId) {
  auto self = core::guard(this);
  auto& manager = stores::DeviceManager::getInstance();
  (void)manager.removeDevice(nvrId);
  manager.deleteModelMap(nvrId);
  const ModelList list = co_await core::Locator::global().find<model::IDeviceProvider>().loadDevices(true, false, true);
  CORE_GUARD_OR_RETURN(self);
  co_await rebuildLists(list);
}

QCoro::Task<void> AppDeviceLogic::onNvrHeartbeat(std::string nvrId, std::string heartbeatText) {
  auto self = core::guard(this);
  const auto parsed = core::json::parseBounded(heartbeatText, device_list_events::kHeartbeatDepth);
  if (!parsed || !parsed->is_object()) co_return;
  const nlohmann::json& heart = *parsed;
  const auto chninfo = heart.find("chninfo");
  if (chninfo != heart.end() && !chninfo->is_object()) co_return;

  for (const auto& device : state().devices.value()) {
    if (device->id != nvrId) continue;
    try {
      _applyNvrHeartStatus(*device, heart);
    } catch (const std::exception& error) {
      qWarning().noquote() << "NVR heartbeat:" << error.what();
    }
    break;
  }
  if (chninfo == heart.end() || chninfo->empty()) co_return;
  const auto* held = stores::DeviceManager::getInstance().deviceModels(nvrId);
  if (!held || held->empty()) co_return;
  // A copy: the manager's list may change while covers are asked for.
  const auto channels = *held;
  for (size_t i = 0; i < channels.size(); ++i) {
    auto channel = std::dynamic_pointer_cast<model::DeviceModel>(channels[i]);
    const nlohmann::json* info = device_list_events::channelInfo(*chninfo, i);
    if (!channel || !info || !info->is_object()) continue;
    const auto addState = _readInt(info->value("addstate", nlohmann::json()));
    if (addState == 1) {
      channel->onLineStatus.set(model::DeviceOnLineState::online);
      channel->connectState.set(model::DeviceConnectState::connected);
      _applyNvrChannelNetworkStatus(*channel, *info);
      core::launch(_refreshNvrChannelNetworkModeIfNeeded(channel), "refreshNvrChannelNetworkMode");
      core::launch(d_->summaries.channelSnapshot->getNVRSnapshop(nvrId, channel, static_cast<int>(i), false), "getNVRSnapshop");
    } else if (addState == 2) {
      channel->onLineStatus.set(model::DeviceOnLineState::offline);
      channel->connectState.set(model::DeviceConnectState::disconnect);
      channel->backgroundImage.set(std::nullopt);
      channel->getNvrSnapShopTime = 0;
    } else if (addState == 3) {
      channel->onLineStatus.set(model::DeviceOnLineState::sleep);
      channel->connectState.set(model::DeviceConnectState::disconnect);
      _applyNvrChannelNetworkStatus(*channel, *info);
      core::launch(d_->summaries.channelSnapshot->getNVRSnapshop(nvrId, channel, static_cast<int>(i), true), "getNVRSnapshop");
    } else {
      channel->onLineStatus.set(model::DeviceOnLineState::none);
      channel->backgroundImage.set(std::nullopt);
      channel->getNvrSnapShopTime = 0;
    }
  }
  if (!state().refreshNvrDevices.value()) co_return;
  const auto entries = state().desktopDevices.value();
  for (const auto& entry : entries) {
    if (entry->ownDevice().id != nvrId) continue;
    if (!entry->coverDirLive) {
      const std::string coverDir = co_await _ensureCurrentUserCoverDirLive();
      CORE_GUARD_OR_RETURN(self);
      entry->coverDirLive = coverDir;
    }
    (void)co_await core::Locator::global().find<model::IDeviceProvider>().getNVRListInfo(entry->ownDeviceModel());
    CORE_GUARD_OR_RETURN(self);
    (void)co_await core::Locator::global().find<model::IDeviceSettingProvider>().getDevInfoByNvr(entry->ownDeviceModel());
    CORE_GUARD_OR_RETURN(self);
    const auto& data = entry->ownDevice().data;
    entry->isNvr = data && data->type() == "NVR";
  }
  state().devices.refresh();
  state().refreshNvrDevices.set(false);
}

void AppDeviceLogic::_applyNvrHeartStatus(model::DeviceModel& nvr, const nlohmann::json& heart) {
  nvr.onLineStatus.set(model::DeviceOnLineState::online);
  nvr.connectState.set(model::DeviceConnectState::connected);
  const auto field = [&heart](const char* key) { return heart.value(key, nlohmann::json()); };
  nvr.nvrSignal.set(_readInt(field("signal")));
  const auto netType = _readInt(field("nettype"));
  nvr.nvrNetType.set(netType == 0 ? model::NvrNetType::wired
                                  : netType == 1 ? model::NvrNetType::wifi : model::NvrNetType::sim);
  const auto name = heart.find("wifiname");
  std::optional<std::string> ssid;
  if (name != heart.end() && !name->is_null()) ssid = name->is_string() ? name->get<std::string>() : name->dump();
  nvr.wifissid.set(ssid);
  if (const auto zone = _readInt(field("timezone"))) nvr.nvrTimeZone.set(*zone);
  nvr.wifissid.refresh();
}

void AppDeviceLogic::_applyNvrChannelNetworkStatus(model::DeviceModel& channel, const nlohmann::json& info) {
  const auto field = [&info](const char* key) { return info.value(key, nlohmann::json()); };
  const auto netType = _readInt(field("nettype"));
  if (!netType) return;
  const auto signal = _readInt(field("signal"));
  switch (*netType) {
    case 0:
      channel.externwifi.set("1");
      break;
    case 1:
      channel.externwifi.set("2");
      if (signal) {
        channel.wifiSign.set(std::to_string(*signal));
        channel.wifi_signal_quality.set(std::to_string(*signal));
      }
      break;
    case 2:
      channel.externwifi.set("0");
      channel.isSupportSIMCard.set(true);
      channel.simCardSignalStrength.set(signal.value_or(0));
      break;
    default:
      break;
  }
}

}  // namespace widgets
