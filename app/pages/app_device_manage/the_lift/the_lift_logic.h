// The tab pane's side of the device-management controller: on every change of the
// selection or its revision it loads what decides the tabs (status, working mode, AI
// support, Wi-Fi), keeps a selected NVR channel awake every 10 s, and holds the tab
// pages' kept routes. Every wait is guarded: the controller may go while it waits.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <map>
#include <memory>

#include "core/cached_page_route.h"
#include "core/clock.h"
#include "core/subscription.h"
#include "widgets/management/device_tabs.h"

class QWidget;

namespace model {
class DeviceModel;
}
namespace widgets {
class AppDeviceManageState;
}

namespace pages::app_device_manage {

class TheLiftLogic final : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "TheLiftLogic";
  static constexpr std::chrono::seconds kWakeupInterval{10};

  explicit TheLiftLogic(widgets::AppDeviceManageState& state);
  ~TheLiftLogic() override;

  widgets::AppDeviceManageState& state() const { return state_; }

  // Installs the selection watcher and loads at once when a selection exists.
  void onInit();
  // Ends the watcher, the wake-up timer and the tab pages' kept routes.
  void onClose();

  QCoro::Task<void> _initData();
  QCoro::Task<void> refreshWorkingModeSupport(std::shared_ptr<model::DeviceModel> device);
  QCoro::Task<void> getAiDetectionSupport(std::shared_ptr<model::DeviceModel> device);
  QCoro::Task<void> getWifi();
  // (Re)starts the channel wake-up timer for a selected NVR; stops it otherwise.
  void nvrChnWakeup();
  bool isWakeupRunning() const { return _timer.isActive(); }
  // Taps on the pane; nothing to do.
  void onClickCheck() {}

  // The page of a tab, built once from its kept route (a placeholder until the page
  // registers its route).
  QWidget* tabPage(widgets::DeviceTab tab);

 private:
  void wakeSelectedChannel();

  widgets::AppDeviceManageState& state_;
  std::vector<core::Subscription> _deviceModelWorker;
  core::TimerHandle _timer;
  std::map<widgets::DeviceTab, std::unique_ptr<core::CachedPageRoute>> tabRoutes_;
};

}  // namespace pages::app_device_manage
