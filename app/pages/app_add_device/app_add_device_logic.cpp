#include "pages/app_add_device/app_add_device_logic.h"

#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "pages/app_add_device/found_devices.h"
#include "pages/app_add_device/cammer_cell/add_list_cell_widget.h"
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
      add_log_(std::make_unique<app_add_device::AddLog>(state(), [] {})) {
  initPut();
}

AppAddDeviceLogic::~AppAddDeviceLogic() {
  if (!isClosed()) {
    top_title_->onClose();
    add_log_->onClose();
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
  co_return;
}

QCoro::Task<void> AppAddDeviceLogic::addSelectedDevices(QWidget*) { co_return; }

}  // namespace pages
