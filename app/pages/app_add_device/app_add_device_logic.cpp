#include "pages/app_add_device/app_add_device_logic.h"

#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_add_device/adding/add_results.h"
#include "pages/app_add_device/cammer_cell/add_list_cell_widget.h"
#include "pages/app_add_device/found_devices.h"
#include "shell/utils/app_local_utils.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {
namespace app_add_device_logic {
namespace {

// The shared device-list controller, registered when the page comes first.
widgets::AppDeviceLogic& deviceLogic() {
  auto& locator = core::Locator::global();
  if (!locator.isRegistered<widgets::AppDeviceLogic>())
    locator.put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
  return locator.find<widgets::AppDeviceLogic>();
}

}  // namespace
}  // namespace app_add_device_logic

AppAddDeviceLogic::AppAddDeviceLogic()
    : SuperPutController(std::make_shared<widgets::AppAddDeviceState>(app_add_device_logic::deviceLogic().state().devices)),
      top_title_(std::make_unique<app_add_device::TopTitleLogic>(state())),
      add_log_(std::make_unique<app_add_device::AddLog>(state(), [this] {
        if (nvr_bind_) nvr_bind_->endBinding();
      })),
      camera_add_(std::make_unique<app_add_device::CameraAdd>(
          state(), *add_log_, [this](widgets::WiredModel device) { return refreshDeviceList(std::move(device)); })),
      nvr_bind_(std::make_unique<app_add_device::NvrBind>(
          state(), *add_log_, [this](widgets::WiredModel device) { return refreshDeviceList(std::move(device)); })) {
  initPut();
}

AppAddDeviceLogic::~AppAddDeviceLogic() {
  if (!isClosed()) {
    top_title_->onClose();
    add_log_->onClose();
    camera_add_->onClose();
    nvr_bind_->onClose();
  }
}

void AppAddDeviceLogic::initPut() {
  lazyPut<AddDeviceCellLogic>(*this);
  lazyPut<widgets::CenterContentLogic>(*this);
  lazyPut<app_add_device::TopTitleLogic>(*top_title_);
}

void AppAddDeviceLogic::onClose() {
  top_title_->onClose();
  add_log_->onClose();
  camera_add_->onClose();
  nvr_bind_->onClose();
  SuperPutController::onClose();
}

QWidget* AppAddDeviceLogic::buildAddListCell(const widgets::WiredModel& model, int order) {
  return new app_add_device::AddListCell(*this, model, order);
}

QCoro::Task<void> AppAddDeviceLogic::refreshDeviceList(widgets::WiredModel device) {
  auto self = core::guard(this);
  top_title_->markAdded(device.id);
  auto* logic = core::tryFind<widgets::AppDeviceLogic>();
  if (!logic) co_return;
  co_await logic->refreshData();
  CORE_GUARD_OR_RETURN(self);
}

QCoro::Task<void> AppAddDeviceLogic::onAddClick(widgets::WiredModel device, QWidget* context) {
  if (!app_add_device::isDeviceAddable(device)) co_return;
  KQLog::file("添加设备: " + device.id, "添加设备");
  showDeviceLogDialog(context);
  if (device.isNvr) {
    if (!device.name) device.name = _getNvrDeviceName();
    // The bind password comes from the id; without its salt there is nothing to send.
    const std::optional<QString> password = shell::AppLocalUtils::generateBindPassword(QString::fromStdString(device.id));
    if (!password) {
      const std::string text = shell::trKey("绑定请求失败").toStdString();
      addDeviceLog(device.id, device.dname(), text, false);
      recordDeviceResult(device.id, device.dname(), false, text);
      co_return;
    }
    device.password = password->toStdString();
    co_await nvr_bind_->newBindNVRDevice(std::move(device), context);
    co_return;
  }
  if (!device.name) device.name = _getDeviceName();
  co_await camera_add_->add(std::move(device));
}

QCoro::Task<bool> AppAddDeviceLogic::addManualDevice(widgets::WiredModel device, QWidget* context) {
  auto self = core::guard(this);
  showDeviceLogDialog(context);
  addDeviceLog(device.id, device.dname(), shell::trKey("开始手动添加设备...").toStdString(), true);
  if (device.isNvr) {
    co_await nvr_bind_->addDeviceNVRDirectly(std::move(device));
    co_return false;
  }
  const std::string id = device.id;
  co_await onAddClick(std::move(device), context);
  CORE_GUARD_OR_RETURN(self, false);
  for (const auto& result : state().successDevices.value())
    if (result.deviceId == id) co_return true;
  co_return false;
}

std::string AppAddDeviceLogic::_getDeviceName() const {
  std::set<std::string> taken;
  if (auto* provider = core::tryFind<model::IDeviceProvider>())
    for (const auto& model : provider->getDevices(false))
      if (model) taken.insert(model->name.value());
  return app_add_device::freeCameraName(taken);
}

std::string AppAddDeviceLogic::_getNvrDeviceName() const {
  std::vector<app_add_device::ListedDevice> listed;
  if (auto* provider = core::tryFind<model::IDeviceProvider>())
    for (const auto& model : provider->getDevices(false))
      if (model) listed.push_back({model->data ? model->data->type() : std::string(), model->name.value()});
  return app_add_device::freeRecorderName(listed);
}

QCoro::Task<void> AppAddDeviceLogic::_processDeviceAddition(widgets::WiredModel device, QWidget* context) {
  auto self = core::guard(this);
  if (state().isCancelled.value()) co_return;
  const std::string id = device.id;
  co_await onAddClick(std::move(device), context);
  CORE_GUARD_OR_RETURN(self);
  std::set<std::string> selected = state().selectedDeviceIds.value();
  selected.erase(id);
  state().selectedDeviceIds.set(std::move(selected));
}

QCoro::Task<void> AppAddDeviceLogic::addSelectedDevices(QWidget* context) {
  using namespace std::chrono_literals;
  auto self = core::guard(this);
  state().deviceLogs.clear();
  state().successDevices.clear();
  state().failedDevices.clear();
  state().isCancelled.set(false);
  state().isShowingResults.set(false);
  const std::set<std::string> chosen = state().selectedDeviceIds.value();
  std::vector<widgets::WiredModel> work;
  for (const auto& device : state().devices.value())
    if (chosen.contains(device.id)) work.push_back(device);
  if (work.empty()) co_return;
  if (!state().isLogDialogOpen.value()) showDeviceLogDialog(context);
  for (auto& device : work) {
    if (state().isCancelled.value()) break;
    state().isAddingDevices.set(true);
    co_await core::sleepFor(500ms);
    CORE_GUARD_OR_RETURN(self);
    addDeviceLog(device.id, device.dname(), shell::trKey("开始处理设备...").toStdString(), true);
    co_await _processDeviceAddition(device, context);
    CORE_GUARD_OR_RETURN(self);
    co_await core::sleepFor(1s);
    CORE_GUARD_OR_RETURN(self);
  }
  if (state().isCancelled.value()) co_return;
  state().isAddingDevices.set(false);
  const size_t success = state().successDevices.value().size();
  const size_t count = success + state().failedDevices.value().size();
  const std::string summary = shell::trParams("处理 @count 台，成功添加 @success 台",
                                              {{"count", QString::number(count)}, {"success", QString::number(success)}})
                                  .toStdString();
  addDeviceLog(summary, "", shell::trKey("所有设备处理完成").toStdString(), true);
}

}  // namespace pages
