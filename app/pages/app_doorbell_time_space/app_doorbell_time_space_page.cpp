#include "pages/app_doorbell_time_space/app_doorbell_time_space_page.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

#include "pages/app_doorbell_time_space/space_cell.h"
#include "pages/chrome/dialog_page_title.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"

namespace pages {

QWidget* AppDoorbellTimeSpacePage::buildLayout() {
  AppDoorbellTimeSpaceLogic& logic = controller();
  AppDoorbellTimeSpaceState& state = logic.state();
  const shell::AppThemeData theme = currentTheme();
  auto* root = new QWidget;
  root->setObjectName(QStringLiteral("timeSpacePage"));
  root->setAttribute(Qt::WA_StyledBackground);
  root->setStyleSheet(QStringLiteral("QWidget#timeSpacePage { background: %1; }").arg(colourOf(theme.cardColor).name()));
  auto* column = new QVBoxLayout(root);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  column->addLayout(makeDialogPageTitle(shell::trKey("时间间隔"), QStringLiteral("timeSpaceTitle"),
                                       QStringLiteral("timeSpaceClose")));

  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  auto* divider = new QFrame;
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background: %1;").arg(colourOf(theme.dividerColor).name()));
  rows->addWidget(divider);
  if (state.deviceModel) {
    const auto& intervals = state.deviceModel->aovIntervalList;
    for (size_t i = 0; i < intervals.size(); ++i)
      rows->addWidget(new SpaceCell(QString::fromStdString(intervals[i]) + QStringLiteral("s"), static_cast<int>(i),
                                    logic.spaceCell(), state));
  }
  rows->addStretch();
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(list);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  column->addWidget(scroll, 1);
  return root;
}

}  // namespace pages
