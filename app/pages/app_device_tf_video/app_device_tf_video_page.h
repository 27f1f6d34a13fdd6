// The memory-card recording tab: one scrolling column of the rows the layout chooses for
// the device selected in the device-management window, built again (once per turn of
// the event loop) whenever a value the layout reads changes, with the format progress
// panel over its lower edge.
#pragma once

#include <vector>

#include "core/page_view.h"
#include "core/subscription.h"
#include "pages/app_device_tf_video/app_device_tf_video_logic.h"

namespace pages {

class CoalescedCall;

class AppDeviceTfVideoPage final : public core::GetPageView<AppDeviceTfVideoLogic> {
  Q_OBJECT
 public:
  explicit AppDeviceTfVideoPage(QWidget* parent = nullptr);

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
