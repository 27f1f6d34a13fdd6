#include "pages/app_change_password/app_change_password_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "pages/app_change_password/change_password_views.h"
#include "pages/chrome/dialog_page_title.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"

namespace pages {

namespace {

QFrame* divider(const shell::AppThemeData& theme) {
  auto* line = new QFrame;
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(colourOf(theme.dividerColor).name(QColor::HexArgb)));
  return line;
}

}  // namespace

AppChangePasswordPage::AppChangePasswordPage(QWidget* parent) : GetPageView(parent) { can_blank_ = true; }

QWidget* AppChangePasswordPage::buildLayout() {
  AppChangePasswordLogic& logic = controller();
  AppChangePasswordState& state = logic.state();
  const shell::AppThemeData theme = currentTheme();
  auto* root = new QWidget;
  root->setObjectName(QStringLiteral("changePasswordPage"));
  root->setAttribute(Qt::WA_StyledBackground);
  root->setStyleSheet(
      QStringLiteral("QWidget#changePasswordPage { background: %1; }").arg(colourOf(theme.dialogBackground).name()));
  auto* column = new QVBoxLayout(root);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  column->addLayout(makeDialogPageTitle(shell::trKey("修改密码"), QStringLiteral("changePasswordTitle"),
                                       QStringLiteral("changePasswordClose")));

  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("changePasswordList"));
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->addSpacing(8);
  for (const PasswordEntryRow* row : {&kOriginalPasswordRow, &kNewPasswordRow, &kRepeatPasswordRow}) {
    auto* entry = new PasswordEntry(*row, state);
    if (row == &kOriginalPasswordRow) original_ = entry->field();
    rows->addWidget(entry);
    rows->addWidget(divider(theme));
  }
  auto* button = new QWidget;
  auto* buttonLine = new QHBoxLayout(button);
  buttonLine->setContentsMargins(20, 24, 20, 8);
  buttonLine->addWidget(new DoneButton(logic, state));
  rows->addWidget(button);
  rows->addWidget(makeDescription());
  rows->addStretch();
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(list);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  column->addWidget(scroll, 1);
  return root;
}

void AppChangePasswordPage::showEvent(QShowEvent* event) {
  GetPageView::showEvent(event);
  if (focused_ || !original_) return;
  focused_ = true;
  // After the dialog's own first focus pass.
  QTimer::singleShot(0, original_, [field = original_] { field->setFocus(Qt::OtherFocusReason); });
}

}  // namespace pages
