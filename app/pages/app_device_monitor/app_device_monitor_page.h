// The detection and alarm tab: one scrolling column of the rows the layout chooses for
// the device selected in the device-management window, built again (once per turn of
// the event loop) whenever a value the layout reads changes.
#pragma once

#include <vector>

#include "core/page_view.h"
#include "core/subscription.h"
#include "pages/app_device_monitor/app_device_monitor_logic.h"

namespace pages {

class CoalescedCall;

class AppDeviceMonitorPage final : public core::GetPageView<AppDeviceMonitorLogic> {
  Q_OBJECT
 public:
  explicit AppDeviceMonitorPage(QWidget* parent = nullptr);

  // Builds the rows now (tests; the page does it on its own after changes).
  void rebuildNow();

 protected:
  QWidget* buildLayout() override;

 private:
  void followSelection();
  void scheduleRebuild();

  QWidget* body_ = nullptr;
  std::vector<core::Subscription> state_;
  std::vector<core::Subscription> selection_;
  CoalescedCall* rebuild_;
};

}  // namespace pages
