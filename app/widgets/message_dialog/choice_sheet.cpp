/*
 * Offers the caller's names as buttons at the bottom of the window and answers with the clicked
 * name itself. showSheetMotionAlarmTypeDialog finds the host, builds a ChoiceSheet and awaits
 * askDialog, while the sheet's buttons end the question through choose. Since the answer is a text
 * and not a position, two equal names cannot be told apart.
 */
#include "widgets/message_dialog/choice_sheet.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"

namespace widgets {

namespace choice_sheet {

constexpr int kActionHeight = 56;

class ChoiceSheet final : public AnswerDialog<QString> {
 public:
  ChoiceSheet(QWidget* host, const QStringList& names) : AnswerDialog(host, Outside::closes, Placement::bottom) {
    const DialogStyles styles = dialogStyles(currentTheme());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    for (int i = 0; i < names.size(); ++i) {
      // Dividers go between the actions only: three names get two.
      if (i > 0) column->addWidget(dividerLine(styles.divider, Qt::Horizontal));
      auto* action = flatButton(names[i], {16, false, styles.mediumLabel}, kActionHeight);
      action->setObjectName(QStringLiteral("sheetAction"));
      // The handler needs its own copy, because the click comes after the constructor and its
      // reference to the list are gone.
      const QString name = names[i];
      connect(action, &QPushButton::clicked, this, [this, name] { choose(name); });
      column->addWidget(action);
    }
    // With no names there is nothing to set the cancel button apart from, so the gap is dropped.
    column->addSpacing(names.isEmpty() ? 0 : 8);
    auto* cancel = flatButton(shell::trKey("取消"), {16, false, styles.labelLarge.colour}, kActionHeight);
    cancel->setObjectName(QStringLiteral("sheetCancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { choose(QString::fromUtf8(kSheetCancel)); });
    column->addWidget(cancel);
    setContent(content, styles.dialog, 12);
  }

 protected:
  // An area of 500 gives 484, one of 1000 gives 600.
  int cardWidth(const QRect& area) const override { return std::max(0, std::min(area.width() - 16, 600)); }
};

}  // namespace choice_sheet

QCoro::Task<std::optional<QString>> showSheetMotionAlarmTypeDialog(QWidget* context, QStringList names) {
  QWidget* host = dialogHostOf(context);
  if (!host) co_return std::nullopt;
  auto asking = askDialog<QString>(new choice_sheet::ChoiceSheet(host, names), context);
  co_return co_await std::move(asking);
}

}  // namespace widgets
