/*
 * Asks yes-or-no questions on two kinds of card and reports the clicked button as a bool. Each
 * show function looks up the host, builds a BoolDialog or a MotionNoticeDialog and awaits askBool,
 * while the card's buttons end the question through choose. The two notice functions share one
 * class and differ in what a click outside does, in the second text and in the answer given when
 * there is no host. PictureButton and MotionIcon paint their own pictures for the notice card.
 */
#include "widgets/message_dialog/confirm_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"

namespace widgets {

namespace confirm_dialogs {

// Used for the flat buttons and for PictureButton, so the buttons of both cards are equally high.
constexpr int kButtonHeight = 50;
// The notice band rounds its top corners with the same value as the card; with different values
// the band would not follow the card's outline.
constexpr int kRadius = 16;

// The generic card: as wide as its texts need, at most 400 and the window less 80.
class BoolDialog final : public AnswerDialog<bool> {
 public:
  BoolDialog(QWidget* host, const QString& title, const QString& message)
      : AnswerDialog(host, Outside::closes) {
    const DialogStyles styles = dialogStyles(currentTheme());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The column has no side margins, so the dividers and buttons reach the card's edges; the two
    // labels carry their own 24 at each side instead.
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(0);
    auto* titleLabel = styledLabel(title, styles.titleLarge);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setContentsMargins(24, 0, 24, 0);
    column->addWidget(titleLabel);
    column->addSpacing(14);
    auto* messageLabel = styledLabel(message, styles.bodyLarge);
    messageLabel->setObjectName(QStringLiteral("dialogMessage"));
    messageLabel->setContentsMargins(24, 0, 24, 22);
    column->addWidget(messageLabel);
    column->addWidget(dividerLine(styles.divider, Qt::Horizontal));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* cancel = flatButton(shell::trKey("取消"), styles.labelLarge, kButtonHeight);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* confirm = flatButton(shell::trKey("确定"), styles.labelLarge, kButtonHeight);
    confirm->setObjectName(QStringLiteral("confirm"));
    connect(cancel, &QPushButton::clicked, this, [this] { choose(false); });
    connect(confirm, &QPushButton::clicked, this, [this] { choose(true); });
    // The equal stretch gives each button half of the width left beside the divider, whatever the
    // lengths of the translated labels.
    row->addWidget(cancel, 1);
    row->addWidget(dividerLine(styles.divider, Qt::Vertical));
    row->addWidget(confirm, 1);
    column->addLayout(row);
    setContent(content, styles.dialog, kRadius);
  }

 protected:
  // An area of 440 gives 360. The outer max matters below 80, where the subtraction turns
  // negative.
  int cardWidth(const QRect& area) const override { return std::max(0, std::min(400, area.width() - 80)); }
};

// The next-step picture stretched over the whole button, the label in white on it.
class PictureButton final : public QPushButton {
 public:
  // The picture is fetched once and kept, so a repaint only has to scale it.
  PictureButton(const QString& text, QWidget* parent = nullptr)
      : QPushButton(text, parent), picture_(assetPixmap(kNextStepBackground)) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kButtonHeight);
  }

 protected:
  // Replaces the button's own painting completely, so a style sheet or the flat setting does not
  // change what is drawn here. The label has to come after the picture, which covers the whole
  // button.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The picture is scaled to the button's size without keeping its proportions; smooth scaling
    // avoids jagged edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), picture_);
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  QPixmap picture_;
};

// Keeps a fixed square of 40 by 40 and scales the picture into it, whatever the picture's own
// size.
class MotionIcon final : public QWidget {
 public:
  explicit MotionIcon(QWidget* parent = nullptr) : QWidget(parent), picture_(assetPixmap(kMotionIcon)) {
    setFixedSize(40, 40);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), picture_);
  }

 private:
  QPixmap picture_;
};

// The notice card: half the window's width when it opened, whatever the window does
// later.
class MotionNoticeDialog final : public AnswerDialog<bool> {
 public:
  // The second text is optional, so leaving it out differs from an empty one: std::nullopt makes
  // no second label, an empty string makes an empty label. The outside argument goes straight to
  // the base class, which lets one class serve both notice functions.
  MotionNoticeDialog(QWidget* host, Outside outside, const QString& first, const std::optional<QString>& second)
      : AnswerDialog(host, outside) {
    const DialogStyles styles = dialogStyles(currentTheme());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);

    auto* band = new QWidget;
    band->setObjectName(QStringLiteral("noticeBand"));
    band->setAttribute(Qt::WA_StyledBackground);
    // The selector by object name limits the fill and the rounding to the band, so the icons and
    // the title inside do not take them over. The first arg fills "%1" with the colour, the second
    // fills both "%2" marks with 16.
    band->setStyleSheet(QStringLiteral("#noticeBand { background: %1; border-top-left-radius: %2px;"
                                       " border-top-right-radius: %2px; }")
                            .arg(styles.primary.name())
                            .arg(kRadius));
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(16, 10, 16, 10);
    bandRow->addWidget(new MotionIcon);
    // The band is filled with the primary colour, so the title is drawn in the card's colour to
    // stand out from it.
    auto* title = styledLabel(shell::trKey("温馨提示"), {18, true, styles.card});
    title->setObjectName(QStringLiteral("dialogTitle"));
    // The title takes all the width between two icons of equal size, which keeps its centred text
    // in the middle of the band.
    bandRow->addWidget(title, 1);
    bandRow->addWidget(new MotionIcon);
    column->addWidget(band);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 20, 20, 20);
    body->setSpacing(8);
    auto* firstLabel = styledLabel(first, styles.bodyLarge);
    firstLabel->setObjectName(QStringLiteral("dialogMessage"));
    firstLabel->setVisible(!first.isEmpty());
    body->addWidget(firstLabel);
    if (second) {
      auto* secondLabel = styledLabel(*second, {14, false, styles.mediumLabel});
      secondLabel->setObjectName(QStringLiteral("dialogSecondMessage"));
      body->addWidget(secondLabel);
    }
    column->addLayout(body);

    auto* confirm = new PictureButton(shell::trKey("确定"));
    confirm->setObjectName(QStringLiteral("confirm"));
    auto* cancel = flatButton(shell::trKey("取消"), {16, false, styles.primary}, kButtonHeight);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(confirm, &QPushButton::clicked, this, [this] { choose(true); });
    connect(cancel, &QPushButton::clicked, this, [this] { choose(false); });
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    buttons->setSpacing(4);
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    setContent(content, styles.card, kRadius);
  }

 protected:
  // The area is ignored in favour of the width at opening. The division drops an odd pixel: 901
  // gives 450.
  int cardWidth(const QRect&) const override { return openingWidth() / 2; }
};

}  // namespace confirm_dialogs

using namespace confirm_dialogs;

// Having no host gives an empty answer, the same as a click outside the card, so a caller can tell
// it from a clicked "取消".
QCoro::Task<std::optional<bool>> showBoolDialog(QWidget* context, QString title, QString message) {
  QWidget* host = dialogHostOf(context);
  if (!host) co_return std::nullopt;
  auto asking = askBool(new BoolDialog(host, title, message), context);
  co_return co_await std::move(asking);
}

// This card cannot be dismissed by a click outside, and having no host counts as "取消": the answer
// is false, not empty as in the other two functions.
QCoro::Task<std::optional<bool>> showMotionMessageDialog(QWidget* context, QString message) {
  QWidget* host = dialogHostOf(context);
  if (!host) co_return false;
  auto asking = askBool(new MotionNoticeDialog(host, MessageDialog::Outside::stays, message, std::nullopt), context);
  co_return co_await std::move(asking);
}

// The second text is passed on even when it is empty, so this variant has its second label in any
// case.
QCoro::Task<std::optional<bool>> showMotionMessageDialogTwo(QWidget* context, QString first, QString second) {
  QWidget* host = dialogHostOf(context);
  if (!host) co_return std::nullopt;
  auto asking = askBool(new MotionNoticeDialog(host, MessageDialog::Outside::closes, first, second), context);
  co_return co_await std::move(asking);
}

}  // namespace widgets
