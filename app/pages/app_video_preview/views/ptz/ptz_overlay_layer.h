// The layer of overlay joysticks over the live grid: while the overlay switch is on,
// the layout has at most 16 cells and no live view is being dragged, the cell under the
// pointer is the hovered cell, and a hovered cell whose camera can pan or tilt shows a
// small joystick in its bottom right corner. The layer lets every pointer event outside
// that joystick through to the grid beneath; the joystick's directions, presses and the
// hover go to the controller, which decides everything about cameras.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace pages {

class AppVideoPreviewLogic;
class JoystickWidget;

class PtzOverlayLayer final : public QWidget {
  Q_OBJECT
 public:
  // Lies over all of `area` (following its size) above the widgets already in it.
  PtzOverlayLayer(AppVideoPreviewLogic& controller, QWidget* area);

  // The joystick shown and the global index of its cell (null, -1 when none).
  JoystickWidget* joystick() const;
  int joystickIndex() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The layer takes part: the switch on, a layout of at most 16 cells, no live drag.
  bool live() const;
  void requestRebuild();
  void rebuild();
  void trackPointer(QPointF global);
  void setHovered(int globalIndex);
  // Removes the joystick; a movement it was making is ended.
  void dropJoystick();
  void passPointer(bool through);

  AppVideoPreviewLogic& controller_;
  QPointer<JoystickWidget> joystick_;
  int joystickIndex_ = -1;
  double joystickSide_ = 0;
  int hovered_ = -1;
  QPointF lastPointer_;
  bool rebuilding_ = false;
  bool rebuildAgain_ = false;
};

}  // namespace pages
