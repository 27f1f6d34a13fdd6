// The button that hides or shows everything the video cells draw over the picture.
#pragma once

#include <functional>

#include "pages/app_video_preview/views/toolbar/toolbar_button.h"

namespace pages {

// Layers icon while the video UI shows, layers-clear while it is hidden; the tooltip
// says what a press does.
ToolbarIconButton* makeVideoUiVisibilityButton(bool showVideoUi, std::function<void()> onPressed,
                                               QWidget* parent = nullptr);

}  // namespace pages
