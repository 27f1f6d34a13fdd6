// The device-recording tab ("/local_play"): the replay body (common/replay_page_body.h),
// the video panel beside the device list, under "AppLocalPlayDeviceListWidth". Made
// without its route, the page registers a controller of its own, but only when none
// is registered. The controller's onReady runs once, after the page's first frame.
#pragma once

#include "core/page_view.h"
#include "pages/common/replay_page_body.h"

namespace pages {

class AppLocalPlayLogic;

class AppLocalPlayPage : public core::GetPageView<AppLocalPlayLogic> {
  Q_OBJECT
 public:
  // The settings key of the width the user dragged the device list to.
  static constexpr const char* kDeviceListWidthKey = "AppLocalPlayDeviceListWidth";

  explicit AppLocalPlayPage(QWidget* parent = nullptr);

  // The width taken at the last build.
  double deviceListWidth() const { return deviceListWidth_; }

 protected:
  QWidget* buildLayout() override;
  void showEvent(QShowEvent* event) override;

 private:
  double deviceListWidth_ = kReplayDeviceListMinWidth;
  bool readyStarted_ = false;
};

}  // namespace pages
