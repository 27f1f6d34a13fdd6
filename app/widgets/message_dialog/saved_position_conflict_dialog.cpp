/*
 * Asks what to do about a cell already kept as a saved position, and returns the chosen action
 * together with the state of the remember box. The dialog hands the action over through choose(),
 * while the box is read separately when the dialog finishes. The two are joined after the wait,
 * where an ending without an action becomes the default result.
 */
#include "widgets/message_dialog/saved_position_conflict_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"

namespace widgets {

namespace saved_position_conflict {

using Action = LiveSavedPositionConflictAction;

class ConflictDialog final : public AnswerDialog<Action> {
 public:
  explicit ConflictDialog(QWidget* host) : AnswerDialog(host, Outside::stays) {
    const DialogStyles styles = dialogStyles(currentTheme());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 22, 24, 16);
    column->setSpacing(0);
    auto* title = styledLabel(shell::trKey("保存位置冲突"), {20, true, styles.titleLarge.colour}, Qt::AlignLeft);
    title->setObjectName(QStringLiteral("dialogTitle"));
    column->addWidget(title);
    column->addSpacing(16);
    auto* question =
        styledLabel(shell::trKey("此位置已被其他设备或镜头保存使用，是否占用？"), styles.bodyLarge, Qt::AlignLeft);
    question->setObjectName(QStringLiteral("dialogMessage"));
    column->addWidget(question);
    column->addSpacing(12);
    remember_ = new QCheckBox(shell::trKey("记住操作，不再提示"));
    remember_->setObjectName(QStringLiteral("remember"));
    remember_->setStyleSheet(QStringLiteral("QCheckBox { font-size: 14px; color: %1; }")
                                 .arg(styles.bodyLarge.colour.name(QColor::HexArgb)));
    remember_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(remember_);
    column->addSpacing(20);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    // The two flat buttons share a loop; the filled one is added after them. The buttons therefore
    // stand as cancel, automatic, occupy, which is not the order of the enum.
    const struct {
      const char* objectName;
      QString text;
      Action action;
    } texts[] = {
        {"cancel", shell::trKey("取消"), Action::cancel},
        {"automatic", shell::trKey("自动分配其它位置"), Action::automatic},
    };
    for (const auto& t : texts) {
      auto* button = flatButton(t.text, {14, false, styles.primary}, 36);
      button->setObjectName(QString::fromLatin1(t.objectName));
      // Copied because the array is local to the constructor and is gone by the time a button is
      // clicked.
      const Action action = t.action;
      connect(button, &QPushButton::clicked, this, [this, action] { choose(action); });
      buttons->addWidget(button);
    }
    auto* occupy = new QPushButton(shell::trKey("占用"));
    occupy->setObjectName(QStringLiteral("occupy"));
    occupy->setCursor(Qt::PointingHandCursor);
    occupy->setFixedHeight(36);
    occupy->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 18px;"
                                         " padding: 0 18px; font-size: 14px; }")
                              .arg(styles.primary.name()));
    connect(occupy, &QPushButton::clicked, this, [this] { choose(Action::occupy); });
    buttons->addWidget(occupy);
    column->addLayout(buttons);
    // Comes last, since it measures the finished content and places the card.
    setContent(content, styles.dialog, 16);
  }

  bool rememberTicked() const { return remember_->checkState() == Qt::Checked; }

 protected:
  // Keeps 80 of the window's width free and is asked again at each resize: a window of 500 gives
  // 420, one of 540 or more gives 460, and one below 80 gives 0 instead of a negative width.
  int cardWidth(const QRect& area) const override { return std::max(0, std::min(460, area.width() - 80)); }

 private:
  QCheckBox* remember_;
};

}  // namespace saved_position_conflict

QCoro::Task<LiveSavedPositionConflictResult> showLiveSavedPositionConflictDialog(QWidget* context) {
  QWidget* host = dialogHostOf(context);
  if (!host) co_return LiveSavedPositionConflictResult{};
  auto* dialog = new saved_position_conflict::ConflictDialog(host);
  // Shared with the handler below, because the dialog and its box may no longer exist when the
  // wait ends.
  auto remember = std::make_shared<bool>(false);
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, remember] { *remember = dialog->rememberTicked(); });
  auto asking = askDialog(dialog, context);
  const auto action = co_await std::move(asking);
  // Drops the tick as well, so an ending without a button is never remembered. The cancel button
  // does choose an action, and its result carries the tick.
  if (!action) co_return LiveSavedPositionConflictResult{};
  co_return LiveSavedPositionConflictResult{*action, *remember};
}

}  // namespace widgets
