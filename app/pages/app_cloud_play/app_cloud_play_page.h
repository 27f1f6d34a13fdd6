// The cloud playback tab ("/cloud_play"): the video panel (flex 3) beside the device
// list in a side panel the user resizes (320..900, keeping 280 for the video). The
// page tells the video sync service the window's pixel ratio on every build and gives
// the device list a default width of a quarter of the window, kept within 500..800.
// The controller's onReady runs once, after the page's first frame.
#pragma once

#include "core/page_view.h"

namespace pages {

class AppCloudPlayLogic;

class AppCloudPlayPage : public core::GetPageView<AppCloudPlayLogic> {
  Q_OBJECT
 public:
  static constexpr double kDeviceListShare = 0.25;
  static constexpr double kDeviceListMinWidth = 500;
  static constexpr double kDeviceListMaxWidth = 800;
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
  double deviceListWidth_ = kDeviceListMinWidth;
  bool readyStarted_ = false;
};

}  // namespace pages
