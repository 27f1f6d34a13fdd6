/*
 * Asks for a password and runs the caller's attempt on confirmation, closing only when that
 * attempt reports true. Each change of the field goes to the caller through typed_, and the
 * attempt itself takes no argument, so the caller works with the text it last received. The button
 * and the Enter key both lead to confirm(), which starts runAttempt() unless one is pending. On
 * success the field is emptied before the dialog answers.
 */
#include "pages/app_device_setting/nvr_password_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/coro.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"

namespace pages {
namespace {

constexpr int kRadius = 16;
constexpr int kClearSide = 16;

}  // namespace

NvrPasswordDialog::NvrPasswordDialog(QWidget* host, const QString& deviceId, std::function<void(const QString&)> typed,
                                     std::function<QCoro::Task<bool>()> attempt)
    : AnswerDialog(host, Outside::stays), typed_(std::move(typed)), attempt_(std::move(attempt)) {
  setObjectName(QStringLiteral("nvrPasswordDialog"));
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 20, 24, 12);
  column->setSpacing(14);
  const widgets::DialogTextStyle titleStyle{14, true, styles.bodyLarge.colour};
  // The placeholder is replaced after translation, so each translation must keep "@name" for the
  // device id to appear.
  auto* heading = widgets::styledLabel(shell::trKey("请输入设备（@name）修改后的密码").replace(QStringLiteral("@name"), deviceId),
                                       titleStyle, Qt::AlignLeft | Qt::AlignVCenter);
  heading->setObjectName(QStringLiteral("dialogTitle"));
  column->addWidget(heading);

  field_ = new QLineEdit;
  field_->setObjectName(QStringLiteral("nvrPasswordField"));
  field_->setPlaceholderText(shell::trKey("请输入密码"));
  field_->setEchoMode(QLineEdit::Password);
  field_->setMinimumHeight(38);
  field_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 0 6px;"
                                       " background: transparent; color: %2; }")
                            .arg(styles.divider.name(), styles.bodyLarge.colour.name()));
  clear_ = new QToolButton;
  clear_->setObjectName(QStringLiteral("clearPassword"));
  clear_->setAutoRaise(true);
  clear_->setCursor(Qt::PointingHandCursor);
  clear_->setIcon(QIcon(widgets::panelIcon(widgets::PanelIcon::clear, styles.mediumLabel, kClearSide)));
  clear_->setIconSize(QSize(kClearSide, kClearSide));
  clear_->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
  // The field starts empty and sends no change signal for that, so the button has to be hidden by
  // hand.
  clear_->hide();
  auto* fieldRow = new QHBoxLayout;
  fieldRow->setSpacing(4);
  fieldRow->addWidget(field_, 1);
  fieldRow->addWidget(clear_);
  column->addLayout(fieldRow);
  // textChanged also fires for changes made by code, so clear() hides the button and passes an
  // empty text to the caller just as typing does.
  connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
    clear_->setVisible(!text.isEmpty());
    if (typed_) typed_(text);
  });
  connect(clear_, &QToolButton::clicked, this, [this] { field_->clear(); });
  connect(field_, &QLineEdit::returnPressed, this, [this] { confirm(); });

  auto* cancel = widgets::flatButton(shell::trKey("取消"), {16, false, styles.mediumLabel}, 40);
  cancel->setObjectName(QStringLiteral("cancel"));
  confirm_ = widgets::flatButton(shell::trKey("确定"), {16, false, styles.primary}, 40);
  confirm_->setObjectName(QStringLiteral("confirm"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addWidget(confirm_);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(confirm_, &QPushButton::clicked, this, [this] { confirm(); });
  setContent(content, styles.dialog, kRadius);
}

// Focus is set after the base class has handled the event, so the user can type at once.
void NvrPasswordDialog::showEvent(QShowEvent* event) {
  AnswerDialog::showEvent(event);
  field_->setFocus(Qt::OtherFocusReason);
}

// Leaves 40 pixels of the area free and never goes below zero: an area 1000 wide gives 380, 400
// gives 360 and 30 gives 0.
int NvrPasswordDialog::cardWidth(const QRect& area) const { return std::max(0, std::min(kWidth, area.width() - 40)); }

void NvrPasswordDialog::confirm() {
  // One attempt at a time: a second "确定" while the NVR answers sends nothing.
  if (attempting_ || !attempt_) return;
  core::launch(runAttempt(), "NVR password attempt");
}

// Blocks further attempts before the wait begins and allows them again once an answer is in,
// whatever it is.
QCoro::Task<void> NvrPasswordDialog::runAttempt() {
  // The dialog can be destroyed while the attempt is pending; members may be touched after the
  // wait only if this pointer still holds.
  QPointer<NvrPasswordDialog> self(this);
  attempting_ = true;
  confirm_->setEnabled(false);
  const bool closes = co_await attempt_();
  if (!self) co_return;
  attempting_ = false;
  confirm_->setEnabled(true);
  // The typed text stays in the field, so the user can correct it and try again.
  if (!closes) co_return;
  // Comes before choose() while the dialog is still open; the change signal also hands the caller
  // an empty text in place of the password.
  field_->clear();
  choose(true);
}

}  // namespace pages
