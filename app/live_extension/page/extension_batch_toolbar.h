// The extension window's batch toolbar: play, pause or resume and stop for every cell
// of the window, the cell numbers' control (on or off, global or local numbering) and
// the device names' switch, spread evenly over a rounded, bordered strip. A view of the
// page state: its faces follow the state's fields, its presses set fields or send the
// batch actions.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QMenu;

namespace widgets {
class ToolbarIconButton;
}

namespace live_extension {

class LiveExtensionWindowPageState;

class ExtensionBatchToolbar final : public QWidget {
  Q_OBJECT
 public:
  ExtensionBatchToolbar(LiveExtensionWindowPageState& state, std::function<void(const QString&)> snack,
                        QWidget* parent = nullptr);

  // The numbering menu, opened at the mode button: "局部" and "全局", the current one
  // checked and active.
  QMenu* openIndexModeMenu();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  LiveExtensionWindowPageState& state_;
  std::function<void(const QString&)> snack_;
  widgets::ToolbarIconButton* pauseButton_ = nullptr;
  widgets::ToolbarIconButton* indexButton_ = nullptr;
  QWidget* indexDivider_ = nullptr;
  widgets::ToolbarIconButton* indexModeButton_ = nullptr;
  widgets::ToolbarIconButton* titleButton_ = nullptr;
  QPointer<QMenu> menu_;
};

}  // namespace live_extension
