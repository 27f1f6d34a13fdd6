// The body both replay tabs (cloud and device recording) lay out: the video panel
// taking the free width (flex 3) beside the device list in a side panel the user
// resizes (320..900, keeping 280 for the video, an 8 px handle, the dragged width kept
// under the tab's settings key). The device list's default width is a quarter of the
// window, kept within 500..800. Each build also tells the video sync service the
// window's pixel ratio.
#pragma once

#include <functional>

class QWidget;

namespace pages {

struct ReplayPageBodyNames {
  const char* body;       // object name of the body
  const char* sidePanel;  // object name of the side panel
  const char* widthKey;   // settings key of the dragged width
};

inline constexpr double kReplayDeviceListShare = 0.25;
inline constexpr double kReplayDeviceListMinWidth = 500;
inline constexpr double kReplayDeviceListMaxWidth = 800;

// The device list's default width for a window of that logical width.
double replayDeviceListDefaultWidth(double windowWidth);

// The body of `page`, with the panes the two makers build (after the pixel ratio is
// set); `listWidth` receives the default width used.
QWidget* buildReplayPageBody(QWidget& page, const std::function<QWidget*()>& makeVideoPanel,
                             const std::function<QWidget*()>& makeDeviceList, const ReplayPageBodyNames& names,
                             double& listWidth);

// Runs `ready` once after the page's next frame, unless the page is gone by then.
void afterFirstFrame(QWidget* page, std::function<void()> ready);

}  // namespace pages
