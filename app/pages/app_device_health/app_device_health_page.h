// The device information page: one scrolling column of the rows health_rows chooses for
// the selection, built again (once per turn of the event loop) whenever a value they
// read changes. The firmware row opens the shared firmware dialogs.
#pragma once

#include <vector>

#include "core/page_view.h"
#include "core/subscription.h"
#include "pages/app_device_health/app_device_health_logic.h"

class QVBoxLayout;

namespace pages {

class CoalescedCall;

class AppDeviceHealthPage final : public core::GetPageView<AppDeviceHealthLogic> {
  Q_OBJECT
 public:
  explicit AppDeviceHealthPage(QWidget* parent = nullptr);

  // Builds the rows now (tests; the page does it on its own after changes).
  void rebuildNow();

 protected:
  QWidget* buildLayout() override;

 private:
  void followSelection();
  void scheduleRebuild();
  void paintBackground();

  QWidget* body_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  std::vector<core::Subscription> state_;
  std::vector<core::Subscription> selection_;
  CoalescedCall* rebuild_;
};

}  // namespace pages
