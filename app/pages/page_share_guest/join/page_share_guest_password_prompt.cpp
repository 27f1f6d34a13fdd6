/*
 * Asks for a share password on a modal card and hands the typed text to a waiting coroutine.
 * requestPageSharePassword() finds the host, creates the prompt and suspends until the dialog is
 * answered. The constructor builds the card and routes both the join button and Enter to submit(),
 * which checks the text and passes it to choose(). The cancel button goes through reject() and
 * gives no value. The field's echo mode is the only record of hidden or shown, and showHidden()
 * keeps the eye button in step with it.
 */
#include "pages/page_share_guest/join/page_share_guest_password_prompt.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "page_share/page_share_security.h"
#include "pages/chrome/theme_access.h"
#include "pages/page_share_guest/page_share_guest_icons.h"
#include "pages/page_share_guest/page_share_guest_look.h"
#include "translations/tr.h"
#include "widgets/message_dialog/dialog_look.h"

namespace pages {
namespace {

constexpr int kPromptRadius = 16;

// Builds a button without a parent; the layout it is added to takes care of that. Default and
// auto-default are off so that Enter in the field reaches submit() through returnPressed alone and
// no button answers it as well. The filled style's radius of 18 is half the minimum height of 36,
// which gives fully rounded ends.
QPushButton* actionButton(const QString& text, const QString& name, bool filled, const PageShareGuestLook& look) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumHeight(36);
  button->setStyleSheet(filled ? QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: "
                                                "18px; padding: 0 20px; font-size: 14px; }")
                                     .arg(look.accent.name(), look.onAccent.name())
                               : QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                                                "padding: 0 16px; font-size: 14px; }")
                                     .arg(look.accent.name()));
  return button;
}

}  // namespace

PageShareGuestPasswordPrompt::PageShareGuestPasswordPrompt(QWidget* host)
    : AnswerDialog(host, Outside::closes), field_(new QLineEdit), visibility_(new QToolButton), error_(new QLabel) {
  setObjectName(QStringLiteral("pageSharePasswordPrompt"));
  const PageShareGuestLook look = PageShareGuestLook::current();
  const widgets::DialogStyles styles = widgets::dialogStyles(currentTheme());
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 22, 24, 16);
  column->setSpacing(0);

  auto* title = new QHBoxLayout;
  auto* lock = new QLabel;
  lock->setPixmap(pageShareGuestPixmap(PageShareGuestIcon::lock, look.accent, 22));
  title->addWidget(lock);
  auto* titleText = new QLabel(shell::trKey("分享密码"));
  titleText->setObjectName(QStringLiteral("dialogTitle"));
  titleText->setTextFormat(Qt::PlainText);
  titleText->setStyleSheet(pageShareGuestTextStyle(18, look.text, true));
  title->addWidget(titleText, 1);
  column->addLayout(title);
  column->addSpacing(18);

  auto* fieldBox = new QFrame;
  fieldBox->setObjectName(QStringLiteral("passwordFieldBox"));
  fieldBox->setFixedWidth(kFieldWidth);
  // The selector names the box because QLabel is also a QFrame: a plain QFrame rule would draw the
  // border around the key icon too.
  fieldBox->setStyleSheet(
      QStringLiteral("QFrame#passwordFieldBox { border: 1px solid %1; border-radius: 8px; }").arg(look.outline.name()));
  auto* fieldRow = new QHBoxLayout(fieldBox);
  fieldRow->setContentsMargins(10, 4, 4, 4);
  auto* keyIcon = new QLabel;
  keyIcon->setPixmap(pageShareGuestPixmap(PageShareGuestIcon::password, look.muted, 20));
  fieldRow->addWidget(keyIcon);
  field_->setObjectName(QStringLiteral("sharePasswordField"));
  field_->setMaxLength(int(page_share::kPageSharePasswordMaxLength));
  field_->setFrame(false);
  field_->setStyleSheet(
      QStringLiteral("QLineEdit { background: transparent; font-size: 14px; color: %1; }").arg(look.text.name()));
  fieldRow->addWidget(field_, 1);
  visibility_->setObjectName(QStringLiteral("sharePasswordVisibility"));
  visibility_->setAutoRaise(true);
  visibility_->setCursor(Qt::PointingHandCursor);
  fieldRow->addWidget(visibility_);
  column->addWidget(fieldBox);

  error_->setObjectName(QStringLiteral("sharePasswordError"));
  error_->setTextFormat(Qt::PlainText);
  error_->setStyleSheet(pageShareGuestTextStyle(12, look.error));
  error_->setContentsMargins(4, 6, 0, 0);
  // A hidden widget takes no room in the layout, so the error line adds its height only once
  // submit() shows it.
  error_->hide();
  column->addWidget(error_);
  column->addSpacing(18);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = actionButton(shell::trKey("取消"), QStringLiteral("cancel"), false, look);
  auto* join = actionButton(shell::trKey("加入"), QStringLiteral("join"), true, look);
  actions->addWidget(cancel);
  actions->addSpacing(8);
  actions->addWidget(join);
  column->addLayout(actions);

  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(join, &QPushButton::clicked, this, [this] { submit(); });
  connect(field_, &QLineEdit::returnPressed, this, [this] { submit(); });
  // The new state is derived from the field: while it is in Password mode the comparison gives
  // false, so showHidden(false) reveals the text, and the next click hides it again.
  connect(visibility_, &QToolButton::clicked, this, [this] { showHidden(field_->echoMode() != QLineEdit::Password); });
  // Sets the first echo mode together with the button's icon and tooltip, which have no value
  // before this call.
  showHidden(true);
  setContent(content, styles.dialog, kPromptRadius);
  // Focus is set from the event loop, after construction has finished. The field is the timer's
  // context object, so the call is dropped if the field is destroyed first.
  QTimer::singleShot(0, field_, [field = field_] { field->setFocus(Qt::OtherFocusReason); });
}

// The tooltip names what a click will do, not the present state: a hidden text offers "显示密码".
void PageShareGuestPasswordPrompt::showHidden(bool hidden) {
  const PageShareGuestLook look = PageShareGuestLook::current();
  field_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
  visibility_->setToolTip(hidden ? shell::trKey("显示密码") : shell::trKey("隐藏密码"));
  visibility_->setIcon(pageShareGuestIcon(hidden ? PageShareGuestIcon::eye : PageShareGuestIcon::eyeOff, look.muted));
}

// Checks the text as UTF-8 and passes it on untrimmed, so spaces at either end count as part of
// the password. On failure the dialog stays open with the typed text kept for correction.
void PageShareGuestPasswordPrompt::submit() {
  const QString text = field_->text();
  if (!page_share::isValidPageSharePassword(text.toStdString())) {
    error_->setText(shell::trKey("密码长度需为 6 到 64 个字符"));
    error_->show();
    return;
  }
  choose(text);
}

// Without a dialog host there is nothing to show the prompt on, and the result is the same empty
// optional as for a cancelled prompt, so callers cannot tell the two apart.
QCoro::Task<std::optional<QString>> requestPageSharePassword(QWidget* context) {
  QWidget* host = widgets::dialogHostOf(context);
  if (!host) co_return std::nullopt;
  auto* prompt = new PageShareGuestPasswordPrompt(host);
  auto asking = widgets::askDialog<QString>(prompt, context);
  std::optional<QString> answer = co_await std::move(asking);
  co_return answer;
}

}  // namespace pages
