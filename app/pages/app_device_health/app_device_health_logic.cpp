/*
 * Loads and refreshes what the device information page shows for the selected device. A selection
 * change restarts _initData, which clears what belonged to the earlier device, starts the status
 * read and then launches the smaller loads. onReady runs a second chain once the page stands, and
 * from then on each new selection also gets its own LAN search. Coroutines that touch the
 * controller after an await first check that it still exists, and answers meant for one device are
 * compared with the current selection before they are written to the state.
 */
#include "pages/app_device_health/app_device_health_logic.h"

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_user_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "model/records/user_model.h"
#include "pages/app_device_health/battery_web_dialog.h"
#include "pages/app_device_health/health_rows.h"
#include "shell/brand/app_global.h"
#include "pages/app_device_setting/firmware_dialogs.h"
#include "pages/app_device_setting/firmware_upgrade_start.h"
#include "stores/label_store.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages {
namespace app_device_health_logic {
namespace {

// Looked up on each use rather than kept; it can be null, so callers test it before asking
// anything.
model::IDeviceSettingProvider* healthSettings() { return core::tryFind<model::IDeviceSettingProvider>(); }

// The weak pointer is taken by value and lives in the coroutine's frame, so a firmware dialog that
// calls this after the controller is gone gets a task that does nothing.
QCoro::Task<void> updateWhileAlive(QPointer<AppDeviceHealthLogic> logic) {
  if (logic) co_await logic->updateDevice();
}

}  // namespace
}  // namespace app_device_health_logic

using namespace app_device_health_logic;

AppDeviceHealthLogic::AppDeviceHealthLogic() {
  // One call for each cell type in the class's base list; a cell added there needs its own line
  // here to be found by its type.
  lazyPut<FireSmokeVersionLogic>(*this);
  lazyPut<StrengthConnectionLogic>(*this);
  lazyPut<IpAddressLogic>(*this);
  lazyPut<McuVersionLogic>(*this);
  lazyPut<BatteryInfoLogic>(*this);
  lazyPut<WifiEnhanceLogic>(*this);
  lazyPut<TestWifiLogic>(*this);
  lazyPut<ContentSubTitleLogic>(*this);
  lazyPut<ContentTitleLogic>(*this);
  lazyPut<SignalStrengthLogic>(*this);
  lazyPut<PowerSupplyLogic>(*this);
  lazyPut<NetworkNameLogic>(*this);
  lazyPut<MacAddressLogic>(*this);
  lazyPut<FirmwareVersionLogic>(*this);
  lazyPut<DeviceIdLogic>(*this);
  lazyPut<BatteryPowerLogic>(*this);
  lazyPut<ActiveTimeLogic>(*this);
}

// The listeners capture a plain this, so they are dropped here too in case onClose never ran.
AppDeviceHealthLogic::~AppDeviceHealthLogic() { _deviceModelWorker.clear(); }

void AppDeviceHealthLogic::onInit() {
  core::launch(_initData(), "device information data");
  // A second onInit would otherwise leave two sets of listeners, each starting its own load.
  _deviceModelWorker.clear();
  const auto reload = [this](const auto&) { core::launch(_initData(), "device information data"); };
  // Both triggers share one reload. If both fire for the same selection, _initData runs twice and
  // load_ lets only the newest run go on after its await.
  _deviceModelWorker.push_back(state().deviceModel.listen(reload));
  _deviceModelWorker.push_back(state().manage().selectedDeviceRevision.listen(reload));
  SuperPutController::onInit();
}

void AppDeviceHealthLogic::onClose() {
  // The listeners go before the search is stopped, so a selection change during the shutdown
  // cannot start another load and with it another search.
  _deviceModelWorker.clear();
  // The LAN search repeats its probe until it is stopped: it ends with the page.
  if (auto* devices = core::tryFind<model::IDeviceProvider>()) devices->stopAddressSearch();
  SuperPutController::onClose();
}

QCoro::Task<void> AppDeviceHealthLogic::_initData() {
  auto self = core::guard(this);
  const std::shared_ptr<model::DeviceModel> device = state().device();
  if (!device) co_return;
  // Numbers this run. If runs 5 and 6 both wait for the user, load_ is 6 when run 5 resumes, so
  // run 5 ends at the comparison below and only run 6 applies the switches.
  const uint64_t load = ++load_;
  state().networkInterface.set({});
  state().activeTimeVisible.set(false);
  // False until onReady has run, so the first load leaves the search to onReady instead of
  // starting it twice.
  if (searchedLan_) core::launch(findLanAddress(), "device information LAN address");
  // Launched without waiting, so a slow device does not hold up the row switches.
  if (auto* provider = healthSettings()) core::launch(provider->getStatus(device), "device information status");
  auto& health = stores::LabelStore::of(stores::LabelBlock::Health);
  auto* users = core::tryFind<model::IUserProvider>();
  std::shared_ptr<model::UserModel> user;
  if (users) {
    user = co_await users->getSignUser();
    CORE_GUARD_OR_RETURN(self);
  }
  // Switches not held yet are asked for under the signed-in user's id. Without a user the run ends
  // here, and the three loads at the end are not launched either.
  if (!health.held()) {
    if (!user) co_return;
    (void)health.current(std::to_string(user->userId));
  }
  // The run number catches a newer run even for the same device; the device comparison catches a
  // selection that changed without one.
  if (load != load_ || state().device() != device) co_return;
  // When the block is still not held, the switches keep their earlier values. The keys do not
  // follow the order of the rows: h9 is the activation time and h1 the power supply.
  if (health.held()) {
    state().sys_setting_health_activation.set(health.flag("h9"));
    state().sys_setting_health_power.set(health.flag("h1"));
    state().sys_setting_health_battery.set(health.flag("h2"));
    state().sys_setting_health_powerh5.set(health.flag("h3"));
    state().sys_setting_health_signl.set(health.flag("h4"));
    state().sys_setting_health_netname.set(health.flag("h5"));
    state().sys_setting_health_id.set(health.flag("h7"));
    state().sys_setting_health_mac.set(health.flag("h8"));
    state().sys_setting_health_MCU.set(health.flag("h10"));
  }
  core::launch(getServiceVer(), "device information firmware offer");
  core::launch(getFirmwareUpdateMode(), "device information firmware preference");
  core::launch(getActivationTime(), "device information activation time");
}

// The page calls this again when the device's firmwareLevel changes. Nothing of the controller is
// touched after the await, so there is no guard.
QCoro::Task<void> AppDeviceHealthLogic::getServiceVer() {
  const std::shared_ptr<model::DeviceModel> device = state().device();
  auto* provider = healthSettings();
  if (!device || !provider) co_return;
  (void)co_await provider->getServiceDevVer(device);
}

// The preference comes from the user provider and not from a device, so only the controller's life
// is checked after the await, not the selection.
QCoro::Task<void> AppDeviceHealthLogic::getFirmwareUpdateMode() {
  auto self = core::guard(this);
  auto* users = core::tryFind<model::IUserProvider>();
  if (!users) co_return;
  const bool mode = co_await users->getFirmwarePreferencesFromCache();
  CORE_GUARD_OR_RETURN(self);
  state().firmwareUpdateMode.set(mode);
}

// Only whether a time is known goes into the state; the page reads the time itself from the
// device's activation value.
QCoro::Task<void> AppDeviceHealthLogic::getActivationTime() {
  auto self = core::guard(this);
  const std::shared_ptr<model::DeviceModel> device = state().device();
  auto* provider = healthSettings();
  if (!device || !provider) co_return;
  const bool known = co_await provider->getActivationTime(device);
  CORE_GUARD_OR_RETURN(self);
  // A late answer for device A must not set the flag while device B is selected.
  if (state().device() == device) state().activeTimeVisible.set(known);
}

QCoro::Task<void> AppDeviceHealthLogic::findLanAddress() {
  const std::shared_ptr<model::DeviceModel> device = state().device();
  auto* devices = core::tryFind<model::IDeviceProvider>();
  if (!device || !devices) co_return;
  // The search may answer (and its callback be dropped) after this controller is gone:
  // the callback holds only plain weak references.
  std::weak_ptr<bool> alive = alive_;
  // Held weakly, so a search that is still waiting does not keep the device model alive.
  std::weak_ptr<model::DeviceModel> asked = device;
  AppDeviceHealthLogic* self = this;
  // Named before the await: a lambda with captures inside the awaited call is destroyed
  // twice by GCC 12, which released the weak references one time too many and freed the
  // device model's block while the search still held it.
  std::function<void(std::string)> onAddress = [alive, self, asked](std::string address) {
    // The life of the controller is tested first, because self may be read only while it exists.
    // An address found for A after B was selected is dropped.
    if (alive.expired() || self->state().device() != asked.lock()) return;
    self->state().networkInterface.set(QString::fromStdString(address));
  };
  std::string id = device->id;
  auto searching = devices->getAddress2(std::move(onAddress), std::move(id));
  co_await std::move(searching);
}

// A support value that is zero or negative ends here without a request.
QCoro::Task<void> AppDeviceHealthLogic::getWifiEnhancedMode() {
  const std::shared_ptr<model::DeviceModel> device = state().device();
  auto* provider = healthSettings();
  if (!device || !provider || device->support_WiFi_Enhanced_Mode.value() <= 0) co_return;
  (void)co_await provider->getWifiEnhancedMode(device);
}

QCoro::Task<void> AppDeviceHealthLogic::onReady() {
  auto self = core::guard(this);
  // Set before the launch, so a selection made while the search runs starts its own search through
  // _initData.
  searchedLan_ = true;
  // Not awaited: the search goes on repeating its probe, and waiting for it could hold back the
  // two reads below.
  core::launch(findLanAddress(), "device information LAN address");
  co_await getWifiEnhancedMode();
  CORE_GUARD_OR_RETURN(self);
  co_await getActivationTime();
}

void AppDeviceHealthLogic::clickFirmwareRow(QWidget* context) {
  const std::shared_ptr<model::DeviceModel> device = state().device();
  if (!device || !health_rows::isOnline(*device)) return;
  // The dialog runs on after this function returns, so its callbacks hold the controller weakly.
  QPointer<AppDeviceHealthLogic> self(this);
  firmware_dialogs::FirmwareDialogCopy copy;
  copy.close = firmware_dialogs::CloseLook::icon;
  copy.appName = state().appName;
  copy.buttonEnable = &state().buttonEnable;
  copy.clickCheck = [self] {
    if (self) self->clickCheck();
  };
  copy.updateDevice = [self] { return updateWhileAlive(self); };
  core::launch(firmware_dialogs::showFirmwareDialog(context, device, std::move(copy)), "firmware dialog");
}

QCoro::Task<void> AppDeviceHealthLogic::clickBatteryInfoCell(QWidget* context) {
  const std::shared_ptr<model::DeviceModel> device = state().device();
  if (!device || device->id.empty()) co_return;
  const std::optional<int64_t> rate = device->batteryRate.value();
  // An unknown rate stays the empty text rather than becoming "0"; a rate of 80 gives "80".
  std::string level;
  if (rate) level = std::to_string(*rate);
  std::string id = device->id;
  auto showing = jumpBatteryWeb(context, std::move(id), std::move(level));
  co_await std::move(showing);
}

// The level is not part of the address: the page reads the device's own report.
QCoro::Task<void> AppDeviceHealthLogic::jumpBatteryWeb(QWidget* context, std::string deviceId, std::string batteryLevel) {
  (void)batteryLevel;
  // The selection supplies only the dialog's name, empty without a device; the address is built
  // from the id passed in.
  const std::shared_ptr<model::DeviceModel> device = state().device();
  const QString name = device ? QString::fromStdString(device->name.value()) : QString();
  const QUrl address = battery_web::batteryWebAddress(shell::AppGlobal::deploymentSettings().mobileWebHost, deviceId,
                                                      health_rows::chineseUi());
  auto showing = battery_web::showBatteryWebDialog(context, name, address);
  co_await std::move(showing);
}

// Flips the value the firmware dialog was given by pointer, so a second click restores the first
// setting.
void AppDeviceHealthLogic::clickCheck() { state().buttonEnable.set(!state().buttonEnable.value()); }

QCoro::Task<void> AppDeviceHealthLogic::updateDevice() {
  // Copied into the frame, so selecting another device while the upgrade is being started does not
  // change the entry handed over.
  const auto entry = state().deviceModel.value();
  if (!entry) co_return;
  (void)co_await firmware_upgrade::startUpgrade(entry, firmware_upgrade::FirmwareNvrTest::deviceTypeIsNvr);
}

}  // namespace pages
