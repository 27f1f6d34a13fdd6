#include "widgets/device_list/views/device_mode_selection_mark.h"

#include <QPainter>

#include "widgets/device_list/views/view_assets.h"

namespace widgets {

DeviceModeSelectionMark::DeviceModeSelectionMark(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  followTheme(this);
}

void DeviceModeSelectionMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(iconFont("DeviceWorkingModeIcons", std::min(width(), height())));
  painter.setPen(colourOf(currentTheme().primary));
  painter.drawText(rect(), Qt::AlignCenter, QString(QChar(kIconGlyph)));
}

}  // namespace widgets
