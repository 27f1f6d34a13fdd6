// The cards of the AI detection tab's detail pane: the sensitivity card, the cards of
// one kind (stay time, off-post, package, fire and smoke, e-bike vehicle type, the smoke
// sensor), the V2 area summary that opens the area editor, the alarm linkage card with
// its broadcast row, the plan card and the info card.
#pragma once

#include <QString>

#include "pages/app_device_ai_detection/ai_detection_catalogue.h"

class QWidget;

namespace pages {

class AppDeviceAiDetectionLogic;

namespace ai_detection_cards {

QWidget* _buildSensitivityCard(AppDeviceAiDetectionLogic& logic, const DesktopAiDetectionItem& item);
QWidget* _buildTypeSpecificCard(AppDeviceAiDetectionLogic& logic, model::AiType type);
QWidget* _buildOffPostCard(AppDeviceAiDetectionLogic& logic);
QWidget* _buildPackageCard(AppDeviceAiDetectionLogic& logic);
QWidget* _buildFireSmokeCard(AppDeviceAiDetectionLogic& logic);
QWidget* _buildElectricBicycleCard(AppDeviceAiDetectionLogic& logic);
QWidget* _buildSmokeSensorDetail(AppDeviceAiDetectionLogic& logic);
QWidget* _buildV2AreaSummaryCard(AppDeviceAiDetectionLogic& logic, const DesktopAiDetectionItem& item);
QWidget* _buildV2AlarmLinkageCard(AppDeviceAiDetectionLogic& logic, const DesktopAiDetectionItem& item);
QWidget* _buildBroadcastContentRow(AppDeviceAiDetectionLogic& logic, const DesktopAiDetectionItem& item);
QWidget* _buildPlanCard(AppDeviceAiDetectionLogic& logic, model::AiType type);
QWidget* _buildInfoCard(const QString& title, const QString& body);

// Opens the V2 area editor for a V2 area or package entry.
void _showV2AreaEditorDialog(AppDeviceAiDetectionLogic& logic, const DesktopAiDetectionItem& item);
// Opens the broadcast content dialog of a V2 human or area entry.
void _showBroadcastContentDialog(AppDeviceAiDetectionLogic& logic, const DesktopAiDetectionItem& item);

}  // namespace ai_detection_cards
}  // namespace pages
