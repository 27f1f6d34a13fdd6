/*
 * Builds the confirmation card once, then lets the reboot flag drive the confirm button's caption.
 * Both buttons close the dialog with the answer false, because the reboot is started by the
 * callback and not by whoever reads the answer.
 */
#include "pages/app_device_setting/reboot_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"

namespace pages {

RebootDialog::RebootDialog(QWidget* host, const QString& message, core::Rx<bool>& rebootFlag,
                           std::function<void()> reboot)
    : AnswerDialog(host, Outside::closes) {
  setObjectName(QStringLiteral("rebootDialog"));
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* text = widgets::styledLabel(message, styles.bodyLarge);
  text->setObjectName(QStringLiteral("dialogMessage"));
  text->setContentsMargins(20, 36, 20, 36);
  column->addWidget(text);
  column->addWidget(widgets::dividerLine(styles.divider, Qt::Horizontal));
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  auto* cancel = widgets::flatButton(shell::trKey("取消"), {16, false, styles.mediumLabel}, kButtonHeight);
  cancel->setObjectName(QStringLiteral("cancel"));
  auto* confirm = widgets::flatButton(shell::trKey("确定"), {16, false, styles.primary}, kButtonHeight);
  confirm->setObjectName(QStringLiteral("confirm"));
  row->addWidget(cancel, 1);
  row->addWidget(widgets::dividerLine(styles.divider, Qt::Vertical));
  row->addWidget(confirm, 1);
  column->addLayout(row);
  // The flag is captured by reference, so it must outlive the button that listens to it.
  const auto label = [confirm, &rebootFlag] {
    confirm->setText(rebootFlag.value() ? QStringLiteral("\u2026") : shell::trKey("确定"));
  };
  rebootFlag.listen(confirm, [label](const auto&) { label(); });
  // Sets the caption for the flag's present value, so a dialog opened during a running request
  // shows the ellipsis at once and not only after the next change.
  label();
  connect(cancel, &QPushButton::clicked, this, [this] { choose(false); });
  // The callback runs before the dialog is closed; an empty one is skipped and the button then
  // merely closes.
  connect(confirm, &QPushButton::clicked, this, [this, reboot = std::move(reboot)] {
    if (reboot) reboot();
    choose(false);
  });
  setContent(content, styles.dialog, kRadius);
}

}  // namespace pages
