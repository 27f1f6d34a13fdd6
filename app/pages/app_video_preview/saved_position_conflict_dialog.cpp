#include "pages/app_video_preview/saved_position_conflict_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/dialogs.h"
#include "pages/chrome/dialog_card.h"
#include "pages/chrome/theme_access.h"
#include "shell/translations/tr.h"

namespace pages {

SavedPositionConflictDialogView::SavedPositionConflictDialogView(QWidget* parent) : QDialog(parent) {
  using Action = LiveSavedPositionConflictAction;
  const DialogCard card = makeDialogCard(this, shell::trKey("保存位置冲突"), 420);
  auto* message = new QLabel(shell::trKey("此位置已被其他设备或镜头保存使用，是否占用？"));
  message->setWordWrap(true);
  card.body->addWidget(message);
  remember_ = new QCheckBox(shell::trKey("记住操作，不再提示"));
  remember_->setObjectName(QStringLiteral("remember"));
  card.body->addWidget(remember_);
  const QColor primary = colourOf(currentTheme().primary);
  const struct {
    const char* objectName;
    QString text;
    Action action;
    QColor colour;
  } buttons[] = {
      {"cancel", shell::trKey("取消"), Action::cancel, Qt::gray},
      {"automatic", shell::trKey("自动分配其它位置"), Action::automatic, primary},
      {"occupy", shell::trKey("占用"), Action::occupy, primary},
  };
  for (const auto& b : buttons) {
    auto* button = dialogTextButton(b.text, b.colour);
    button->setObjectName(QString::fromLatin1(b.objectName));
    const Action action = b.action;
    connect(button, &QPushButton::clicked, this, [this, action] { choose(action); });
    card.actions->addWidget(button);
  }
}

LiveSavedPositionConflictResult SavedPositionConflictDialogView::result() const {
  if (!chosen_) return {};
  return {*chosen_, remember_->isChecked()};
}

void SavedPositionConflictDialogView::choose(LiveSavedPositionConflictAction action) {
  chosen_ = action;
  accept();
}

QCoro::Task<LiveSavedPositionConflictResult> LiveSavedPositionConflictDialog::show() {
  auto* view = new SavedPositionConflictDialogView;
  auto answer = std::make_shared<LiveSavedPositionConflictResult>();
  // The answer is read when the dialog closes, before it is deleted.
  QObject::connect(view, &QDialog::finished, view, [view, answer] { *answer = view->result(); });
  auto shown = core::execDialog(view, navigator_);
  (void)co_await std::move(shown);
  co_return *answer;
}

}  // namespace pages
