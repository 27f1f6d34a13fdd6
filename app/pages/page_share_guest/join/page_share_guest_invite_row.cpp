/*
 * Takes an invite code by typing or from the clipboard and starts a join with it. The field looks
 * after itself: each text change first cuts the text to the limit and then fits the height, and
 * each resize fits the height again and puts the paste button back in its corner. The row wires
 * the two buttons, passes the field's text to joinPageShareInviteCode() and enables the join
 * button according to the page's join state.
 */
#include "pages/page_share_guest/join/page_share_guest_invite_row.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>

#include "core/coro.h"
#include "pages/page_share_guest/join/page_share_guest_join_actions.h"
#include "pages/page_share_guest/page_share_guest_icons.h"
#include "pages/page_share_guest/page_share_guest_labels.h"
#include "pages/page_share_guest/page_share_guest_look.h"
#include "pages/page_share_guest/page_share_guest_page_context.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "translations/tr.h"

namespace pages {
namespace {

// Used for the button's size and for the field's right padding, so the two change together. The
// padding is 32 + 6 = 38, while the button covers the stretch from 4 to 36 pixels off the right
// edge, so text wraps before reaching it.
constexpr int kPasteSide = 32;

}  // namespace

PageShareGuestInviteField::PageShareGuestInviteField(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("inviteCodeField"));
  setPlaceholderText(QString::fromLatin1(kHint));
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // An invite code can be one long run without spaces. Breaking at any character keeps it visible,
  // as the horizontal scroll bar is off.
  setWordWrapMode(QTextOption::WrapAnywhere);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const PageShareGuestLook look = PageShareGuestLook::current();
  setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 8px; padding: 4px %2px 4px 6px; "
                               "font-size: 13px; color: %3; background: %4; }")
                    .arg(look.outline.name())
                    .arg(kPasteSide + 6)
                    .arg(look.text.name(), look.card.name()));
  // The cut comes first so that the height is measured on the text that stays.
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    keepWithinLimit();
    fitHeight();
  });
  fitHeight();
}

// setPlainText() leaves the caret at the start, so it is moved to the end afterwards. The cut
// happens before the text is set: 3000 characters arrive as the first 2048.
void PageShareGuestInviteField::replaceText(const QString& text) {
  setPlainText(text.left(kMaxLength));
  QTextCursor caret = textCursor();
  caret.movePosition(QTextCursor::End);
  setTextCursor(caret);
}

// The widget must already be a child of the field and have its final size, because placeSuffix()
// moves it in the field's coordinates and uses its width.
void PageShareGuestInviteField::setSuffix(QWidget* suffix) {
  suffix_ = suffix;
  placeSuffix();
}

// A new width can change the wrapping and so the height. Setting the height may bring another
// resize, but with the width unchanged the line count is the same and it settles.
void PageShareGuestInviteField::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  fitHeight();
  placeSuffix();
}

// A 32 wide button in a field 400 wide goes to x 400 - 32 - 4 = 364.
void PageShareGuestInviteField::placeSuffix() {
  if (suffix_) suffix_->move(width() - suffix_->width() - 4, 4);
}

// Signals are blocked because setPlainText() would emit textChanged and enter this handler again.
// The caret is read before the text is replaced and clamped to the new end: 2060 becomes 2048,
// while 5 stays 5. Text inserted in the middle pushes characters off the end, and those are
// dropped.
void PageShareGuestInviteField::keepWithinLimit() {
  const QString text = toPlainText();
  if (text.size() <= kMaxLength) return;
  const QSignalBlocker quiet(this);
  const int caret = std::min(textCursor().position(), int(kMaxLength));
  setPlainText(text.left(kMaxLength));
  QTextCursor cursor = textCursor();
  cursor.setPosition(caret);
  setTextCursor(cursor);
}

void PageShareGuestInviteField::fitHeight() {
  // Visual lines of the wrapped text, two at least and three at most.
  int lines = 0;
  // A block that is not laid out yet, or reports no lines, counts as one. An empty field gives 1
  // and is raised to 2; blocks of 3 and 1 lines give 4, are held at 3, and the rest is reached by
  // scrolling.
  for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
    lines += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
  lines = std::clamp(lines, 2, 3);
  const int lineHeight = fontMetrics().lineSpacing();
  const int margins = int(document()->documentMargin() * 2) + contentsMargins().top() + contentsMargins().bottom() + 8;
  setFixedHeight(lines * lineHeight + margins);
}

// Members are initialised in the order of their declaration, so field_ must stay declared before
// paste_, which is created as its child.
PageShareGuestInviteRow::PageShareGuestInviteRow(services::PageShareGuestService& service,
                                                 PageShareGuestPageContext& page, QWidget* parent)
    : QWidget(parent),
      service_(service),
      page_(page),
      field_(new PageShareGuestInviteField),
      paste_(new QToolButton(field_)),
      join_(new QPushButton(shell::trKey("加入"))) {
  setObjectName(QStringLiteral("pageShareInviteRow"));
  const PageShareGuestLook look = PageShareGuestLook::current();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(field_, 1);
  paste_->setObjectName(QStringLiteral("invitePaste"));
  paste_->setToolTip(shell::trKey("粘贴"));
  paste_->setAutoRaise(true);
  paste_->setCursor(Qt::PointingHandCursor);
  paste_->setFixedSize(kPasteSide, kPasteSide);
  paste_->setIconSize({18, 18});
  paste_->setIcon(pageShareGuestIcon(PageShareGuestIcon::paste, look.muted));
  join_->setObjectName(QStringLiteral("inviteJoin"));
  join_->setCursor(Qt::PointingHandCursor);
  join_->setIcon(pageShareGuestIcon(PageShareGuestIcon::login, look.onAccent));
  join_->setMinimumHeight(40);
  join_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 20px; "
                                      "padding: 0 20px; font-size: 14px; } QPushButton:disabled { background: %3; }")
                           .arg(look.accent.name(), look.onAccent.name(), look.muted.name()));
  // Keeps the button level with the field's top when the field grows to a third line.
  row->addWidget(join_, 0, Qt::AlignTop);

  field_->setSuffix(paste_);

  connect(paste_, &QToolButton::clicked, this, [this] { pasteInviteCode(); });
  connect(join_, &QPushButton::clicked, this, [this] {
    core::launch(joinPageShareInviteCode(service_, page_, this, field_->toPlainText()), "分享码加入");
  });
  service_.state().joinState.listen(this, [this](const services::PageShareGuestJoinState&) { refreshJoinButton(); });
  refreshJoinButton();
}

// Blank text or a page that is not shown leaves what is already in the field untouched. Trimming
// comes before replaceText() cuts to the limit, so surrounding whitespace does not use up any of
// the 2048 characters.
void PageShareGuestInviteRow::pasteInviteCode() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QString text = clipboard ? clipboard->text(QClipboard::Clipboard) : QString();
  if (text.isNull()) return;
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty() || !page_.isShown()) return;
  field_->replaceText(trimmed);
  field_->setFocus(Qt::OtherFocusReason);
}

void PageShareGuestInviteRow::refreshJoinButton() { join_->setEnabled(!page_.isJoining()); }

}  // namespace pages
