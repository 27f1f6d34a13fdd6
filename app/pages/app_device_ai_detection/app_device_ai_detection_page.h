// The AI detection tab: the list of the selected camera's AI detections (330 wide) and
// beside it the detail pane of the shown one, or the loading or empty block. Built
// again (once per turn of the event loop) whenever a value it shows changes.
#pragma once

#include <vector>

#include "core/page_view.h"
#include "core/subscription.h"
#include "pages/app_device_ai_detection/app_device_ai_detection_logic.h"

namespace pages {

class CoalescedCall;

class AppDeviceAiDetectionPage final : public core::GetPageView<AppDeviceAiDetectionLogic> {
  Q_OBJECT
 public:
  explicit AppDeviceAiDetectionPage(QWidget* parent = nullptr);

  // Builds the content now (tests; the page does it on its own after changes).
  void rebuildNow();

 protected:
  QWidget* buildLayout() override;

 private:
  QWidget* _buildDetailPanel(const DesktopAiDetectionItem& item);
  std::vector<QWidget*> _buildDetailContent(const DesktopAiDetectionItem& item);
  void followDevice();
  void scheduleRebuild();

  QWidget* body_ = nullptr;
  std::vector<core::Subscription> state_;
  std::vector<core::Subscription> device_;
  CoalescedCall* rebuild_;
};

}  // namespace pages
