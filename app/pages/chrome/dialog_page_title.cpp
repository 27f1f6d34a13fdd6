#include "pages/chrome/dialog_page_title.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "pages/chrome/theme_access.h"
#include "widgets/message_dialog/navigator_dialog.h"

namespace pages {

QHBoxLayout* makeDialogPageTitle(const QString& title, const QString& titleName, const QString& closeName) {
  const QString text = colourOf(currentTheme().onSurface).name();
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(8, 4, 8, 4);
  auto* label = new QLabel(title);
  label->setObjectName(titleName);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold; color: %1;").arg(text));
  auto* close = new QPushButton(QStringLiteral("✕"));
  close->setObjectName(closeName);
  close->setFlat(true);
  close->setFixedSize(40, 40);
  close->setCursor(Qt::PointingHandCursor);
  close->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;").arg(text));
  QObject::connect(close, &QPushButton::clicked, close, [] { widgets::dialogPageBack(); });
  bar->addSpacing(40);  // keeps the title centred against the button
  bar->addWidget(label, 1);
  bar->addWidget(close);
  return bar;
}

}  // namespace pages
