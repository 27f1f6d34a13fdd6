// The controller's start-up subscriptions and what they do: the device provider's
// change notifications, NVR heartbeats and NVR channel-count changes. Every
// subscription is bound to the controller and dropped when it closes.
#include <QScopeGuard>
#include <nlohmann/json.hpp>

#include "core/coro.h"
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
#include "widgets/device_list/nvr_heartbeat_reader.h"

namespace widgets {
void AppDeviceLogic::onInit() {
  state().deviceFilters.assign(defaultDeviceFilters());
  SuperPutController::onInit();
  if (auto* provider = core::tryFind<model::IDeviceProvider>()) {
    d_->subscriptions.push_back(provider->listen(
        [this](const model::Changed&) { core::launch(onDeviceProviderChanged(), "device list rebuild"); }));
  }
  auto& bus = device::uiEventBus();
  d_->subscriptions.push_back(bus.subscribe<device::EventRefreshNvr>([this](const device::EventRefreshNvr& event) {
    core::launch(onNvrHeartbeat(event.deviceId, event.heartbeat), "NVR heartbeat");
  }));
  d_->subscriptions.push_back(
      bus.subscribe<device::EventRefreshNvrChns>([this](const device::EventRefreshNvrChns& event) {
        core::launch(onNvrChannelsChanged(event.deviceId), "NVR channels");
      }));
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
  auto& provider = core::Locator::global().find<model::IDeviceProvider>();
  const ModelList list = co_await provider.loadDevices(true, false, true);
  CORE_GUARD_OR_RETURN(self);
  co_await rebuildLists(list);
  CORE_GUARD_OR_RETURN(self);
  // The removed entry took the NVR's connected session with it; the reloaded entry has a
  // new one, which nothing else connects (the model still reads as connected).
  for (const auto& device : list) {
    if (device && device->id == nvrId) {
      auto connecting = provider.connectDevice(device, false);
      (void)co_await std::move(connecting);
      break;
    }
  }
}

QCoro::Task<void> AppDeviceLogic::onNvrHeartbeat(std::string nvrId, std::string heartbeatText) {
  auto self = core::guard(this);
  const auto* held = stores::DeviceManager::getInstance().deviceModels(nvrId);
  // A copy: the manager's list may change while covers are asked for.
  const stores::DeviceList::ChannelModels channels = held ? *held : stores::DeviceList::ChannelModels();
  const auto beat = nvr_heartbeat::readHeartbeat(heartbeatText, channels.size());
  if (!beat) co_return;

  for (const auto& device : state().devices.value()) {
    if (device->id != nvrId) continue;
    try {
      applyNvrBeat(*device, beat->nvr);
    } catch (const std::exception& error) {
      qWarning().noquote() << "NVR heartbeat:" << error.what();
    }
    break;
  }
  if (!beat->hasChannels || channels.empty()) co_return;
  for (size_t i = 0; i < channels.size(); ++i) {
    auto channel = std::dynamic_pointer_cast<model::DeviceModel>(channels[i]);
    const auto found = beat->channels.find(i);
    if (!channel || found == beat->channels.end()) continue;
    const nvr_heartbeat::ChannelBeat& info = found->second;
    if (info.addState == 1) {
      channel->onLineStatus.set(model::DeviceOnLineState::online);
      channel->connectState.set(model::DeviceConnectState::connected);
      applyChannelNetwork(*channel, info.network);
      core::launch(_refreshNvrChannelNetworkModeIfNeeded(channel), "refreshNvrChannelNetworkMode");
      getNVRSnapshop(nvrId, channel, static_cast<int>(i), false);
    } else if (info.addState == 2) {
      channel->onLineStatus.set(model::DeviceOnLineState::offline);
      channel->connectState.set(model::DeviceConnectState::disconnect);
      channel->backgroundImage.set(std::nullopt);
      channel->getNvrSnapShopTime = 0;
    } else if (info.addState == 3) {
      channel->onLineStatus.set(model::DeviceOnLineState::sleep);
      channel->connectState.set(model::DeviceConnectState::disconnect);
      applyChannelNetwork(*channel, info.network);
      getNVRSnapshop(nvrId, channel, static_cast<int>(i), true);
    } else {
      channel->onLineStatus.set(model::DeviceOnLineState::none);
      channel->backgroundImage.set(std::nullopt);
      channel->getNvrSnapShopTime = 0;
    }
  }
  if (!state().refreshNvrDevices.value()) co_return;
  // One read of the NVR's channel list at a time: the heartbeats come every 5 s and a
  // read with its channels' states can take longer on a busy link.
  if (!d_->nvrListReads.insert(nvrId).second) co_return;
  // Ended however the read ends (a provider's throw included), while the logic lives.
  const auto readEnded = qScopeGuard([this, self, nvrId] {
    if (self) d_->nvrListReads.erase(nvrId);
  });
  bool asked = false;
  bool listRead = false;
  const auto entries = state().desktopDevices.value();
  for (const auto& entry : entries) {
    if (entry->ownDevice().id != nvrId) continue;
    if (!entry->coverDirLive) {
      const std::string coverDir = co_await _ensureCurrentUserCoverDirLive();
      CORE_GUARD_OR_RETURN(self);
      entry->coverDirLive = coverDir;
    }
    const bool read =
        co_await core::Locator::global().find<model::IDeviceProvider>().getNVRListInfo(entry->ownDeviceModel());
    CORE_GUARD_OR_RETURN(self);
    asked = true;
    listRead = listRead || read;
    (void)co_await core::Locator::global().find<model::IDeviceSettingProvider>().getDevInfoByNvr(
        entry->ownDeviceModel());
    CORE_GUARD_OR_RETURN(self);
    const auto& data = entry->ownDevice().data;
    entry->isNvr = data && data->type() == "NVR";
  }
  state().devices.refresh();
  // A read that got no list (its reply lost or late) leaves the flag set, so the next
  // heartbeat asks again: the channels' names come with the list alone.
  if (listRead) {
    state().refreshNvrDevices.set(false);
  } else if (asked) {
    KQLog::file("NVR channel list of " + nvrId + " not read; asked again at the next heartbeat", "APP");
  }
}

void AppDeviceLogic::_applyNvrHeartStatus(model::DeviceModel& nvr, const nlohmann::json& heart) {
  applyNvrBeat(nvr, nvr_heartbeat::readNvrBeat(heart));
}

void AppDeviceLogic::_applyNvrChannelNetworkStatus(model::DeviceModel& channel, const nlohmann::json& info) {
  applyChannelNetwork(channel, nvr_heartbeat::readChannelNetwork(info));
}

void AppDeviceLogic::applyNvrBeat(model::DeviceModel& nvr, const nvr_heartbeat::NvrBeat& beat) {
  nvr.onLineStatus.set(model::DeviceOnLineState::online);
  nvr.connectState.set(model::DeviceConnectState::connected);
  nvr.nvrSignal.set(beat.signal);
  nvr.nvrNetType.set(beat.netType == 0   ? model::NvrNetType::wired
                     : beat.netType == 1 ? model::NvrNetType::wifi
                                         : model::NvrNetType::sim);
  nvr.wifissid.set(beat.wifiName);
  if (beat.timezone) nvr.nvrTimeZone.set(*beat.timezone);
  nvr.wifissid.refresh();
}

void AppDeviceLogic::applyChannelNetwork(model::DeviceModel& channel, const nvr_heartbeat::ChannelNetwork& network) {
  if (!network.netType) return;
  switch (*network.netType) {
    case 0:
      channel.externwifi.set("1");
      break;
    case 1:
      channel.externwifi.set("2");
      if (network.signal) {
        channel.wifiSign.set(std::to_string(*network.signal));
        channel.wifi_signal_quality.set(std::to_string(*network.signal));
      }
      break;
    case 2:
      channel.externwifi.set("0");
      channel.isSupportSIMCard.set(true);
      channel.simCardSignalStrength.set(network.signal.value_or(0));
      break;
    default:
      break;
  }
}

}  // namespace widgets
