#include "pages/app_add_device/adding/nvr_password_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"

namespace pages::app_add_device {
namespace nvr_password_dialog {

constexpr int kWidth = 400;
constexpr int kRadius = 16;
constexpr int kWindowRoom = 80;
const QColor kWrong{0xE5, 0x39, 0x35};

QToolButton* glyphButton(const QString& glyph, const char* name, const QColor& colour) {
  auto* button = new QToolButton;
  button->setObjectName(QString::fromLatin1(name));
  button->setText(glyph);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; font-size: 15px; }").arg(colour.name()));
  return button;
}

class RecorderPasswordDialog final : public widgets::AnswerDialog<std::string> {
 public:
  RecorderPasswordDialog(QWidget* host, RecorderPasswordRequest request)
      : AnswerDialog(host, Outside::stays), onEdited_(std::move(request.onEdited)) {
    const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 12);
    column->setSpacing(12);
    const QString title = shell::trParams("请输入设备（@name）修改后的密码", {{"name", request.deviceName}});
    auto* heading = widgets::styledLabel(title, styles.titleLarge, Qt::AlignLeft | Qt::AlignVCenter);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    column->addWidget(heading);

    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("recorderPasswordFrame"));
    frame->setStyleSheet(QStringLiteral("#recorderPasswordFrame { border: 1px solid %1; border-radius: 8px; }")
                             .arg(styles.divider.name()));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 4, 6, 4);
    field_ = new QLineEdit(request.text);
    field_->setObjectName(QStringLiteral("recorderPassword"));
    field_->setFrame(false);
    field_->setEchoMode(QLineEdit::Password);
    field_->setPlaceholderText(shell::trKey("请输入密码"));
    field_->setMinimumHeight(36);
    row->addWidget(field_, 1);
    clear_ = glyphButton(QStringLiteral("ⓧ"), "clearPassword", styles.mediumLabel);
    clear_->setToolTip(shell::trKey("清除"));
    row->addWidget(clear_);
    reveal_ = glyphButton(QStringLiteral("◡"), "revealPassword", styles.mediumLabel);
    row->addWidget(reveal_);
    column->addWidget(frame);
    if (request.wrongBefore) {
      auto* wrong = widgets::styledLabel(shell::trKey("密码错误,请重新输入"), {13, false, kWrong},
                                         Qt::AlignLeft | Qt::AlignVCenter);
      wrong->setObjectName(QStringLiteral("wrongPassword"));
      column->addWidget(wrong);
    }

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = widgets::flatButton(shell::trKey("取消"), {14, true, styles.mediumLabel}, 40);
    cancel->setObjectName(QStringLiteral("recorderCancel"));
    auto* confirmButton = widgets::flatButton(shell::trKey("确定"), {14, true, styles.primary}, 40);
    confirmButton->setObjectName(QStringLiteral("recorderConfirm"));
    actions->addWidget(cancel);
    actions->addWidget(confirmButton);
    column->addLayout(actions);
    setContent(content, styles.dialog, kRadius);

    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
      clear_->setVisible(!text.isEmpty());
      if (onEdited_) onEdited_(text);
    });
    connect(field_, &QLineEdit::returnPressed, this, [this] { confirm(); });
    connect(clear_, &QToolButton::clicked, field_, &QLineEdit::clear);
    connect(reveal_, &QToolButton::clicked, this, [this] { setRevealed(field_->echoMode() == QLineEdit::Password); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(confirmButton, &QPushButton::clicked, this, [this] { confirm(); });
    clear_->setVisible(!field_->text().isEmpty());
    setRevealed(false);
    field_->setFocus();
  }

 protected:
  int cardWidth(const QRect& area) const override { return std::max(0, std::min(kWidth, area.width() - kWindowRoom)); }

 private:
  void setRevealed(bool shown) {
    field_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    reveal_->setText(shown ? QStringLiteral("◉") : QStringLiteral("◡"));
    reveal_->setToolTip(shown ? shell::trKey("隐藏密码") : shell::trKey("显示密码"));
  }
  void confirm() {
    if (field_->text().isEmpty()) {
      core::launch(core::Toast::toast(this, shell::trKey("请输入密码")), "recorder password toast");
      return;
    }
    choose(field_->text().toStdString());
  }

  std::function<void(const QString&)> onEdited_;
  QLineEdit* field_;
  QToolButton* clear_;
  QToolButton* reveal_;
};

}  // namespace nvr_password_dialog

QCoro::Task<std::optional<std::string>> askRecorderPassword(QWidget* context, RecorderPasswordRequest request) {
  QWidget* host = widgets::dialogHostOf(context);
  if (!host) co_return std::nullopt;
  auto asking = widgets::askDialog<std::string>(
      new nvr_password_dialog::RecorderPasswordDialog(host, std::move(request)), context);
  co_return co_await std::move(asking);
}

}  // namespace pages::app_add_device
