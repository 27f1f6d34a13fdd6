/*
 * Builds a card from the caller's spec and turns a click on one of its buttons into the
 * coroutine's result. showAlertDialog finds the host first, then moves the spec into AlertDialog,
 * whose constructor lays out the title, the content or message, and the button row. Each button
 * calls choose with its position in spec.actions, and awaiting askDialog yields that number to the
 * caller.
 */
#include "widgets/message_dialog/alert_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"

namespace widgets {
namespace alert_dialog {

constexpr int kRadius = 16;
constexpr int kWindowRoom = 80;

class AlertDialog final : public AnswerDialog<int> {
 public:
  AlertDialog(QWidget* host, AlertDialogSpec spec)
      : AnswerDialog(host, spec.closesOutside ? Outside::closes : Outside::stays), width_(spec.width) {
    const DialogStyles styles = dialogStyles(currentTheme());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 12);
    column->setSpacing(16);
    DialogTextStyle titleStyle = styles.titleLarge;
    if (spec.titleColour.isValid()) titleStyle.colour = spec.titleColour;
    auto* title = styledLabel(spec.title, titleStyle, Qt::AlignLeft | Qt::AlignVCenter);
    title->setObjectName(QStringLiteral("dialogTitle"));
    column->addWidget(title);
    // A given content widget wins over the message and takes the spare height through its stretch
    // of 1.
    if (spec.content) {
      column->addWidget(spec.content, 1);
    } else {
      auto* message = styledLabel(spec.message, {14, false, styles.mediumLabel}, Qt::AlignLeft | Qt::AlignVCenter);
      message->setObjectName(QStringLiteral("dialogMessage"));
      column->addWidget(message);
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (int index = 0; index < static_cast<int>(spec.actions.size()); ++index) {
      const AlertAction& action = spec.actions[static_cast<size_t>(index)];
      const QColor textColour = action.colour.isValid() ? action.colour : styles.primary;
      auto* button = flatButton(action.text, {14, true, textColour}, 40);
      if (action.fill.isValid()) {
        // This replaces the whole style sheet set by flatButton, so the font size and weight are
        // repeated; the radius of 20 is half the button's height of 40 and makes the ends round.
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 20px;"
                                             " padding: 0 18px; font-size: 14px; font-weight: 700; }")
                                  .arg(textColour.name(QColor::HexArgb), action.fill.name(QColor::HexArgb)));
      }
      button->setObjectName(QStringLiteral("alertAction%1").arg(index));
      connect(button, &QPushButton::clicked, this, [this, index] { choose(index); });
      row->addWidget(button);
    }
    column->addLayout(row);
    setContent(content, styles.dialog, kRadius);
  }

 protected:
  // A width of 400 in an area of 420 gives 420 - 80 = 340; an area narrower than 80 gives 0
  // instead of a negative width.
  int cardWidth(const QRect& area) const override { return std::max(0, std::min(width_, area.width() - kWindowRoom)); }

 private:
  int width_;
};

}  // namespace alert_dialog

QCoro::Task<std::optional<int>> showAlertDialog(QWidget* context, AlertDialogSpec spec) {
  QWidget* host = dialogHostOf(context);
  if (!host) {
    // The spec hands over ownership of the content, so without a dialog to take it, it has to be
    // deleted here; deleting a null pointer does nothing.
    delete spec.content;
    co_return std::nullopt;
  }
  auto asking = askDialog<int>(new alert_dialog::AlertDialog(host, std::move(spec)), context);
  co_return co_await std::move(asking);
}

}  // namespace widgets
