// The login page's dialogs: delete a history record, the daily lock and low memory
// (the sign-up tips are the shared dialog library's). Each is a modal card that a
// click outside does not close.
#pragma once

#include <QDialog>

class QCheckBox;

namespace pages {

// "删除记录": accepted with "确定"; skipNextTime() is the "不再提醒" box.
class DeleteRecordDialog final : public QDialog {
 public:
  explicit DeleteRecordDialog(const QString& account, QWidget* parent = nullptr);
  bool skipNextTime() const;

 private:
  QCheckBox* box_ = nullptr;
};

// The daily lock notice with one "我知道了".
QDialog* makeLockDialog(QWidget* parent = nullptr);
// "内存不足警告" with "退出应用" (rejected) and "继续使用" (accepted).
QDialog* makeLowMemoryDialog(int64_t freeMegabytes, QWidget* parent = nullptr);

}  // namespace pages
