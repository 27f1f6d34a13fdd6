#include "pages/app_video_preview/views/toolbar/video_ui_visibility_button.h"

#include "pages/app_video_preview/views/toolbar/toolbar_look.h"
#include "shell/translations/tr.h"

namespace pages {

ToolbarIconButton* makeVideoUiVisibilityButton(bool showVideoUi, std::function<void()> onPressed, QWidget* parent) {
  const ToolbarIcon icon = showVideoUi ? ToolbarIcon::layers : ToolbarIcon::layersClear;
  auto* button = new ToolbarIconButton(iconPainter(icon), QSize(32, 32), 20, plainToolbarLook(), parent);
  button->setToolTip(shell::trKey(showVideoUi ? shell::trNoop("隐藏画面上的所有UI组件,并禁用相应功能")
                                              : shell::trNoop("显示画面上的所有UI组件,并启用相应功能")));
  QObject::connect(button, &QAbstractButton::clicked, button, [onPressed = std::move(onPressed)] {
    if (onPressed) onPressed();
  });
  return button;
}

}  // namespace pages
