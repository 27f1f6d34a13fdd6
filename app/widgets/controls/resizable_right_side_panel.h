// A panel on the right of a page whose width the user drags at its left edge and which
// remembers that width in the settings box "RUVAppSettings" under the page's key. The
// width shown is the stored or dragged width (the default without one) clamped to what
// the window's width allows (side_panel_width.h), read again at every layout of the
// window. The width is read once, when the panel is made, and written when a drag
// ends or is cancelled, never during one; with the box not open nothing is read or
// written. UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "widgets/controls/side_panel_width.h"

namespace core {
class KvStore;
}

namespace widgets {

class ResizableRightSidePanel final : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::string storageKey;
    double defaultWidth = 500;
    double minWidth = 320;
    double maxWidth = 900;
    double minMainContentWidth = 280;
    double handleWidth = 8;
    // The settings box; null: this process kind's box (when it is open).
    core::KvStore* settingsBox = nullptr;
  };

  // The panel holds `child`, which fills it.
  ResizableRightSidePanel(Options options, QWidget* child, QWidget* parent = nullptr);

  // The width that was loaded or dragged; none: the default.
  std::optional<double> _panelWidth() const { return panel_width_; }
  bool _resizing() const { return resizing_; }
  // The width shown for a window of `windowWidth`.
  double _effectivePanelWidth(double windowWidth) const;
  double _maxPanelWidthForWindow(double windowWidth) const;
  double _clampPanelWidth(double width, double windowWidth) const;
  // The window width of the last layout.
  double windowWidth() const { return window_width_; }
  // The drag strip over the child's left edge.
  QWidget* handle() const { return handle_; }

  // The strip's drag: start, horizontal movement, end or cancel.
  void dragStarted();
  void _updatePanelWidthByDelta(double dx, double windowWidth);
  void _finishResize();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  core::KvStore* box() const;
  std::optional<double> _loadStoredWidth() const;
  void _savePanelWidth();
  void watchWindow();
  void relayout();

  Options options_;
  SidePanelLimits limits_;
  QWidget* child_;
  QWidget* handle_;
  QPointer<QWidget> watched_window_;
  std::optional<double> panel_width_;
  bool resizing_ = false;
  double window_width_ = 0;
};

}  // namespace widgets
