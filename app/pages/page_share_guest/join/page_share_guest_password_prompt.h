// The share password prompt: a modal card with one hidden field 380 wide (at most 64
// characters, with a switch between hidden and shown), "取消" and "加入". "加入" and
// Enter validate the field and close with its text exactly as typed; an invalid text
// keeps the card open with the length message under the field. Any other way of
// closing gives nothing.
#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "widgets/message_dialog/message_dialog.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace pages {

class PageShareGuestPasswordPrompt final : public widgets::AnswerDialog<QString> {
  Q_OBJECT

 public:
  static constexpr int kFieldWidth = 380;

  explicit PageShareGuestPasswordPrompt(QWidget* host);

  QLineEdit* field() const { return field_; }
  // "加入" and Enter: closes with the text when it is a valid password.
  void submit();

 private:
  void showHidden(bool hidden);

  QLineEdit* field_;
  QToolButton* visibility_;
  QLabel* error_;
};

// Shows the prompt over `context`'s navigator: the password, or none when cancelled.
QCoro::Task<std::optional<QString>> requestPageSharePassword(QWidget* context);

}  // namespace pages
