// The cloud playback tab ("/cloud_play"): the replay body (common/replay_page_body.h),
// the video panel beside the device list, under "AppCloudPlayDeviceListWidth". The
// controller's onReady runs once, after the page's first frame.
#pragma once

#include "core/page_view.h"
#include "pages/common/replay_page_body.h"

namespace pages {

class AppCloudPlayLogic;

class AppCloudPlayPage : public core::GetPageView<AppCloudPlayLogic> {
  Q_OBJECT
 public:
  // The settings key of the width the user dragged the device list to.
  static constexpr const char* kDeviceListWidthKey = "AppCloudPlayDeviceListWidth";

  explicit AppCloudPlayPage(QWidget* parent = nullptr);

  // The device list's default width for a window of that logical width.
  static double deviceListDefaultWidth(double windowWidth);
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
