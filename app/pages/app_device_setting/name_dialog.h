// The name dialog of a device or NVR channel: its current name as the title, a field
// hinted "请输入新名称" with a clear button while it holds text, "取消" and "确定".
// "确定" runs the rename once at a time (a second press meanwhile does nothing) and
// closes the dialog only when it succeeded; otherwise the dialog stays for another try.
#pragma once

#include <QCoroTask>
#include <functional>

#include "widgets/message_dialog/message_dialog.h"

class QLineEdit;
class QPushButton;

namespace pages {

class NameDialog final : public widgets::AnswerDialog<bool> {
  Q_OBJECT
 public:
  using Rename = std::function<QCoro::Task<bool>(QString)>;

  NameDialog(QWidget* host, const QString& title, Rename rename);

  QLineEdit* field() const { return field_; }

 protected:
  int cardWidth(const QRect& area) const override;
  // The field takes the keys from the start: typing never reaches a button.
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<void> confirm();

  Rename rename_;
  QLineEdit* field_;
  QPushButton* confirm_;
  bool renaming_ = false;
};

}  // namespace pages
