// The cloud playback tab ("/cloud_play"): the replay tab page (common/replay_tab_page.h)
// with the cloud video panel beside the cloud device list, under
// "AppCloudPlayDeviceListWidth".
#pragma once

#include "pages/common/replay_tab_page.h"

namespace pages {

class AppCloudPlayLogic;

class AppCloudPlayPage : public ReplayTabPage<AppCloudPlayLogic> {
  Q_OBJECT
 public:
  // The settings key of the width the user dragged the device list to.
  static constexpr const char* kDeviceListWidthKey = "AppCloudPlayDeviceListWidth";

  explicit AppCloudPlayPage(QWidget* parent = nullptr);

  // The device list's default width for a window of that logical width.
  static double deviceListDefaultWidth(double windowWidth);

 protected:
  ReplayPageBodyNames bodyNames() const override;
  QWidget* makeVideoPanel() override;
  QWidget* makeDeviceList() override;
};

}  // namespace pages
