/*
 * Builds a question dialog from a plain description and hands its result back through a coroutine.
 * A button stores its value and accepts the dialog; the finished signal then copies the answer
 * out, and the awaiting coroutine returns that copy. The view's checks_ keeps the boxes in row
 * order, so answers line up with question.checks.
 */
#include "pages/app_video_preview/live_question_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/dialogs.h"
#include "pages/chrome/theme_access.h"
#include "widgets/message_dialog/dialog_card.h"

namespace pages {

LiveQuestionDialogView::LiveQuestionDialogView(const LiveQuestion& question, QWidget* parent) : QDialog(parent) {
  const widgets::DialogCard card = widgets::makeDialogCard(this, question.title, 400);
  auto* message = new QLabel(question.message);
  message->setWordWrap(true);
  card.body->addWidget(message);
  int row = 0;
  for (const QString& label : question.checks) {
    auto* box = new QCheckBox(label);
    // ticked may be shorter than checks: with three rows and ticked {true}, rows 1 and 2 start
    // unticked.
    box->setChecked(static_cast<size_t>(row) < question.ticked.size() && question.ticked[static_cast<size_t>(row)]);
    box->setObjectName(QStringLiteral("check%1").arg(row++));
    card.body->addWidget(box);
    checks_.push_back(box);
  }
  const QColor primary = colourOf(currentTheme().primary);
  for (const auto& b : question.buttons) {
    auto* button = widgets::dialogTextButton(b.text, b.emphasised ? primary : QColor(Qt::gray));
    button->setObjectName(QString::fromLatin1(b.objectName));
    const int value = b.value;
    connect(button, &QPushButton::clicked, this, [this, value] {
      // Set before accept(), which emits finished and so reads chosen_ through answer().
      chosen_ = value;
      accept();
    });
    card.actions->addWidget(button);
  }
}

LiveQuestionAnswer LiveQuestionDialogView::answer() const {
  LiveQuestionAnswer answer{chosen_, std::vector<bool>(checks_.size(), false)};
  if (!chosen_) return answer;
  for (size_t i = 0; i < checks_.size(); ++i) answer.checks[i] = checks_[i]->isChecked();
  return answer;
}

QCoro::Task<LiveQuestionAnswer> askLiveQuestion(LiveQuestion question) {
  auto* view = new LiveQuestionDialogView(question);
  auto answer = std::make_shared<LiveQuestionAnswer>();
  // Has the shape of a dismissed answer from the start, one false per row.
  answer->checks.assign(question.checks.size(), false);
  // Read when the dialog closes, before it is deleted.
  QObject::connect(view, &QDialog::finished, view, [view, answer] { *answer = view->answer(); });
  auto shown = core::execDialog(view);
  (void)co_await std::move(shown);
  co_return *answer;
}

}  // namespace pages
