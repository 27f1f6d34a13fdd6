// What the extension window draws over the cells of its page: the global numbers, the
// cells waiting for their device, the PTZ pad of the hovered cell and the frame of the
// cell a dragged live view would land on. Each overlay covers its video surface (the
// page's 16:9 picture) and follows its size; only a PTZ pad takes pointer events.
#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/clock.h"

namespace pages {
class JoystickWidget;
}

namespace live_extension {

class LiveExtensionWindowPageState;

class ExtensionCellOverlay : public QWidget {
  Q_OBJECT
 public:
  // A cell of the page shown: its box on the surface and its local index (-1: beyond
  // the window's cells).
  struct PageCell {
    QRectF rect;
    int localIndex;
  };
  ExtensionCellOverlay(LiveExtensionWindowPageState& state, QWidget* surface);
  std::vector<PageCell> pageCells() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Repaints when any of these fields changes.
  template <typename... Fields>
  void repaintOn(Fields&... fields) {
    (fields.listen(this, [this](const auto&) { update(); }), ...);
  }
  LiveExtensionWindowPageState& state_;
};

// base + local index + 1 at each cell's top right, while the numbers are on and global.
class GlobalIndexOverlay final : public ExtensionCellOverlay {
  Q_OBJECT
 public:
  GlobalIndexOverlay(LiveExtensionWindowPageState& state, QWidget* surface);
  bool active() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Every cell of the page that waits for its device ("waking" or connecting): dimmed,
// with a turning ring, its title and the status.
class WaitingOverlay final : public ExtensionCellOverlay {
  Q_OBJECT
 public:
  WaitingOverlay(LiveExtensionWindowPageState& state, QWidget* surface);
  // The local indices drawn as waiting.
  std::vector<int> waitingCells() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void followRing();
  int step_ = 0;
  core::TimerHandle ring_;
};

// The hovered cell's PTZ pad, while the pads are on and the page has at most 16 cells.
class PtzPadOverlay final : public ExtensionCellOverlay {
  Q_OBJECT
 public:
  // `pointerActive`: the pad is held (true) or let go (false).
  PtzPadOverlay(LiveExtensionWindowPageState& state, QWidget* surface, std::function<void(bool)> pointerActive);
  pages::JoystickWidget* pad() const;
  // The pointer at a point of the overlay (what a move over the window does).
  void trackPointer(QPointF point);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool live() const;
  void rebuild();
  void dropPad();

  std::function<void(bool)> pointerActive_;
  QPointer<pages::JoystickWidget> pad_;
  int padLocalIndex_ = -1;
  double padSide_ = 0;
  int pointerCell_ = -1;
};

// The frame of the hovered drop cell: green where the view can land, red where not.
class CrossWindowDropOverlay final : public ExtensionCellOverlay {
  Q_OBJECT
 public:
  CrossWindowDropOverlay(LiveExtensionWindowPageState& state, QWidget* surface);
  // The framed cell's box and whether it welcomes the drop; none while no frame shows.
  std::optional<std::pair<QRectF, bool>> frame() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace live_extension
