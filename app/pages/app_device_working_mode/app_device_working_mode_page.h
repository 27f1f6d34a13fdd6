// The working-mode page: one scrolling column of the introduction, the mode section and
// the feature power section for the device selected in the device-management window.
// Both sections are built again (once per turn of the event loop) whenever a value
// they read changes.
#pragma once

#include <vector>

#include "core/page_view.h"
#include "core/subscription.h"
#include "pages/app_device_working_mode/app_device_working_mode_logic.h"

class QVBoxLayout;

namespace pages {

class CoalescedCall;

class AppDeviceWorkingModePage final : public core::GetPageView<AppDeviceWorkingModeLogic> {
  Q_OBJECT
 public:
  explicit AppDeviceWorkingModePage(QWidget* parent = nullptr);

  // Builds both sections now (tests; the page does it on its own after changes).
  void rebuildNow();

 protected:
  QWidget* buildLayout() override;

 private:
  void followSelection();
  void scheduleRebuild();
  void fillModeSection();
  void fillFeatureSection();

  QWidget* modeSection_ = nullptr;
  QWidget* featureSection_ = nullptr;
  std::vector<core::Subscription> state_;
  std::vector<core::Subscription> selection_;
  CoalescedCall* rebuild_;
};

}  // namespace pages
