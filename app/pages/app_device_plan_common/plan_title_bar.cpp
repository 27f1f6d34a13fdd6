#include "pages/app_device_plan_common/plan_title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "translations/tr.h"
#include "widgets/message_dialog/navigator_dialog.h"

namespace pages {

QHBoxLayout* planDialogTitleBar(const QString& backName) {
  auto* titleBar = new QHBoxLayout;
  auto* back = new QPushButton(QStringLiteral("‹"));
  back->setObjectName(backName);
  back->setFlat(true);
  back->setFixedSize(40, 40);
  QObject::connect(back, &QPushButton::clicked, back, [] { widgets::dialogPageBack(); });
  auto* title = new QLabel(shell::trKey("定时管理"));
  title->setAlignment(Qt::AlignCenter);
  title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold;"));
  titleBar->addWidget(back);
  titleBar->addWidget(title, 1);
  titleBar->addSpacing(40);
  return titleBar;
}

}  // namespace pages
