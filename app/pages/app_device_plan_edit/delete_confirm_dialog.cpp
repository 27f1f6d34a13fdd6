/*
 * Builds a frameless question dialog, awaits the result code it ends with and turns that code into
 * an optional bool. Each button ends the dialog with a code of its own, and every other code
 * becomes an empty answer, so a caller can tell a refusal from a dismissal.
 */
#include "pages/app_device_plan_edit/delete_confirm_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/dialogs.h"
#include "core/navigator.h"
#include "pages/app_device_plan_common/plan_icons.h"
#include "translations/tr.h"

namespace pages {

namespace {
// Neither code is 0, the QDialog::Rejected that Escape leaves, so a dismissal is not taken for a
// button.
constexpr int kAccepted = 1;
constexpr int kDeclined = 2;
}  // namespace

QCoro::Task<std::optional<bool>> showDeletePlanDialog(QString message) {
  auto* dialog = new QDialog;
  dialog->setObjectName(QStringLiteral("deletePlanDialog"));
  dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  dialog->setStyleSheet(QStringLiteral("QDialog#deletePlanDialog { background: white; border-radius: 12px; }"));
  // With no root navigator the window counts as 600 wide, which gives the 360 dialog.
  const QWidget* window = core::Navigator::root() ? core::Navigator::root()->window() : nullptr;
  const int windowWidth = window ? window->width() : 600;
  const int width = windowWidth >= 600 ? 360 : std::max(280, windowWidth * 85 / 100);
  // The 85 % cap has the last word in a narrow window: 400 gives 340, while 300 gives 280 above
  // and then 255 here.
  dialog->setFixedWidth(std::min(width, windowWidth >= 600 ? 360 : windowWidth * 85 / 100));
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(20, 24, 20, 16);
  auto* icon = plans::planIcon(plans::kClockGlyph, 60, QColor(0x1e, 0x88, 0xe5));  // 45 points
  auto* text = new QLabel(message.isEmpty() ? shell::trKey("确定要删除该运动计划吗？") : message);
  // Plain text shows a message holding markup characters as it stands.
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  auto* remove = new QPushButton(shell::trKey("移除时间表"));
  remove->setObjectName(QStringLiteral("deletePlanConfirm"));
  remove->setFixedHeight(50);
  remove->setStyleSheet(QStringLiteral("background: #1e88e5; color: white; border-radius: 8px; font-size: 16px;"));
  auto* cancel = new QPushButton(shell::trKey("取消"));
  cancel->setObjectName(QStringLiteral("deletePlanCancel"));
  cancel->setFixedHeight(50);
  cancel->setFlat(true);
  cancel->setStyleSheet(QStringLiteral("color: #1e88e5; font-size: 16px;"));
  QObject::connect(remove, &QPushButton::clicked, dialog, [dialog] { dialog->done(kAccepted); });
  QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(kDeclined); });
  column->addWidget(icon);
  column->addWidget(text);
  column->addSpacing(12);
  column->addWidget(remove);
  column->addWidget(cancel);
  const int result = co_await core::execDialog(dialog, core::Navigator::root());
  if (result == kAccepted) co_return true;
  if (result == kDeclined) co_return false;
  co_return std::nullopt;
}

}  // namespace pages
