// The joystick of the device-list panel: one JoystickWidget over the live page's
// selected device. Its axes follow the device's pan-tilt kind and the lens `motor`; it
// is inactive while the privacy position is on, shows the direction keyboard or overlay
// control drives, and sends what it reports to the controller's handleListener (ending
// keyboard and overlay control first when they move the camera).
#pragma once

#include <QWidget>

#include "pages/app_video_preview/views/ptz/joystick_widget.h"

namespace pages {

class AppVideoPreviewLogic;

class ControlJoystick : public QWidget {
  Q_OBJECT

 public:
  // The base of 568 logical pixels of window height gives a zone of 45.
  static double _getJoystickHeight(double windowHeight);

  ControlJoystick(AppVideoPreviewLogic& logic, int motor, double windowHeight, QWidget* parent = nullptr);

  int motor() const { return motor_; }
  JoystickWidget& joystick() { return *joystick_; }
  // Builds the joystick's configuration again from the live page's state.
  void rebuild();

 private:
  JoystickConfig configOf();
  void onDirection(DirectionMovement direction);

  AppVideoPreviewLogic& logic_;
  int motor_;
  JoystickWidget* joystick_ = nullptr;
};

}  // namespace pages
