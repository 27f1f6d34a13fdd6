// The file list panel of one item that slides in over a playback tab's device list from
// the right, and the dimming beneath it. Both follow the list's panel fields: the panel
// is present while shown or while an item is set, placed panelRight to the right of its
// resting place (animated over 260 ms, at once while dragged); a drag on its handle to
// the right past 0.33 of the width, or a fling faster than 700 px/s, closes it, a
// shorter one slides it back. The dimming darkens the list by 0.22 × how far the panel
// is in; a click on it closes the panel. Each tab puts its own content in the panel.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "core/clock_animation.h"
#include "core/rx.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace model {
class DeviceModel;
}

namespace pages {

struct ReplayPanelFields {
  core::Rx<bool>& showFileListPanel;
  core::Rx<std::shared_ptr<model::DeviceModel>>& panelDevice;
  core::Rx<double>& panelRight;
  core::Rx<bool>& panelDragging;
  std::function<void(double width)> close;
};

class ReplayPanelDimming : public QWidget {
  Q_OBJECT
 public:
  ReplayPanelDimming(ReplayPanelFields fields, QWidget* parent);
  double opacity() const { return opacity_; }
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ReplayPanelFields fields_;
  double opacity_ = 0;
};

class ReplaySlidePanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kSlide{260};

  // Object names start with `prefix` ("cloud", "local").
  ReplaySlidePanel(ReplayPanelFields fields, const QString& prefix, QWidget* parent);

  // Follows the pane's size (the panel covers it) and the fields.
  void place();
  // The title line (35 high: a recordings icon, the title cut with an ellipsis, "收起"),
  // which a drag moves the panel by.
  QWidget* titleLine() const { return header_; }
  QLabel* title() const { return title_; }
  // Sets the title, cut to the line's width (the whole text as its tooltip).
  void setTitle(const QString& text);

 protected:
  // Under the title line: the tab's content.
  QVBoxLayout* contentLayout() const { return layout_; }
  // The panel opened or shows another item: with `rebuild` its content is made anew.
  virtual void refreshContent(bool rebuild) = 0;
  double paneWidth() const;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  ReplayPanelFields fields_;

 private:
  void slideTo(double panelRight);

  QVBoxLayout* layout_;
  QWidget* header_;
  QLabel* title_;
  QToolButton* collapse_;
  std::shared_ptr<model::DeviceModel> shownDevice_;
  bool wasShown_ = false;
  core::ClockAnimation slide_;
  double shownRight_ = -1;
  // The drag: the last pointer x and when, for the fling speed.
  double dragLastX_ = 0;
  int64_t dragLastMs_ = 0;
  double dragSpeed_ = 0;
};

}  // namespace pages
