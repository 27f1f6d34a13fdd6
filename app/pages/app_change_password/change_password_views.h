// The parts of the change-password page: the three masked entries, the done button
// with its progress circle while the change runs, and the description.
#pragma once

#include <QPushButton>
#include <QWidget>

#include "core/rx.h"

class QLineEdit;

namespace widgets {
class ProgressSpinner;
}

namespace pages {

class AppChangePasswordState;
class DoneButtonLogic;

// One row of the entries' table: its hint, the state field it writes and its name.
struct PasswordEntryRow {
  const char* hint;
  core::Rx<QString> AppChangePasswordState::*field;
  const char* objectName;
};

// The old, the new and the repeated password, in the order the page shows them.
extern const PasswordEntryRow kOriginalPasswordRow;
extern const PasswordEntryRow kNewPasswordRow;
extern const PasswordEntryRow kRepeatPasswordRow;

// A single-line entry 44 high on the card colour; at most 31 characters, shown as "•";
// every change goes to its state field.
class PasswordEntry final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 44;

  PasswordEntry(const PasswordEntryRow& row, AppChangePasswordState& state, QWidget* parent = nullptr);
  QLineEdit* field() const { return field_; }

 private:
  QLineEdit* field_;
};

// "确定" on the primary colour; a small white progress circle in place of the text
// while the change runs.
class DoneButton final : public QPushButton {
  Q_OBJECT
 public:
  DoneButton(DoneButtonLogic& logic, AppChangePasswordState& state, QWidget* parent = nullptr);

 private:
  void showRequesting(bool requesting);

  widgets::ProgressSpinner* spinner_;
};

// "修改密码说明", a divider and the two lines on the original password and the format.
QWidget* makeDescription();

}  // namespace pages
