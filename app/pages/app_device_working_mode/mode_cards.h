// The working-mode page's mode cards, each built from the device as it is now (the page
// builds them again when what they read changes): the V2 ECO, AOV, constant-power and
// sleep cards with their battery thresholds, the AOV interval row, the work-mode plan
// card and the NVR's adaptive card.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class QWidget;

namespace model {
class DeviceModel;
}

namespace pages {

class AppDeviceWorkingModeLogic;

QWidget* buildEcoCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device);
QWidget* buildAovCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device);
QWidget* buildConstantPowerCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device);
// Null when the sleep card takes no space.
QWidget* buildSleepCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device);
QWidget* buildPlanCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device);
QWidget* buildAdaptiveCard();

// The legacy low-power cells and the legacy AOV card.
QWidget* buildLegacySavingCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device);
QWidget* buildLegacySmartCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device);
QWidget* buildContinuousCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device);
QWidget* buildDeepCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device);
QWidget* buildLegacyAovCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device);
QString legacyAovText(const model::DeviceModel& device);

// The texts with their battery levels filled in.
QString ecoText(const model::DeviceModel& device);
QString aovV2Text(const model::DeviceModel& device);
bool constantPowerEnabled(const model::DeviceModel& device);
bool sleepCardShown(const model::DeviceModel& device);

}  // namespace pages
