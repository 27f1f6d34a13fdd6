// The explanation dialogs of human framing, tracking and zoom tracking, each headed by the
// camera's name and a close button and ending in the function's switch (a spinner while a
// change is out). Framing and tracking: half the window wide, a 16:9 picture (the Polish
// one by the UI locale or the stored language), the title and two lines. Zoom tracking:
// 70 % of the window up to 500 wide, 75 % up to 550 high, split 7 : 3 between its
// animation and its texts. A missing picture leaves its tinted box. They stay open after
// the switch is used.
#pragma once

#include <QCoroTask>
#include <QSize>
#include <memory>

class QDialog;

namespace model {
class DeviceModel;
}

namespace pages {

class HumanFollowLogic;
enum class FollowKind;

QCoro::Task<void> showAiFramDialog(HumanFollowLogic& logic, std::shared_ptr<model::DeviceModel> device);
QCoro::Task<void> showAiTrackingDialog(HumanFollowLogic& logic, std::shared_ptr<model::DeviceModel> device);
QCoro::Task<void> showZoomTrackDialog(HumanFollowLogic& logic, std::shared_ptr<model::DeviceModel> device);

// The dialog itself, not yet shown (for the openers above and for screenshots).
QDialog* buildFollowDialog(HumanFollowLogic& logic, const std::shared_ptr<model::DeviceModel>& device, FollowKind kind,
                           QSize window);

}  // namespace pages
