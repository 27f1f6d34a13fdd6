#include "pages/app_device_setting/name_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/coro.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"

namespace pages {

NameDialog::NameDialog(QWidget* host, const QString& title, Rename rename)
    : AnswerDialog(host, Outside::closes), rename_(std::move(rename)) {
  setObjectName(QStringLiteral("nameDialog"));
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 20, 24, 12);
  column->setSpacing(16);
  auto* heading = widgets::styledLabel(title, styles.titleLarge, Qt::AlignLeft);
  heading->setObjectName(QStringLiteral("dialogTitle"));
  column->addWidget(heading);

  field_ = new QLineEdit;
  field_->setObjectName(QStringLiteral("nameField"));
  field_->setPlaceholderText(shell::trKey("请输入新名称"));
  field_->setMinimumHeight(36);
  field_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; padding: 0 8px;"
                                       " background: transparent; color: %2; }")
                            .arg(styles.mediumLabel.name(), styles.bodyLarge.colour.name()));
  auto* clear = field_->addAction(QIcon(widgets::panelIcon(widgets::PanelIcon::clear, styles.mediumLabel, 16)),
                                  QLineEdit::TrailingPosition);
  clear->setObjectName(QStringLiteral("clearName"));
  clear->setVisible(false);
  connect(clear, &QAction::triggered, field_, &QLineEdit::clear);
  connect(field_, &QLineEdit::textChanged, clear, [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
  column->addWidget(field_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = widgets::flatButton(shell::trKey("取消"), {16, false, styles.mediumLabel}, 40);
  cancel->setObjectName(QStringLiteral("cancel"));
  confirm_ = widgets::flatButton(shell::trKey("确定"), {16, false, styles.primary}, 40);
  confirm_->setObjectName(QStringLiteral("confirm"));
  buttons->addWidget(cancel);
  buttons->addWidget(confirm_);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, [this] { choose(false); });
  connect(confirm_, &QPushButton::clicked, this, [this] { core::launch(confirm(), "rename from the name dialog"); });
  setContent(content, styles.dialog, 16);
}

void NameDialog::showEvent(QShowEvent* event) {
  AnswerDialog::showEvent(event);
  field_->setFocus(Qt::OtherFocusReason);
}

int NameDialog::cardWidth(const QRect& area) const { return std::min(area.width() - 80, 400); }

QCoro::Task<void> NameDialog::confirm() {
  if (renaming_ || !rename_) co_return;
  auto self = core::guard(this);
  renaming_ = true;
  confirm_->setEnabled(false);
  const bool renamed = co_await rename_(field_->text());
  CORE_GUARD_OR_RETURN(self);
  renaming_ = false;
  confirm_->setEnabled(true);
  if (renamed) choose(true);
}

}  // namespace pages
