// The feature power rows of the working-mode page that this client sets or explains:
// automatic wake-up (a switch whose change goes to the account's device list) and the
// stay judgement (shown; changed only from the mobile app). Each row says whether the
// current choice is the battery-friendly one.
#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace model {
class DeviceModel;
}

namespace pages {

class AppDeviceWorkingModeLogic;

QWidget* buildFeatureTitle();
QWidget* buildAutoCell(const std::shared_ptr<model::DeviceModel>& device);
QWidget* buildStayCell(const std::shared_ptr<model::DeviceModel>& device);
// The motion-detection switch.
QWidget* buildHumanCell(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device);
// The record-length row: its header toggles the list of lengths.
QWidget* buildVideoCell(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device);
// The motion-level row: its header toggles the list of levels.
QWidget* buildMotionCell(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device);
// The humanoid-judgement row: its header toggles the two switches.
QWidget* buildPeopleCell(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device);
// The detection-frequency row: its header toggles the list of choices.
QWidget* buildFrequencyCell(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device);

// The wake-up flag as the device model holds it, to the account's device list.
QCoro::Task<void> clickAutoCell(std::shared_ptr<model::DeviceModel> device);
// The stay level's name (empty for none and unknown levels).
QString stayLevelName(std::optional<int64_t> level);
void clickStayCell();

}  // namespace pages
