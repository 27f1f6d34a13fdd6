// The device list's side of the device-management controller: selecting a device or an
// NVR channel (connecting it, waking the channel, loading what the settings pages need
// at once), which row shows the selection, unfolding an NVR, copying ids and deleting
// or unsharing the selected device. A selection carries a token: work of an older
// selection stops after each wait, and every wait is guarded, since the controller
// may go while it waits.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "widgets/device_list/app_device_logic.h"

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model
namespace widgets {
class AppDeviceManageState;
struct DeviceSearchController;
}  // namespace widgets

namespace pages::app_device_manage {

class TheRightLogic final : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "TheRightLogic";
  using Entry = std::shared_ptr<model::DeviceDesktop>;
  using ModelPtr = std::shared_ptr<model::DeviceModel>;

  TheRightLogic(widgets::AppDeviceManageState& state, widgets::AppDeviceLogic& deviceLogic);
  ~TheRightLogic() override;

  widgets::AppDeviceManageState& state() const { return state_; }
  widgets::AppDeviceLogic* deviceLogic() const { return deviceLogic_; }
  const std::shared_ptr<widgets::DeviceSearchController>& searchController() const { return searchController_; }
  int64_t selectionToken() const { return _selectionToken; }

  // Selects a row (a channel of an NVR row with `subChannel` and `subDevice`).
  QCoro::Task<void> onDeviceSelected(Entry entry, int index, std::optional<int> subChannel = std::nullopt,
                                     ModelPtr subDevice = nullptr);
  // True when the selected entry (the same object) is the first one at `index`.
  bool fetchSelected(int index) const;
  void expandedToggledNvrDevice(const Entry& entry);
  void copyDeviceId(const QString& text);

  // Deletes or unshares the selected device after the user confirms in a dialog over the
  // window of `dialogContext` (the list's view).
  QCoro::Task<void> deleteClick();
  void setDialogContext(QWidget* context) { dialogContext_ = context; }
  void _cleanupOfflineNvrDevice(const Entry& entry);

 private:
  bool stillSelection(int64_t token) const { return _selectionToken == token; }

  widgets::AppDeviceManageState& state_;
  QPointer<widgets::AppDeviceLogic> deviceLogic_;
  std::shared_ptr<widgets::DeviceSearchController> searchController_;
  QPointer<QWidget> dialogContext_;
  int64_t _selectionToken = 0;
};

}  // namespace pages::app_device_manage
