#include "widgets/page_share_dialogs/page_share_invite_code_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "page_share/page_share_session_service.h"
#include "translations/tr.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"
#include "widgets/page_share_dialogs/page_share_dialog_parts.h"
#include "widgets/page_share_dialogs/page_share_qr_code.h"

namespace widgets {

namespace {

constexpr int kInviteContentWidth = 440;
constexpr std::chrono::milliseconds kNoticeDuration{2000};

class InviteCodeDialog final : public AnswerDialog<bool> {
 public:
  InviteCodeDialog(QWidget* host, const QString& code, const QString& title, InviteCodeRotation onRotate)
      : AnswerDialog(host, Outside::closes), onRotate_(std::move(onRotate)) {
    const DialogPalette palette = dialogPalette();
    auto* content = new QWidget;
    content->setFixedWidth(kInviteContentWidth + 2 * kDialogPadding);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kDialogPadding, kDialogPadding, kDialogPadding, kDialogPadding);
    column->setSpacing(10);
    column->addWidget(dialogTitleRow(DialogGlyph::qrCode, title, palette));
    qr_ = new QrCodeView;
    column->addWidget(qr_, 0, Qt::AlignHCenter);
    column->addWidget(styledLabel(shell::trKey("分享码"), {13, true, palette.secondaryText}, Qt::AlignLeft));
    text_ = new QPlainTextEdit;
    text_->setObjectName(QStringLiteral("inviteCodeText"));
    text_->setReadOnly(true);
    text_->setWordWrapMode(QTextOption::WrapAnywhere);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setMaximumHeight(kInviteCodeTextMaxHeight);
    text_->setStyleSheet(QStringLiteral("QPlainTextEdit { font-size: 12px; color: %1; background: transparent;"
                                        " border: 1px solid %2; border-radius: 6px; }")
                             .arg(palette.text.name(), palette.outline.name()));
    column->addWidget(text_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    row->addStretch();
    if (onRotate_) {
      auto* rotate = glyphButton(DialogGlyph::refresh, shell::trKey("轮换分享码"), QStringLiteral("rotate"),
                                 palette.primary);
      connect(rotate, &QToolButton::clicked, this, [this] { rotate_(); });
      row->addWidget(rotate);
    }
    auto* copy = filledButton(DialogGlyph::copy, shell::trKey("复制分享码"), QStringLiteral("copy"), palette);
    connect(copy, &QPushButton::clicked, this, [this] {
      QGuiApplication::clipboard()->setText(code_, QClipboard::Clipboard);
      choose(true);
    });
    row->addWidget(copy);
    auto* close = new QPushButton(shell::trKey("关闭"));
    close->setObjectName(QStringLiteral("close"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    row->addWidget(close);
    column->addLayout(row);
    showCode(code);
    setContent(content, palette.card, 16);
  }

  const QString& code() const { return code_; }

 protected:
  int cardWidth(const QRect&) const override { return kInviteContentWidth + 2 * kDialogPadding; }

 private:
  void showCode(const QString& code) {
    code_ = code;
    qr_->setText(code);
    text_->setPlainText(code);
    setProperty("inviteCode", code);
  }

  // The rotation's answer reaches the dialog only while it is open.
  void rotate_() { core::launch(rotating(onRotate_, QPointer<InviteCodeDialog>(this)), "rotate invite code"); }
  static QCoro::Task<void> rotating(InviteCodeRotation rotation, QPointer<InviteCodeDialog> self) {
    auto asked = rotation();
    const std::optional<std::string> fresh = co_await std::move(asked);
    if (!self || !self->isVisible() || !fresh) co_return;
    self->showCode(QString::fromStdString(*fresh));
  }

  InviteCodeRotation onRotate_;
  QrCodeView* qr_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QString code_;
};

}  // namespace

QCoro::Task<void> showPageShareInviteCodeValueDialog(QWidget* context, QString code, QString title,
                                                     InviteCodeRotation onRotate) {
  QWidget* host = dialogHostOf(context);
  if (!host) co_return;
  auto asking = askDialog(new InviteCodeDialog(host, code, title, std::move(onRotate)), context);
  (void)co_await std::move(asking);
}

QCoro::Task<void> showPageShareInviteCodeDialog(QWidget* context, page_share::PageShareSession session,
                                                page_share::PageShareSessionService* service) {
  page_share::PageShareSessionService& shares = service ? *service : page_share::PageShareSessionService::instance();
  const std::optional<std::string> code = shares.getInviteCode(session.sessionId);
  if (!code) {
    (void)core::Snack::show(shell::trKey("当前分享不可用"), shell::trKey("提示"), kNoticeDuration);
    co_return;
  }
  const std::string sessionId = session.sessionId;
  InviteCodeRotation rotation = [&shares, sessionId]() { return shares.rotateInviteCode(sessionId); };
  auto showing = showPageShareInviteCodeValueDialog(context, QString::fromStdString(*code),
                                                    QString::fromStdString(session.title), std::move(rotation));
  co_await std::move(showing);
}

}  // namespace widgets
