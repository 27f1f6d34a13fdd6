// The small views of the AI detection tab that the list and the detail pane share: the
// setting card, the badge, the icon tile, the section title, the legacy area summary,
// the loading and empty blocks, and the list pane with its entries.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "pages/app_device_ai_detection/ai_detection_catalogue.h"

class QWidget;

namespace pages {

class AppDeviceAiDetectionLogic;

namespace ai_detection_views {

inline constexpr int kListWidth = 330;
inline constexpr int kPaneGap = 16;
inline constexpr int kBlockHeight = 220;

QWidget* _buildSettingCard(const QString& title, QWidget* child);
QWidget* _buildBadge(const QString& text, QColor colour);
QWidget* _buildIconBox(AiDetectionIcon icon, bool selected);
QWidget* _buildSectionTitle(const QString& text);
QWidget* _buildAreaSummaryCard(AppDeviceAiDetectionLogic& logic, model::AiType type);
QWidget* _buildLoading();
QWidget* _buildEmpty();
// The theme's divider colour as style-sheet text, its transparency kept.
QString dividerColour();
// The glyph drawn for an entry's icon.
QString iconGlyph(AiDetectionIcon icon);

// The list pane (330 wide): the title, the entries, and under them while a reload runs
// the "状态获取中，请稍后再试" row.
QWidget* _buildDetectionList(AppDeviceAiDetectionLogic& logic, const std::optional<DesktopAiDetectionItem>& shown);
QWidget* _buildDetectionListItem(AppDeviceAiDetectionLogic& logic, const DesktopAiDetectionItem& item, bool shown);

// The switch or, while the item is being written, a spinner; the switch calls
// setDetectionEnabled. `name` is the switch's object name.
QWidget* _buildEnableSwitch(AppDeviceAiDetectionLogic& logic, const DesktopAiDetectionItem& item, const QString& name);

}  // namespace ai_detection_views
}  // namespace pages
