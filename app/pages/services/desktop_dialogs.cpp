#include "pages/services/desktop_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/coro.h"
#include "translations/tr.h"
#include "widgets/controls/custom_check_box.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"

namespace pages {

namespace desktop_dialogs {

using services::CloseActionQuestion;
using services::MainWindowCloseAction;
using widgets::AnswerDialog;
using widgets::DialogStyles;

constexpr int kRadius = 12;
constexpr int kButtonHeight = 36;
constexpr int kNoticeTextWidth = 420;

// The emphasised button: the theme's primary colour, white label.
QPushButton* raisedButton(const QString& text, const DialogStyles& styles) {
  auto* button = new QPushButton(text);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedHeight(kButtonHeight);
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                       " padding: 0 18px; font-size: %2px; }"
                                       " QPushButton:hover { background: %3; }")
                            .arg(styles.primary.name())
                            .arg(styles.labelLarge.pixelSize)
                            .arg(styles.primary.lighter(112).name()));
  return button;
}

QPushButton* textButton(const QString& text, const DialogStyles& styles) {
  QPushButton* button = widgets::flatButton(text, styles.labelLarge, kButtonHeight);
  button->setContentsMargins(12, 0, 12, 0);
  return button;
}

// Title and body of a card, left aligned, plain text.
QVBoxLayout* cardColumn(QWidget* content, const QString& title, const DialogStyles& styles) {
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(14);
  QLabel* titleLabel = widgets::styledLabel(title, styles.titleLarge, Qt::AlignLeft | Qt::AlignVCenter);
  titleLabel->setObjectName(QStringLiteral("dialogTitle"));
  column->addWidget(titleLabel);
  return column;
}

struct CloseChoice {
  MainWindowCloseAction action;
  bool remember;
};

class CloseActionDialog final : public AnswerDialog<CloseChoice> {
 public:
  explicit CloseActionDialog(QWidget* host) : AnswerDialog(host, Outside::closes) {
    const DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
    auto* content = new QWidget;
    QVBoxLayout* column = cardColumn(content, shell::trKey("关闭主窗口"), styles);
    QLabel* text = widgets::styledLabel(shell::trKey("请选择关闭主窗口后的操作"), styles.bodyLarge,
                                        Qt::AlignLeft | Qt::AlignVCenter);
    text->setObjectName(QStringLiteral("dialogMessage"));
    column->addWidget(text);
    remember_ = new widgets::CustomCheckBox(false, shell::trNoop("记住我的选择"), {});
    remember_->setObjectName(QStringLiteral("rememberChoice"));
    column->addWidget(remember_, 0, Qt::AlignLeft);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    QPushButton* cancel = textButton(shell::trKey("取消"), styles);
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton* exit = textButton(shell::trKey("退出应用"), styles);
    exit->setObjectName(QStringLiteral("exitApp"));
    QPushButton* tray = raisedButton(shell::trKey("最小化到托盘"), styles);
    tray->setObjectName(QStringLiteral("minimizeToTray"));
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(exit, &QPushButton::clicked, this, [this] { choose({MainWindowCloseAction::exit, remember_->isChecked.value()}); });
    connect(tray, &QPushButton::clicked, this,
            [this] { choose({MainWindowCloseAction::minimizeToTray, remember_->isChecked.value()}); });
    row->addWidget(cancel);
    row->addWidget(exit);
    row->addWidget(tray);
    column->addLayout(row);
    setContent(content, styles.dialog, kRadius);
  }

 protected:
  int cardWidth(const QRect& area) const override { return std::max(0, std::min(440, area.width() - 80)); }

 private:
  widgets::CustomCheckBox* remember_;
};

class ServerNoticeDialog final : public AnswerDialog<bool> {
 public:
  ServerNoticeDialog(QWidget* host, const services::ClientServerNotice& notice, bool primaryCloses,
                     std::function<QCoro::Task<void>()> onPrimary)
      : AnswerDialog(host, notice.dismissible ? Outside::closes : Outside::stays) {
    const DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
    auto* content = new QWidget;
    QVBoxLayout* column = cardColumn(content, QString::fromStdString(notice.title), styles);
    QLabel* text = widgets::styledLabel(QString::fromStdString(notice.content), styles.bodyLarge,
                                        Qt::AlignLeft | Qt::AlignTop);
    text->setObjectName(QStringLiteral("noticeContent"));
    text->setMaximumWidth(kNoticeTextWidth);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("noticeScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(text);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setMaximumHeight(320);
    scroll->setMinimumHeight(std::min(320, text->heightForWidth(kNoticeTextWidth) + 4));
    column->addWidget(scroll);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    if (notice.dismissible && !notice.secondaryButtonText.empty()) {
      QPushButton* secondary = textButton(QString::fromStdString(notice.secondaryButtonText), styles);
      secondary->setObjectName(QStringLiteral("secondary"));
      connect(secondary, &QPushButton::clicked, this, [this] { choose(false); });
      row->addWidget(secondary);
    }
    QPushButton* primary = raisedButton(QString::fromStdString(notice.primaryButtonText), styles);
    primary->setObjectName(QStringLiteral("primary"));
    connect(primary, &QPushButton::clicked, this, [this, primaryCloses, onPrimary = std::move(onPrimary)] {
      if (primaryCloses) choose(true);
      if (onPrimary) core::launch(onPrimary(), "server notice action");
    });
    row->addWidget(primary);
    column->addLayout(row);
    setContent(content, styles.dialog, kRadius);
  }

 protected:
  int cardWidth(const QRect& area) const override { return std::max(0, std::min(kNoticeTextWidth + 48, area.width() - 80)); }
};

// A question with a text button (false, object name "later") and a raised one (true,
// "create"); a click outside does nothing.
class TwoButtonQuestionDialog final : public AnswerDialog<bool> {
 public:
  TwoButtonQuestionDialog(QWidget* host, const QString& title, const QString& message, const QString& noText,
                          const QString& yesText)
      : AnswerDialog(host, Outside::stays) {
    const DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
    auto* content = new QWidget;
    QVBoxLayout* column = cardColumn(content, title, styles);
    QLabel* text = widgets::styledLabel(message, styles.bodyLarge, Qt::AlignLeft | Qt::AlignVCenter);
    text->setObjectName(QStringLiteral("dialogMessage"));
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* later = textButton(noText, styles);
    later->setObjectName(QStringLiteral("later"));
    QPushButton* create = raisedButton(yesText, styles);
    create->setObjectName(QStringLiteral("create"));
    connect(later, &QPushButton::clicked, this, [this] { choose(false); });
    connect(create, &QPushButton::clicked, this, [this] { choose(true); });
    row->addWidget(later);
    row->addWidget(create);
    column->addLayout(row);
    setContent(content, styles.dialog, kRadius);
  }

 protected:
  int cardWidth(const QRect& area) const override { return std::max(0, std::min(420, area.width() - 80)); }
};

}  // namespace desktop_dialogs

using namespace desktop_dialogs;

QCoro::Task<CloseActionQuestion> askMainWindowCloseAction(QWidget* context) {
  QWidget* host = widgets::dialogHostOf(context);
  if (!host) co_return CloseActionQuestion{CloseActionQuestion::Outcome::noWindow};
  auto* dialog = new CloseActionDialog(host);
  const std::optional<CloseChoice> choice = co_await widgets::askDialog<CloseChoice>(dialog, context);
  if (!choice) co_return CloseActionQuestion{CloseActionQuestion::Outcome::dismissed};
  co_return CloseActionQuestion{CloseActionQuestion::Outcome::answered, choice->action, choice->remember};
}

QCoro::Task<bool> showServerNoticeDialog(services::ClientServerNotice notice, bool primaryCloses,
                                         std::function<QCoro::Task<void>()> onPrimary, QWidget* context) {
  QWidget* host = widgets::dialogHostOf(context);
  if (!host) co_return false;
  auto* dialog = new ServerNoticeDialog(host, notice, primaryCloses, std::move(onPrimary));
  (void)co_await widgets::askDialog<bool>(dialog, context);
  co_return true;
}

QCoro::Task<std::optional<bool>> askCreateDesktopShortcut(QString title, QString text, QWidget* context) {
  return askTwoButtonQuestion(std::move(title), std::move(text), shell::trKey("稍后"), shell::trKey("创建"), context);
}

QCoro::Task<std::optional<bool>> askTwoButtonQuestion(QString title, QString text, QString noText, QString yesText,
                                                    QWidget* context) {
  QWidget* host = widgets::dialogHostOf(context);
  if (!host) co_return std::nullopt;
  auto* dialog = new TwoButtonQuestionDialog(host, title, text, noText, yesText);
  co_return co_await widgets::askDialog<bool>(dialog, context);
}

}  // namespace pages
