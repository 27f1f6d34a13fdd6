// The device-recording tab ("/local_play"): the replay tab page (common/replay_tab_page.h)
// with the video panel beside the device list, under "AppLocalPlayDeviceListWidth". Made
// without its route, the page registers a controller of its own, but only when none is.
#pragma once

#include "pages/common/replay_tab_page.h"

namespace pages {

class AppLocalPlayLogic;

class AppLocalPlayPage : public ReplayTabPage<AppLocalPlayLogic> {
  Q_OBJECT
 public:
  // The settings key of the width the user dragged the device list to.
  static constexpr const char* kDeviceListWidthKey = "AppLocalPlayDeviceListWidth";

  explicit AppLocalPlayPage(QWidget* parent = nullptr);

 protected:
  ReplayPageBodyNames bodyNames() const override;
  QWidget* makeVideoPanel() override;
  QWidget* makeDeviceList() override;
};

}  // namespace pages
