/*
 * Builds the save-order question as a card with three text buttons and turns the dialog's closing
 * into an awaited optional answer. A click stores the answer in the view, the view's finished
 * signal copies it to shared storage, and `ask` returns that copy once the dialog call completes.
 */
#include "pages/app_video_preview/the_right/sort_prompt_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/dialogs.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/message_dialog/dialog_card.h"

namespace pages {

SortPromptDialogView::SortPromptDialogView(const QString& message, QWidget* parent) : QDialog(parent) {
  const widgets::DialogCard card = widgets::makeDialogCard(this, shell::trKey("保存排序"), 380);
  auto* text = new QLabel(message);
  text->setWordWrap(true);
  card.body->addWidget(text);
  const QColor primary = colourOf(currentTheme().primary);
  const struct {
    const char* objectName;
    const char* key;
    std::optional<SortPromptAnswer> answer;
    QColor colour;
  } buttons[] = {
      {"cancel", "取消", std::nullopt, Qt::gray},
      {"discard", "不保存", SortPromptAnswer::discard, Qt::gray},
      {"save", "保存", SortPromptAnswer::save, primary},
  };
  for (const auto& b : buttons) {
    auto* button = widgets::dialogTextButton(shell::trKey(b.key), b.colour);
    button->setObjectName(QString::fromLatin1(b.objectName));
    // A copy for the lambda, since the button array is gone by the time of a click.
    const auto answer = b.answer;
    connect(button, &QPushButton::clicked, this, [this, answer] {
      // Set before closing, because accept and reject emit finished, whose handler reads it.
      answer_ = answer;
      if (answer) {
        accept();
      } else {
        reject();
      }
    });
    card.actions->addWidget(button);
  }
}

QCoro::Task<std::optional<SortPromptAnswer>> SortPromptDialog::ask(std::string messageKey) {
  auto* view = new SortPromptDialogView(shell::trKey(messageKey));
  // Starts empty, so a dialog closed without a button yields none; shared, so it outlives the
  // view.
  auto answer = std::make_shared<std::optional<SortPromptAnswer>>();
  // The answer is read when the dialog closes, before it is deleted.
  QObject::connect(view, &QDialog::finished, view, [view, answer] { *answer = view->answer(); });
  // Launched after the connection above, so no closing can be missed.
  auto shown = core::execDialog(view, navigator_);
  (void)co_await std::move(shown);
  co_return *answer;
}

}  // namespace pages
