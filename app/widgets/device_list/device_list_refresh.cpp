// The periodic status refresh of every listed device and the NVR channel network-mode
// reads. One loop per process; it follows the controller registered at each pass, ends
// within a second once none is registered, and at once when the controller it waits for
// goes (the next controller starts a loop of its own).
#include <QCoreApplication>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/app_device_logic_private.h"

namespace widgets {
namespace device_list_refresh {

constexpr int kRefreshAt = 120;
constexpr int kFirstCount = 110;
constexpr std::chrono::seconds kNetworkModeInterval{120};
// The running loop's number (0: none) and the clock installation it waits on. A loop
// whose clock was replaced never wakes again (its timer went with that clock): the next
// controller starts a loop of its own, and a loop a newer one replaced ends when it wakes.
uint64_t runningLoop = 0;
uint64_t loopsStarted = 0;
uint64_t loopInstallation = 0;

bool loopRuns() { return runningLoop != 0 && loopInstallation == core::Clock::installations(); }

std::string channelKey(const model::DeviceModel& channel) { return channel.nvrId.empty() ? channel.id : channel.nvrId; }

// Awaits every task; the first failure is passed on once all have ended.
QCoro::Task<void> awaitAll(std::vector<QCoro::Task<void>> tasks) {
  std::exception_ptr first;
  for (auto& task : tasks) {
    try {
      co_await task;
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

QCoro::Task<void> asVoid(QCoro::Task<bool> task) { (void)co_await task; }

}  // namespace device_list_refresh

bool AppDeviceLogic::refreshLoopRunning() { return device_list_refresh::loopRuns(); }

void AppDeviceLogic::_setupPeriodicRefresh() {
  using namespace device_list_refresh;
  if (loopRuns()) return;
  runningLoop = ++loopsStarted;
  loopInstallation = core::Clock::installations();
  state().refreshTime.set(kFirstCount);
  // The start belongs to the application: a process that ends before its event loop
  // turns once (a test that never waits) leaves no timer behind.
  core::Clock::instance().singleShot(std::chrono::milliseconds(0), QCoreApplication::instance(),
                                     [loop = runningLoop, self = core::guard(this)] {
                                       core::launch(runRefreshLoop(loop, self), "periodic device refresh");
                                     });
}

QCoro::Task<void> AppDeviceLogic::runRefreshLoop(uint64_t loop, QPointer<AppDeviceLogic> owner) {
  while (true) {
    try {
      co_await core::sleepFor(std::chrono::seconds(1), owner.data());
    } catch (const core::WaitAbandoned&) {
      if (loop == device_list_refresh::runningLoop) device_list_refresh::runningLoop = 0;
      co_return;
    }
    if (loop != device_list_refresh::runningLoop) co_return;
    // The controller registered now: a replaced controller hands the loop over. A
    // deleted one whose factory stays registered ends the loop: the loop never makes
    // a controller of its own.
    auto& locator = core::Locator::global();
    const bool made = locator.hasInstance(core::Locator::keyOf<AppDeviceLogic>());
    auto* logic = made ? locator.tryFind<AppDeviceLogic>() : nullptr;
    if (!logic || logic->isClosed()) {
      device_list_refresh::runningLoop = 0;
      co_return;
    }
    auto guarded = core::guard(logic);
    owner = guarded;
    auto& counter = logic->state().refreshTime;
    counter.set(counter.value() + 1);
    if (counter.value() < device_list_refresh::kRefreshAt) continue;
    try {
      co_await logic->refreshAllDevice();
    } catch (const std::exception& error) {
      KQLog::file(std::string("周期刷新设备状态失败: ") + error.what(), "device");
    }
    if (guarded) guarded->state().refreshTime.set(0);
  }
}

QCoro::Task<void> AppDeviceLogic::refreshData() {
  auto self = core::guard(this);
  co_await loadDevices(true);
  CORE_GUARD_OR_RETURN(self);
  co_await refreshAllDevice();
}

QCoro::Task<void> AppDeviceLogic::refreshAllDevice() {
  if (state().devices.empty() || d_->loadingDeviceList || d_->refreshingAllDevices) co_return;
  d_->refreshingAllDevices = true;
  auto self = core::guard(this);
  std::exception_ptr failure;
  try {
    co_await refreshEveryDevice();
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) d_->refreshingAllDevices = false;
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> AppDeviceLogic::refreshEveryDevice() {
  auto self = core::guard(this);
  const ModelList devices = state().devices.value();
  ModelList reconnect;
  for (const auto& device : devices) {
    if (_shouldReconnectP2p(*device)) reconnect.push_back(device);
  }
  co_await _connectP2pDevicesInBatches(std::move(reconnect));
  CORE_GUARD_OR_RETURN(self);

  auto& settings = core::Locator::global().find<model::IDeviceSettingProvider>();
  auto& manager = stores::DeviceManager::getInstance();
  std::vector<QCoro::Task<void>> work;
  for (const auto& device : devices) {
    if (device->connectState.value() == model::DeviceConnectState::connected) {
      work.push_back(updateRecordTypeSearchDate(device->id));
      work.push_back(updateCloudDateSource(device));
    }
    work.push_back(device_list_refresh::asVoid(settings.getSIMInfo(device)));
    work.push_back(device_list_refresh::asVoid(settings.getStatus(device)));
    if (device->data && device->data->type() == "NVR") {
      if (const auto* channels = manager.deviceModels(device->id)) {
        for (const auto& held : *channels) {
          if (auto channel = std::dynamic_pointer_cast<model::DeviceModel>(held))
            work.push_back(_refreshNvrChannelNetworkModeIfNeeded(channel));
        }
      }
    }
    if (!device->wifiSign.value()) work.push_back(checkLocalwifisign(device));
    work.push_back(_refreshAlarmState(device));
    if (device->isLocalDevice.value().value_or(false)) work.push_back(connectApDevice(device));
  }
  co_await device_list_refresh::awaitAll(std::move(work));
}

QCoro::Task<void> AppDeviceLogic::_refreshAlarmState(ModelPtr model) {
  if (model->connectState.value() != model::DeviceConnectState::connected) co_return;
  (void)co_await core::Locator::global().find<model::IDeviceSettingProvider>().alarmStatus(model);
}

QCoro::Task<void> AppDeviceLogic::checkLocalwifisign(ModelPtr model) {
  if (model->externwifi.value() == "1") co_return;
  if (const auto quality = model->wifi_signal_quality.value()) {
    model->wifiSign.set(*quality);
    co_return;
  }
  auto self = core::guard(this);
  const bool read = co_await core::Locator::global().find<model::IDeviceSettingProvider>().getDevLocalWifiSign(model);
  CORE_GUARD_OR_RETURN(self);
  if (read && !model->wifiSign.value()) core::launch(_refreshWiFiDeviceWiFiInfo(model), "refreshWiFiDeviceWiFiInfo");
}

QCoro::Task<void> AppDeviceLogic::_refreshWiFiDeviceWiFiInfo(ModelPtr model) {
  if (!model->isSupportWifi.value().value_or(false)) co_return;
  auto& settings = core::Locator::global().find<model::IDeviceSettingProvider>();
  const bool params = co_await settings.getParams(model);
  if (!params) co_return;
  const bool networks = co_await settings.getWifiList(model);
  if (!networks) co_return;
  std::optional<model::WifiMode> current;
  for (const auto& mode : model->wifiList.value()) {
    if (mode.ssid == model->wifissid.value()) {
      current = mode;
      break;
    }
  }
  model->currentWifiMode.set(current);
}

bool AppDeviceLogic::_hasNvrChannelNetworkModeInfo(const model::DeviceModel& channel) {
  return channel.externwifi.value() || channel.wifiSign.value() || channel.wifi_signal_quality.value() ||
         channel.simCardSignalStrength.value();
}

bool AppDeviceLogic::_shouldRefreshNvrChannelNetworkMode(const model::DeviceModel& channel) const {
  if (_hasNvrChannelNetworkModeInfo(channel)) return false;
  if (channel.connectState.value() != model::DeviceConnectState::connected &&
      channel.onLineStatus.value() != model::DeviceOnLineState::online)
    return false;
  const std::string key = device_list_refresh::channelKey(channel);
  if (d_->refreshingNvrChannelNetworkModes.count(key)) return false;
  const auto last = d_->nvrChannelNetworkModeRefreshAt.find(key);
  if (last != d_->nvrChannelNetworkModeRefreshAt.end() &&
      last->second.msecsTo(core::Clock::instance().now()) <
          std::chrono::duration_cast<std::chrono::milliseconds>(device_list_refresh::kNetworkModeInterval).count())
    return false;
  return true;
}

QCoro::Task<void> AppDeviceLogic::_refreshNvrChannelNetworkModeIfNeeded(ModelPtr channel) {
  if (!channel || !_shouldRefreshNvrChannelNetworkMode(*channel)) co_return;
  const std::string key = device_list_refresh::channelKey(*channel);
  d_->refreshingNvrChannelNetworkModes.insert(key);
  d_->nvrChannelNetworkModeRefreshAt[key] = core::Clock::instance().now();
  auto self = core::guard(this);
  try {
    (void)co_await core::Locator::global().find<model::IDeviceSettingProvider>().getStatus(channel);
  } catch (const std::exception& error) {
    KQLog::file("刷新NVR子通道网络模式失败: " + channel->id + " " + error.what(), "device");
  }
  if (self) d_->refreshingNvrChannelNetworkModes.erase(key);
}

}  // namespace widgets
