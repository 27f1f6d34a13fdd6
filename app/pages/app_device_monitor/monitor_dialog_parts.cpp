#include "pages/app_device_monitor/monitor_dialog_parts.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "pages/chrome/theme_access.h"

namespace pages {

QHBoxLayout* dialogHeader(QDialog* dialog, const QString& title, const QString& titleName) {
  auto* header = new QHBoxLayout;
  auto* heading = new QLabel(title);
  heading->setObjectName(titleName);
  heading->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
  header->addWidget(heading, 1);
  auto* close = new QPushButton(QStringLiteral("✕"));
  close->setObjectName(QStringLiteral("dialogClose"));
  close->setFlat(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setFixedSize(32, 32);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  header->addWidget(close);
  return header;
}

QFrame* dialogDivider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color: %1;").arg(colourOf(currentTheme().dividerColor).name()));
  return line;
}

}  // namespace pages
