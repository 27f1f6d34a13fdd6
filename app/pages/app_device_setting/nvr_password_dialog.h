// The prompt for the NVR's password when the NVR refuses a disk format without it: a
// masked field with a clear button, "取消" and "确定". "确定" hands the attempt to its
// caller and stays open until the attempt says the prompt may close; the typed text
// never outlives the prompt.
#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

#include "widgets/message_dialog/message_dialog.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace pages {

class NvrPasswordDialog final : public widgets::AnswerDialog<bool> {
  Q_OBJECT
 public:
  static constexpr int kWidth = 380;
  // `typed` follows every change of the field; `attempt` runs for "确定" and completes
  // with true when the prompt closes.
  NvrPasswordDialog(QWidget* host, const QString& deviceId, std::function<void(const QString&)> typed,
                    std::function<QCoro::Task<bool>()> attempt);

  QLineEdit* field() const { return field_; }
  void confirm();

 protected:
  int cardWidth(const QRect& area) const override;
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<void> runAttempt();

  std::function<void(const QString&)> typed_;
  std::function<QCoro::Task<bool>()> attempt_;
  QLineEdit* field_ = nullptr;
  QToolButton* clear_ = nullptr;
  QPushButton* confirm_ = nullptr;
  bool attempting_ = false;
};

}  // namespace pages
