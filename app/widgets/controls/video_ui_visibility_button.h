// The toolbar button of the live page and the live extension windows that hides or
// shows everything the video cells draw over the picture. It holds no state: its owner
// builds it with the current flag and toggles that flag itself on a press.
#pragma once

#include <functional>

#include "widgets/controls/toolbar_icon_button.h"

namespace widgets {

class VideoUiVisibilityButton final : public ToolbarIconButton {
  Q_OBJECT
 public:
  // Layers icon while the video UI shows, layers-clear while it is hidden; the tooltip
  // says what a press does.
  VideoUiVisibilityButton(bool showVideoUi, std::function<void()> onPressed, QWidget* parent = nullptr);

  bool showVideoUi() const { return showVideoUi_; }

 private:
  bool showVideoUi_;
};

}  // namespace widgets
