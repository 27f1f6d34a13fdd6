/*
 * Sets up the base button once from the flag, with icon, tooltip and click connection; a press
 * only runs the callback.
 */
#include "widgets/controls/video_ui_visibility_button.h"

#include "translations/tr.h"
#include "widgets/controls/toolbar_look.h"

namespace widgets {

VideoUiVisibilityButton::VideoUiVisibilityButton(bool showVideoUi, std::function<void()> onPressed, QWidget* parent)
    : ToolbarIconButton(iconPainter(showVideoUi ? ToolbarIcon::layers : ToolbarIcon::layersClear), QSize(32, 32), 20,
                        plainToolbarLook(), parent),
      showVideoUi_(showVideoUi) {
  setToolTip(shell::trKey(showVideoUi ? shell::trNoop("隐藏画面上的所有UI组件,并禁用相应功能")
                                      : shell::trNoop("显示画面上的所有UI组件,并启用相应功能")));
  connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
    // An empty callback is allowed, and a press then does nothing here.
    if (onPressed) onPressed();
  });
}

}  // namespace widgets
