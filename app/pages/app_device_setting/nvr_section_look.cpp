#include "pages/app_device_setting/nvr_section_look.h"

#include <QLabel>

#include "widgets/device_list/views/view_assets.h"

namespace pages::nvr_section_look {

QLabel* sectionTitle(const QString& text, const char* name, int topMargin) {
  auto* title = new QLabel(text);
  title->setObjectName(QLatin1String(name));
  QFont font = title->font();
  font.setPixelSize(16);
  font.setBold(true);
  title->setFont(font);
  title->setContentsMargins(0, topMargin, 0, 10);
  return title;
}

QLabel* valueLabel(const char* name) {
  auto* label = new QLabel;
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(false);
  QFont font = label->font();
  font.setPixelSize(14);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("background: transparent;"));
  return label;
}

QLabel* forwardArrow() {
  auto* label = new QLabel(QStringLiteral("›"));
  QFont font = label->font();
  font.setPixelSize(18);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                           .arg(widgets::colourOf(widgets::currentTheme().outline).name()));
  return label;
}

}  // namespace pages::nvr_section_look
