// The views of the memory-card recording tab's rows and its format progress panel. Each
// row reads the state and device values it shows and calls its part of the controller.
#pragma once

#include "pages/app_device_tf_video/tf_video_layout.h"

class QWidget;

namespace pages {

class AppDeviceTfVideoLogic;

// The row's view (none for a gap the page adds itself).
QWidget* buildTfRow(TfRow row, AppDeviceTfVideoLogic& logic);
// The format progress panel's height; the column keeps that much room below its rows
// while the panel lies over it.
constexpr int kFormatAnimationHeight = 110;
// The progress panel, shown while a format runs.
QWidget* buildFormatAnimation(AppDeviceTfVideoLogic& logic);

}  // namespace pages
