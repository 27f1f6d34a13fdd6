// The file list panel of one item that slides in over the device-recording device list
// from the right: its place follows the list role's panelRight (animated over 260 ms,
// at once while dragged); a drag to the right past 0.33 of the width, or a fling faster
// than 700 px/s, closes it, a shorter one slides it back. It shows the title
// ("文件列表(day) - name" and "收起") and the shared replay file panel over a new
// adapter each time it opens. The dimming beneath darkens the list by 0.22 × how far
// the panel is in; a click on it closes the panel.
#pragma once

#include <QWidget>
#include <memory>

#include "core/clock_animation.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace model {
class DeviceModel;
}
namespace widgets {
class ReplayTimelineFileListPanel;
}

namespace pages {

class AppLocalPlayLogic;

class LocalPanelDimming final : public QWidget {
  Q_OBJECT
 public:
  LocalPanelDimming(AppLocalPlayLogic& controller, QWidget* parent);
  double opacity() const { return opacity_; }
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  AppLocalPlayLogic& controller_;
  double opacity_ = 0;
};

class LocalFileListSlidePanel final : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kSlide{260};

  LocalFileListSlidePanel(AppLocalPlayLogic& controller, QWidget* parent);

  // Follows the pane's size (the panel covers it) and the role's values.
  void place();
  widgets::ReplayTimelineFileListPanel* filePanel() const { return files_; }
  QLabel* title() const { return title_; }
  QWidget* titleLine() const { return header_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refreshContent(bool rebuildFiles);
  void slideTo(double panelRight);
  double paneWidth() const;
  QString titleText() const;

  AppLocalPlayLogic& controller_;
  QVBoxLayout* layout_;
  QWidget* header_;
  QLabel* title_;
  QToolButton* collapse_;
  widgets::ReplayTimelineFileListPanel* files_ = nullptr;
  std::shared_ptr<model::DeviceModel> shownDevice_;
  bool wasShown_ = false;
  core::ClockAnimation slide_;
  double shownRight_ = -1;
  double dragLastX_ = 0;
  int64_t dragLastMs_ = 0;
  double dragSpeed_ = 0;
};

}  // namespace pages
