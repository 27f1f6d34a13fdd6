// The explanation dialogs of human framing, tracking and zoom tracking, each headed by the
// camera's name and a close button and ending in the function's switch (a spinner while a
// change is out). Framing and tracking: half the window wide, a 16:9 picture (the Polish
// one by the UI locale or the stored language), the title and two lines. Zoom tracking:
// 70 % of the window up to 500 wide, 75 % up to 550 high, split 7 : 3 between its
// animation and its texts. A missing picture leaves its tinted box. They stay open after
// the switch is used; the close button or a click outside the card closes them.
#pragma once

#include <QCoroTask>
#include <memory>

class QDialog;
class QWidget;

namespace model {
class DeviceModel;
}

namespace pages {

class HumanFollowLogic;
enum class FollowKind;

// Each opens over the window `context` belongs to; completes when the dialog closed.
QCoro::Task<void> showAiFramDialog(HumanFollowLogic& logic, std::shared_ptr<model::DeviceModel> device, QWidget* context);
QCoro::Task<void> showAiTrackingDialog(HumanFollowLogic& logic, std::shared_ptr<model::DeviceModel> device,
                                       QWidget* context);
QCoro::Task<void> showZoomTrackDialog(HumanFollowLogic& logic, std::shared_ptr<model::DeviceModel> device,
                                      QWidget* context);

// The dialog over `host` (a window), not yet shown; its card's content carries the name
// "humanFramDialog", "humanTrackDialog" or "zoomTrackDialog".
QDialog* buildFollowDialog(HumanFollowLogic& logic, const std::shared_ptr<model::DeviceModel>& device, FollowKind kind,
                           QWidget* host);

}  // namespace pages
