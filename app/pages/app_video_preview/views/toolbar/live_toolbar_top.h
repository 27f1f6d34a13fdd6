// The video panel's first toolbar row: play all, pause or resume all, stop all, and
// the cell-number and device-name toggles. Its three flags are the row's own record
// of what it last asked for; pauses and plays made elsewhere do not change them.
#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/rx.h"

namespace widgets {
class ToolbarIconButton;
}

namespace pages {

class AppVideoPreviewLogic;

class LiveToolbarTop final : public QWidget {
  Q_OBJECT
 public:
  explicit LiveToolbarTop(AppVideoPreviewLogic& logic, QWidget* parent = nullptr);

  core::Rx<bool> _allVideosPaused{false};
  // Empty counts as shown.
  core::Rx<std::optional<bool>> _allVideosIndexShow{true};
  core::Rx<std::optional<bool>> _allVideosTitleShow{true};

  // The buttons in row order: play all, pause/resume, stop, numbers, names.
  widgets::ToolbarIconButton* button(int index) const;

 private:
  void playAll();
  void togglePause();
  void stopAll();
  void toggleIndex();
  void toggleTitle();
  void refresh();

  AppVideoPreviewLogic& logic_;
  QPointer<AppVideoPreviewLogic> alive_;
  std::vector<widgets::ToolbarIconButton*> buttons_;
};

// The first row for the page's toolbar slot.
QWidget* buildLiveToolbarTop(AppVideoPreviewLogic& logic, QWidget* parent = nullptr);

}  // namespace pages
