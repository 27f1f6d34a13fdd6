#include "pages/app_device_setting/app_device_setting_logic.h"

#include <QString>
#include <cmath>

#include "core/clock.h"
#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_manage/device_delete_dialog.h"
#include "pages/app_device_manage/device_deletion.h"
#include "pages/app_device_setting/device_setting_selection.h"
#include "pages/app_device_setting/firmware_dialogs.h"
#include "pages/app_device_setting/firmware_upgrade_start.h"
#include "pages/app_device_setting/name_dialog.h"
#include "pages/app_device_setting/setting_cell_support.h"
#include "pages/services/main_window_services.h"
#include "shell/brand/app_global.h"
#include "stores/device_manager.h"
#include "stores/label_store.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/management/app_device_manage_state.h"
#include "widgets/message_dialog/alert_dialog.h"
#include "widgets/message_dialog/alert_prompts.h"

namespace pages {

using namespace app_device_setting;

namespace {
QCoro::Task<void> nothingToDo() { co_return; }
}  // namespace

AppDeviceSettingLogic::AppDeviceSettingLogic()
    : pilotLamp_(std::make_unique<PilotLampLogic>(state())),
      volume_(std::make_unique<VolumeLogic>(state())),
      deviceName_(std::make_unique<DeviceNameLogic>(state())),
      videoManage_(std::make_unique<VideoManageLogic>(state(), [this] { return isShowAovModeDialog(); })),
      screenFlipping_(std::make_unique<ScreenFlippingLogic>(state())),
      lightInterference_(std::make_unique<LightInterferenceLogic>(state())),
      otherSetting_(std::make_unique<OtherSettingLogic>(state())),
      callMode_(std::make_unique<CallModeLogic>(state())),
      eventNotification_(std::make_unique<EventNotificationLogic>(
          state(), [] { return MainWindowServices::instance().notifications.get(); })),
      wifi_(std::make_unique<DeviceWifiLogic>(state())),
      doubleSim_(std::make_unique<DoubleSimLogic>(state(), [this] { return dialogContext_.data(); })),
      relayWifi_(std::make_unique<NvrRelayWifiLogic>(state())),
      timeZone_(std::make_unique<NvrTimeZoneLogic>(state())),
      storage_(std::make_unique<NvrStorageLogic>(state())) {
  QPointer<AppDeviceSettingLogic> guarded(this);
  channelList_ = std::make_unique<NvrChannelListLogic>(
      state(), NvrChannelListLogic::Actions{
                   [guarded] { return guarded ? guarded->_initData() : nothingToDo(); },
                   [guarded](std::shared_ptr<model::DeviceModel> channel) {
                     if (guarded) guarded->showEditNameDialog(std::move(channel));
                   },
                   [guarded](int64_t channel) { return guarded ? guarded->delChnModel(channel) : nothingToDo(); }});
  initPut();
}

AppDeviceSettingLogic::~AppDeviceSettingLogic() {
  _deviceModelWorker.clear();
  channelList_.reset();  // its actions reach the cells
}

void AppDeviceSettingLogic::initPut() {
  lazyPut<AppDeviceSettingDelete>(static_cast<AppDeviceSettingDelete&>(*this));
  lazyPut<CallModeLogic>(*callMode_);
  lazyPut<OtherSettingLogic>(*otherSetting_);
  lazyPut<LightInterferenceLogic>(*lightInterference_);
  lazyPut<ScreenFlippingLogic>(*screenFlipping_);
  lazyPut<VideoManageLogic>(*videoManage_);
  lazyPut<DeviceNameLogic>(*deviceName_);
  lazyPut<VolumeLogic>(*volume_);
  lazyPut<PilotLampLogic>(*pilotLamp_);
}

void AppDeviceSettingLogic::onInit() {
  const auto& switches = stores::LabelStore::of(stores::LabelBlock::SetV);
  if (switches.held()) {
    state().sys_brightness.set(switches.flag("v1"));
    state().sys_contrast.set(switches.flag("v"));
  }
  _deviceModelWorker.clear();
  const auto reload = [this](const auto&) { core::launch(_initData(), "device settings data"); };
  _deviceModelWorker.push_back(state().deviceModel.listen(reload));
  _deviceModelWorker.push_back(state().manage().selectedDeviceRevision.listen(reload));
  videoManage_->onInit();
  SuperPutController::onInit();
  volume_->onInit();
  core::launch(_initData(), "device settings data");
}

void AppDeviceSettingLogic::onReady() { otherSetting_->onReady(); }

void AppDeviceSettingLogic::onClose() {
  _deviceModelWorker.clear();
  storage_->stopPoll();
  videoManage_->onClose();
  SuperPutController::onClose();
}

bool AppDeviceSettingLogic::isCurrentLoad(uint64_t generation,
                                          const std::shared_ptr<model::DeviceDesktop>& desktop) const {
  return generation == loadGeneration_ && state().deviceModel.value() == desktop;
}

QCoro::Task<void> AppDeviceSettingLogic::_initData() {
  auto self = core::guard(this);
  const auto desktop = state().deviceModel.value();
  // A format poll follows the disk of the selection it started for only.
  storage_->stopPoll();
  if (!desktop) co_return;
  const uint64_t generation = ++loadGeneration_;
  const auto device = desktop->device();
  if (!device) co_return;
  auto* provider = settingProvider();
  if (provider) {
    core::launch(provider->getCameraParams(device), "camera parameters");
    core::launch(provider->getDHTEnable(device), "DHT read");
  }
  videoManage_->initeNightMode();
  otherSetting_->get24hourMode();
  volume_->onSelection();
  if (provider && device->support_h264_h265_shift.value()) {
    (void)co_await provider->getVideoDecodeMode(device);
    CORE_GUARD_OR_RETURN(self);
    if (!isCurrentLoad(generation, desktop)) co_return;
  }
  core::launch(pilotLamp_->getLedStatus(), "indicator light read");
  state().isNvr.set(desktop->isNvr && desktop->deviceManageSelectedNvrChannel.value() == -1);
  core::launch(refreshEventNotificationPushState(), "event push");
  core::launch(refreshLocalNotificationIntervalState(), "notification interval");
  if (shouldShowWifiSetting(desktop.get())) {
    core::launch(refreshDeviceWifiData(), "device Wi-Fi");
  } else {
    _resetWifiSettingState();
  }
  core::launch(refreshDoubleSimSupportAndStatus(), "dual SIM");
  if (state().isNvr.value()) {
    const auto host = desktop->ownDeviceModel();
    if (provider) {
      (void)co_await provider->getDevInfoByNvr(host);
      CORE_GUARD_OR_RETURN(self);
      if (!isCurrentLoad(generation, desktop)) co_return;
    }
    core::launch(getNvrLed(), "NVR indicator light");
    core::launch(volume_->getNvrVolume(), "NVR volume");
    core::launch(getNVRStorageInfo(), "NVR storage");
    core::launch(nvrRelayGetWifiInfo(), "NVR relay Wi-Fi");
    core::launch(getServiceVer(), "NVR service version");
    getCnlModelList();
  }
  deviceName_->textFieldControl.set(device->name.value());
  deviceName_->updateSaveButton();
}

bool AppDeviceSettingLogic::shouldShowWifiNetworkTile(const model::DeviceDesktop* entry) const {
  if (!entry || entry->isNvr || isNvrEntry(entry->ownDeviceModel().get())) return false;
  return shouldShowWifiSetting(entry);
}

QCoro::Task<void> AppDeviceSettingLogic::getNvrLed() {
  auto self = core::guard(this);
  const auto desktop = state().deviceModel.value();
  auto* devices = deviceProvider();
  if (!desktop || !devices) co_return;
  const bool hidden = co_await devices->nvrRelayGetLed(desktop->ownDeviceModel());
  CORE_GUARD_OR_RETURN(self);
  desktop->ownDevice().ledLight.set(hidden);
}

QCoro::Task<bool> AppDeviceSettingLogic::isShowAovModeDialog() {
  auto device = state().device();
  if (!device || !aovLockApplies(*device)) co_return false;
  (void)co_await widgets::showMessageTypeOneDialog(
      shell::trKey("由于开启了AOV模式，暂时无法使用该功能，请关闭AOV模式后再尝试"));
  co_return true;
}

namespace {
// The NVR host's firmware offer is asked for this long after its data load.
constexpr std::chrono::seconds kServiceVersionDelay{1};
}  // namespace

QCoro::Task<void> AppDeviceSettingLogic::getServiceVer() {
  auto self = core::guard(this);
  const auto desktop = state().deviceModel.value();
  co_await core::sleepFor(kServiceVersionDelay);
  CORE_GUARD_OR_RETURN(self);
  if (!desktop || state().deviceModel.value() != desktop) co_return;
  if (auto* provider = settingProvider())
    core::launch(provider->getServiceDevVer(desktop->ownDeviceModel()), "NVR firmware offer");
}

QCoro::Task<void> AppDeviceSettingLogic::updateDevice() {
  auto starting = firmware_upgrade::startUpgrade(state().deviceModel.value(), firmware_upgrade::FirmwareNvrTest::entryIsNvr);
  (void)co_await std::move(starting);
}

namespace {

QCoro::Task<void> updateWhileAlive(QPointer<AppDeviceSettingLogic> logic) {
  if (logic) co_await logic->updateDevice();
}

}  // namespace

void AppDeviceSettingLogic::clickFirmwareCell(QWidget* context) {
  const auto entry = state().deviceModel.value();
  if (!entry || !entry->device()) return;
  QPointer<AppDeviceSettingLogic> self(this);
  firmware_dialogs::FirmwareDialogCopy copy;
  copy.close = firmware_dialogs::CloseLook::image;
  copy.appName = shell::trKey(shell::AppGlobal::packageInfo().appName);
  copy.buttonEnable = &state().buttonEnable;
  copy.clickCheck = [self] {
    if (self) self->clickCheck();
  };
  copy.updateDevice = [self] { return updateWhileAlive(self); };
  core::launch(firmware_dialogs::showFirmwareDialog(context, entry->device(), std::move(copy)), "firmware dialog");
}

void AppDeviceSettingLogic::clickCheck() { state().buttonEnable.set(!state().buttonEnable.value()); }

std::optional<int64_t> AppDeviceSettingLogic::_readInt(const model::Json& value) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX)) return std::nullopt;
    return value.get<int64_t>();
  }
  if (value.is_number_float()) {
    const double number = std::trunc(value.get<double>());
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return std::nullopt;
    return static_cast<int64_t>(number);
  }
  if (!value.is_string()) return std::nullopt;
  QString text = QString::fromStdString(value.get<std::string>()).trimmed();
  bool negative = false;
  if (text.startsWith(u'-') || text.startsWith(u'+')) {
    negative = text.startsWith(u'-');
    text = text.mid(1);
  }
  bool ok = false;
  qlonglong parsed = 0;
  if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
    parsed = text.mid(2).toLongLong(&ok, 16);
  } else {
    parsed = text.toLongLong(&ok, 10);
  }
  if (!ok || text.isEmpty() || text.startsWith(u'-') || text.startsWith(u'+')) return std::nullopt;
  return negative ? -parsed : parsed;
}

QCoro::Task<std::optional<bool>> AppDeviceSettingLogic::changeIpcName(std::shared_ptr<model::DeviceModel> device,
                                                                     std::string name) {
  auto self = core::guard(this);
  auto* provider = settingProvider();
  if (!device || !provider) co_return std::nullopt;
  if (name.empty()) {
    settingToast("名称不能为空");
    co_return std::nullopt;
  }
  if (name.size() > DeviceNameLogic::kMaxNameBytes) {
    settingToast("名称太长请重新输入");
    co_return std::nullopt;
  }
  const std::string previous = device->name.value();
  device->name.set(name);
  bool done = false;
  if (device->id.find('_') != std::string::npos && isNvrEntry(device.get())) {
    // A channel model: its number is only in nvrId; without one nothing is sent.
    if (const auto channel = channelNumberOf(device->nvrId)) done = co_await provider->updateIpcName(device, *channel, name);
  } else {
    // Connected and not shared, the record's update sends the name itself.
    const bool sentWithRecord = model::nameRecordSendsToDevice(*device);
    done = co_await provider->updateDeviceInfo(device, "name");
    if (!isNvrEntry(device.get()) && !sentWithRecord)
      core::launch(provider->changeDeviceName(device, name), "device rename");
  }
  CORE_GUARD_OR_RETURN(self, done);
  if (!done) {
    device->name.set(previous);  // the record keeps its name: so does the model
    settingToast("修改失败");
    co_return false;
  }
  settingToast("修改成功");
  getCnlModelList();
  co_return true;
}

QCoro::Task<void> AppDeviceSettingLogic::systemReboot() {
  auto self = core::guard(this);
  auto device = state().device();
  auto* provider = settingProvider();
  if (rebootFlag.value() || !device || !provider) co_return;
  rebootFlag.set(true);
  (void)co_await provider->rebootDevice(device);  // failures are silent
  CORE_GUARD_OR_RETURN(self);
  rebootFlag.set(false);
}

QCoro::Task<void> AppDeviceSettingLogic::deleteClick() {
  auto self = core::guard(this);
  const auto desktop = state().deviceModel.value();
  if (!desktop || deleteFlag.value()) co_return;
  if (_isSelectedNvrChannel(desktop.get())) {
    core::launch(delChnModel(desktop->deviceManageSelectedNvrChannel.value()), "NVR channel deletion");
    deleteFlag.set(false);
    co_return;
  }
  const auto device = desktop->device();
  if (!device) co_return;
  // One deletion of a device at a time, also when the management list started it: the
  // list's per-device flag is this deletion's too (and disables the list's item).
  const std::string id = device->id;
  if (isDeviceBeingDeleted(state().manage(), id)) co_return;
  const bool host = desktop->isNvr && desktop->deviceManageSelectedNvrChannel.value() == -1;
  const bool shared = device->isSharedDevice.value().value_or(false);
  auto asking = askDeviceDelete(dialogContext_.data(), host, shared);
  const std::optional<bool> confirmed = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self);
  if (confirmed != true || deleteFlag.value() || isDeviceBeingDeleted(state().manage(), id)) co_return;
  deleteFlag.set(true);  // the delete button shows its spinner meanwhile
  state().manage().deleteFlag.put(id, true);
  const QPointer<AppDeviceSettingLogic> cleanup = self;
  DeviceDeletion deletion{device, host, [cleanup, desktop] {
                            if (cleanup) cleanup->_cleanupOfflineNvrDevice(desktop);
                          }};
  const bool done = co_await deleteDeviceAndTraces(std::move(deletion));
  CORE_GUARD_OR_RETURN(self);
  state().manage().deleteFlag.put(id, false);
  deleteFlag.set(false);
  if (!done) co_return;
  state().deviceModel.set(nullptr);
  if (auto* list = core::tryFind<widgets::AppDeviceLogic>()) core::launch(list->refreshData(), "device list after a deletion");
}

bool AppDeviceSettingLogic::deletionRunning() const {
  if (deleteFlag.value()) return true;
  const auto desktop = state().deviceModel.value();
  const auto device = desktop ? desktop->device() : nullptr;
  return device && isDeviceBeingDeleted(state().manage(), device->id);
}

void AppDeviceSettingLogic::_cleanupOfflineNvrDevice(const std::shared_ptr<model::DeviceDesktop>& desktop) {
  if (!desktop) return;
  auto& store = stores::DeviceManager::getInstance();
  const std::string id = desktop->ownDevice().id;
  store.deleteModelMap(id);
  (void)store.removeDevice(id);
  (void)store.onDeviceDelete(id);  // the pet feeders' clean-up reports nothing we act on
}

}  // namespace pages

namespace pages {

QCoro::Task<void> AppDeviceSettingLogic::delChnModel(int64_t channel) {
  auto self = core::guard(this);
  const auto desktop = state().deviceModel.value();
  auto* devices = deviceProvider();
  const auto nvr = desktop ? desktop->ownDeviceModel() : nullptr;
  if (!nvr || !devices) co_return;
  widgets::AlertDialogSpec ask;
  ask.message = shell::trKey("确认删除");
  ask.actions = {{shell::trKey("取消"), {}}, {shell::trKey("确认"), {}}};
  ask.width = 300;
  auto asking = widgets::showAlertDialog(dialogContext_.data(), std::move(ask));
  const std::optional<int> answer = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self);
  if (answer != 1) co_return;
  core::LoadingIndicator::showStatus(QString());
  const bool removed = co_await devices->nvrRelayDelChn(channel, nvr);
  CORE_GUARD_OR_RETURN(self);
  if (!removed) {
    core::LoadingIndicator::showToast(shell::trKey("删除失败"));
    co_return;
  }
  stores::DeviceManager::getInstance().deleteChnModel(nvr->id, static_cast<int>(channel));
  core::launch(devices->getNVRListInfo(nvr), "NVR list after a channel deletion");
  core::LoadingIndicator::showToast(shell::trKey("删除成功"));
  getCnlModelList();
}

void AppDeviceSettingLogic::showEditNameDialog(std::shared_ptr<model::DeviceModel> device) {
  QWidget* host = widgets::dialogHostOf(dialogContext_.data());
  if (!device || !host) return;
  QPointer<AppDeviceSettingLogic> guarded(this);
  auto* dialog = new NameDialog(host, QString::fromStdString(device->name.value()),
                                [guarded, device](QString name) -> QCoro::Task<bool> {
                                  if (!guarded) co_return false;
                                  const auto renamed = co_await guarded->changeIpcName(device, name.toStdString());
                                  co_return renamed == true;
                                });
  core::launch(widgets::askDialog<bool>(dialog, dialogContext_.data()), "name dialog");
}

}  // namespace pages
