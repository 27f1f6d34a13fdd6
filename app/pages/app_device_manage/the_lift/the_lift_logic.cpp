/*
 * Answers a change of the selection or its revision with a chain of provider requests that fill
 * the device model and the shared state: the two status requests, working mode, AI support, then
 * Wi-Fi and the channel wake-up timer. A request is skipped when no provider is registered.
 * Because the selection can move while the chain waits, it is compared again before the shared
 * state is written a second time. Apart from that, tab routes are created on first use and kept
 * until onClose(), which the destructor also calls.
 */
#include "pages/app_device_manage/the_lift/the_lift_logic.h"

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_health/app_device_health_config.h"
#include "shell/startup/app_pages.h"
#include "stores/device_manager.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages::app_device_manage {
namespace the_lift_logic {
namespace {

// Null when no provider is registered. Callers ask again after a wait instead of carrying the
// pointer across it.
model::IDeviceSettingProvider* settings() { return core::tryFind<model::IDeviceSettingProvider>(); }

// The tab's row of the main route table; the information page's route is not in the
// table and comes from its own description.
core::RouteEntry tabEntry(widgets::DeviceTab tab) {
  if (tab == widgets::DeviceTab::health) return AppDeviceHealthConfig::getPage();
  const QString route = QString::fromLatin1(widgets::deviceTabRoute(tab));
  const core::RouteEntry* entry = core::findRoute(shell::AppPages::pages(), route);
  // A route the table does not list still gives an entry that carries the route's name.
  return entry ? *entry : core::RouteEntry{route, {}, {}, true};
}

}  // namespace
}  // namespace the_lift_logic

using namespace the_lift_logic;

TheLiftLogic::TheLiftLogic(widgets::AppDeviceManageState& state) : state_(state) {}

// onClose() may have run before; a second run finds the listeners and routes already gone.
TheLiftLogic::~TheLiftLogic() { onClose(); }

void TheLiftLogic::onInit() {
  // Keeps a repeated onInit() from installing the listeners twice.
  _deviceModelWorker.clear();
  const auto reload = [this](const auto&) { core::launch(_initData(), "device-management tab data"); };
  _deviceModelWorker.push_back(state_.deviceModel.listen(reload));
  _deviceModelWorker.push_back(state_.selectedDeviceRevision.listen(reload));
  if (state_.deviceModel.value()) core::launch(_initData(), "device-management tab data");
}

void TheLiftLogic::onClose() {
  _deviceModelWorker.clear();
  _timer.cancel();
  // The map is emptied before the routes are disposed of, so a tabPage() call made meanwhile would
  // not change the map being walked. The clear() is there because a moved-from map has no
  // specified content.
  auto routes = std::move(tabRoutes_);
  tabRoutes_.clear();
  for (auto& [tab, route] : routes) route->dispose();
}

QWidget* TheLiftLogic::tabPage(widgets::DeviceTab tab) {
  // The first request for a tab creates an empty slot, which the next line fills; later requests
  // reuse it.
  auto& slot = tabRoutes_[tab];
  if (!slot) slot = std::make_unique<core::CachedPageRoute>([tab] { return tabEntry(tab); });
  return slot->getWidget();
}

QCoro::Task<void> TheLiftLogic::_initData() {
  auto self = core::guard(this);
  const std::shared_ptr<model::DeviceModel> device = state_.selectedDeviceModel();
  if (!device) co_return;
  const std::string id = device->id;
  // A first value from what the model already knows, so the tabs need not wait for the provider;
  // it is set again below with the loaded data.
  state_.supportWorkingMode.set(widgets::deviceSupportsWorkingMode(device.get()));
  if (auto* provider = settings()) {
    (void)co_await provider->getStatus(device);
    CORE_GUARD_OR_RETURN(self);
  }
  if (auto* provider = settings()) {
    (void)co_await provider->getStatusOther(device);
    CORE_GUARD_OR_RETURN(self);
  }
  co_await refreshWorkingModeSupport(device);
  CORE_GUARD_OR_RETURN(self);
  const std::shared_ptr<model::DeviceModel> now = state_.selectedDeviceModel();
  // Without this check the flag of a newly selected device would be overwritten with the old
  // device's value. Ids are compared, so another model object of the same device passes.
  if (!now || now->id != id) co_return;
  state_.supportWorkingMode.set(widgets::deviceSupportsWorkingMode(device.get()));
  co_await getAiDetectionSupport(device);
  CORE_GUARD_OR_RETURN(self);
  // Launched and not awaited, so the wake-up timer starts without waiting for the Wi-Fi requests.
  core::launch(getWifi(), "device-management Wi-Fi data");
  nvrChnWakeup();
}

QCoro::Task<void> TheLiftLogic::refreshWorkingModeSupport(std::shared_ptr<model::DeviceModel> device) {
  if (!device) co_return;
  // The stored values fill in when the model has none yet; the provider is asked in either case.
  if (!device->supportWorkModeV2) {
    auto& store = stores::DeviceManager::getInstance();
    device->supportWorkModeV2 = store.getSupportWorkModeV2Value(device->id);
    device->currWorkModeV2.set(store.getCurrWorkModeV2(device->id));
  }
  if (auto* provider = settings()) (void)co_await provider->getSupportMode(device);
}

QCoro::Task<void> TheLiftLogic::getAiDetectionSupport(std::shared_ptr<model::DeviceModel> device) {
  // An NVR itself is left out, while a channel selected under it goes on.
  if (!device || (state_.isNvr && !state_.isNvrChild)) co_return;
  auto self = core::guard(this);
  // Support already known from the model saves the check with the provider.
  if (!device->supportAIDetection.value().value_or(false)) {
    auto* provider = settings();
    if (!provider) co_return;
    const bool supported = co_await provider->checkNewAIServiceSupport(device);
    CORE_GUARD_OR_RETURN(self);
    if (!supported) co_return;
  }
  if (auto* provider = settings()) (void)co_await provider->getAIAllDetectionSwitchStatus(device);
}

QCoro::Task<void> TheLiftLogic::getWifi() {
  auto self = core::guard(this);
  const std::shared_ptr<model::DeviceModel> device = state_.selectedDeviceModel();
  auto* provider = settings();
  if (!device || !provider) co_return;
  if (device->isSupportLowPower.value().value_or(false)) {
    (void)co_await provider->getLowPowerMode(device);
    CORE_GUARD_OR_RETURN(self);
  }
  // The comparison is with an optional, so an absent value is unequal and the method goes on.
  if (device->externwifi.value() == std::optional<std::string>("1")) co_return;
  // A signal quality already in the model is used as it is and spares the two requests below.
  if (const auto quality = device->wifi_signal_quality.value()) {
    device->wifiSign.set(quality);
    co_return;
  }
  if (device->isBK.value()) co_return;
  provider = settings();
  if (!provider) co_return;
  const bool params = co_await provider->getParams(device);
  CORE_GUARD_OR_RETURN(self);
  provider = settings();
  if (!provider) co_return;
  const bool scanned = co_await provider->getWifiList(device);
  CORE_GUARD_OR_RETURN(self);
  // If either request failed, currentWifiMode keeps its earlier value.
  if (!params || !scanned) co_return;
  std::optional<model::WifiMode> joined;
  for (const model::WifiMode& mode : device->wifiList.value()) {
    if (device->wifissid.value() && mode.ssid == device->wifissid.value()) {
      joined = mode;
      break;
    }
  }
  // Also runs without a match, which clears a network joined earlier.
  device->currentWifiMode.set(joined);
}

void TheLiftLogic::nvrChnWakeup() {
  // Cancelling first makes a second call a restart, and leaves the timer stopped when the
  // selection is not an NVR.
  _timer.cancel();
  const auto& entry = state_.deviceModel.value();
  if (!entry || !entry->isNvr) return;
  _timer = core::Clock::instance().repeating(kWakeupInterval, this, [this] { wakeSelectedChannel(); });
}

void TheLiftLogic::wakeSelectedChannel() {
  // The selection is read on each tick, so a newly chosen channel is used from the next tick
  // without restarting the timer.
  const std::shared_ptr<model::DeviceDesktop> entry = state_.deviceModel.value();
  if (!entry) return;
  const std::shared_ptr<model::DeviceModel> device = entry->device();
  if (!device || !device->isSupportLowPower.value().value_or(false)) return;
  auto* provider = core::tryFind<model::IDeviceProvider>();
  if (!provider) return;
  core::launch(provider->wakeupNVRChn(entry->ownDeviceModel(), entry->deviceManageSelectedNvrChannel.value()),
               "NVR channel wake-up");
}

}  // namespace pages::app_device_manage
