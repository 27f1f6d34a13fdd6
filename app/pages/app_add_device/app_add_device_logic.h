// The add-device page's controller: the page state, and the parts it owns: the search
// and list (app_add_device::TopTitleLogic) and the add log. Registered under
// app_add_device::TopTitleLogic, CenterContentLogic and AddDeviceCellLogic with the
// state's tag; the state's account list is the shared device-list controller's live
// list, which must be registered first.
#pragma once

#include <memory>

#include "core/super_put_controller.h"
#include "pages/app_add_device/add_log.h"
#include "pages/app_add_device/adding/camera_add.h"
#include "pages/app_add_device/adding/nvr_bind.h"
#include "pages/app_add_device/cammer_cell/add_device_cell_logic.h"
#include "pages/app_add_device/widgets/top_title/top_title_logic.h"
#include "widgets/management/app_add_device_state.h"

namespace pages {

class AppAddDeviceLogic final : public core::SuperPutController<widgets::AppAddDeviceState>,
                                public widgets::CenterContentLogic,
                                public AddDeviceCellLogic {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "AppAddDeviceLogic";

  AppAddDeviceLogic();
  ~AppAddDeviceLogic() override;

  void onClose() override;

  app_add_device::TopTitleLogic& topTitle() { return *top_title_; }
  app_add_device::AddLog& addLog() { return *add_log_; }
  app_add_device::CameraAdd& cameraAdd() { return *camera_add_; }
  app_add_device::NvrBind& nvrBind() { return *nvr_bind_; }

  // The shared log, as every add writes it.
  void addDeviceLog(const std::string& deviceId, const std::string& deviceName, const std::string& message,
                    bool isSuccess) {
    add_log_->addDeviceLog(deviceId, deviceName, message, isSuccess);
  }
  void recordDeviceResult(const std::string& deviceId, const std::string& deviceName, bool isSuccess,
                          const std::string& errorMessage = "") {
    add_log_->recordDeviceResult(deviceId, deviceName, isSuccess, errorMessage);
  }
  void showDeviceLogDialog(QWidget* context) { add_log_->showDeviceLogDialog(context); }

  // After a successful add: the row is marked added and the account's list reloads.
  QCoro::Task<void> refreshDeviceList(widgets::WiredModel device);

  // CenterContentLogic
  widgets::AppAddDeviceState& addDeviceState() override { return state(); }
  QWidget* buildAddListCell(const widgets::WiredModel& model, int order) override;
  // AddDeviceCellLogic
  widgets::AppAddDeviceState& cellState() override { return state(); }
  void toggleSelected(const std::string& id) override { top_title_->toggleSelected(id); }
  QCoro::Task<void> onAddClick(widgets::WiredModel device, QWidget* context) override;
  // "一键添加": every selected device in turn, then the summary.
  QCoro::Task<void> addSelectedDevices(QWidget* context);
  // One device of the batch: nothing once cancelled, else the add and the selection
  // losing it.
  QCoro::Task<void> _processDeviceAddition(widgets::WiredModel device, QWidget* context);
  // The manual-add dialog's confirmed entry: the log opened, a recorder by the direct
  // add, a camera by onAddClick. True when the camera was added.
  QCoro::Task<bool> addManualDevice(widgets::WiredModel device, QWidget* context);
  // A free default name for a found camera.
  std::string _getDeviceName() const;
  // A free default name for a found recorder.
  std::string _getNvrDeviceName() const;

 private:
  void initPut();

  std::unique_ptr<app_add_device::TopTitleLogic> top_title_;
  std::unique_ptr<app_add_device::AddLog> add_log_;
  std::unique_ptr<app_add_device::CameraAdd> camera_add_;
  std::unique_ptr<app_add_device::NvrBind> nvr_bind_;
};

}  // namespace pages
