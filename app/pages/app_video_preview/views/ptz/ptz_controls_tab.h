// The controls tab of the device-list panel's PTZ section, for the live page's selected
// device, top to bottom: the panel joystick (with the lens buttons of a multi-lens
// camera) or an empty band, the digital zoom (levels 0 to 10), the near and far lenses,
// focus steps, optical zoom steps and the optical zoom slider, each row only where the
// device has it. It rebuilds on every change of what it reads; its actions go to the
// live page controller and the device settings provider.
#pragma once

#include <QWidget>

#include "pages/app_video_preview/views/ptz/ptz_controls_tab_rules.h"

namespace pages {

class AppVideoPreviewLogic;
class CoalescedCall;
struct TheRightContext;

class PtzControlsTab final : public QWidget {
  Q_OBJECT
 public:
  explicit PtzControlsTab(AppVideoPreviewLogic& controller, QWidget* parent = nullptr);

  const PtzControlsFacts& facts() const { return facts_; }
  // Builds the rows again from the state now (it does so by itself on changes).
  void rebuild();

 private:
  void followSelection();
  QWidget* buildJoystickRow();
  QWidget* buildDigitalZoomRow();
  QWidget* buildManualZoomSelector();
  QWidget* buildOpticalSlider();

  AppVideoPreviewLogic& controller_;
  PtzControlsFacts facts_;
  QWidget* rows_ = nullptr;
  QObject* selectionOwner_ = nullptr;
  CoalescedCall* rebuildCall_;
};

// The PTZ section's body for the controls tab; null when the panel does not run on the
// live page's controller.
QWidget* buildPtzControlsTab(const TheRightContext& context);

}  // namespace pages
