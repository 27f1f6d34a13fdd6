/*
 * Builds the login page's dialogs on the card that widgets::makeDialogCard lays out: message
 * labels go into its body and buttons into its actions. Nothing here shows a dialog or waits for
 * it; the caller does that and learns the choice from QDialog's Accepted or Rejected result.
 * DeleteRecordDialog is a class because its caller also needs the state of its check box, while
 * the lock and low-memory dialogs are plain QDialogs filled by a function.
 */
#include "pages/login/login_dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/message_dialog/dialog_card.h"

namespace pages {

namespace {

// A pointSize of 0 or less keeps the label's default font size; only the lock notice, with 16,
// sets its own.
QLabel* wrapped(const QString& text, int pointSize = 0) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  if (pointSize > 0) {
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
  }
  return label;
}

}  // namespace

DeleteRecordDialog::DeleteRecordDialog(const QString& account, QWidget* parent) : QDialog(parent) {
  const widgets::DialogCard card = widgets::makeDialogCard(this, shell::trKey("删除记录"));
  card.body->addWidget(wrapped(shell::trKey("账号") + QStringLiteral(": ") + account));
  card.body->addWidget(wrapped(shell::trKey("清除后登录需要重新输入账号和密码")));
  box_ = new QCheckBox(shell::trKey("不再提醒"));
  box_->setObjectName(QStringLiteral("skipNextTime"));
  card.body->addWidget(box_);
  auto* cancel = widgets::dialogTextButton(shell::trKey("取消"), Qt::gray);
  cancel->setObjectName(QStringLiteral("cancel"));
  auto* confirm = widgets::dialogTextButton(shell::trKey("确定"), colourOf(currentTheme().primary));
  confirm->setObjectName(QStringLiteral("confirm"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
  card.actions->addWidget(cancel);
  card.actions->addWidget(confirm);
}

// Reads the box as it stands, whichever button ended the dialog, so the caller has to combine it
// with the result. Ask before the dialog is destroyed.
bool DeleteRecordDialog::skipNextTime() const { return box_->isChecked(); }

QDialog* makeLockDialog(QWidget* parent) {
  auto* dialog = new QDialog(parent);
  const widgets::DialogCard card = widgets::makeDialogCard(dialog, {});
  QLabel* text = wrapped(shell::trKey("今日密码错误次数已达上限，账号已锁定。为保障安全，请修改密码或明日重试"), 16);
  text->setAlignment(Qt::AlignCenter);
  card.body->addWidget(text);
  auto* ok = widgets::dialogTextButton(shell::trKey("我知道了"), colourOf(currentTheme().primary));
  ok->setObjectName(QStringLiteral("gotIt"));
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  card.actions->addWidget(ok);
  card.actions->addStretch();
  return dialog;
}

// The 4096 MB and 4 GB are only text for the @ placeholders (4096 / 1024 = 4), so the two change
// together; the decision to warn is not made here.
QDialog* makeLowMemoryDialog(int64_t freeMegabytes, QWidget* parent) {
  auto* dialog = new QDialog(parent);
  const widgets::DialogCard card = widgets::makeDialogCard(dialog, shell::trKey("内存不足警告"));
  card.body->addWidget(wrapped(shell::trParams("当前系统可用内存仅有 @freeMemoryMB MB，低于推荐的 @requiredMemoryMB MB (@requiredMemoryGB GB)",
                                               {{"freeMemoryMB", QString::number(freeMegabytes)},
                                                {"requiredMemoryMB", QStringLiteral("4096")},
                                                {"requiredMemoryGB", QStringLiteral("4")}})));
  card.body->addWidget(wrapped(shell::trKey("内存不足可能导致应用程序运行异常，请关闭其他应用程序释放内存后再继续使用")));
  auto* exit = widgets::dialogTextButton(shell::trKey("退出应用"), Qt::gray);
  exit->setObjectName(QStringLiteral("exit"));
  auto* keepOn = widgets::dialogTextButton(shell::trKey("继续使用"), colourOf(currentTheme().primary));
  keepOn->setObjectName(QStringLiteral("continue"));
  // Leaving has to be the rejected result: LoginUi's default ends the process on Rejected and
  // simply returns otherwise.
  QObject::connect(exit, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(keepOn, &QPushButton::clicked, dialog, &QDialog::accept);
  card.actions->addWidget(exit);
  card.actions->addWidget(keepOn);
  return dialog;
}

}  // namespace pages
