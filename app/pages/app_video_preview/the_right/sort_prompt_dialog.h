// The question asked before an edited order of the device list is left (the add-device
// page, a refresh): title "保存排序", the given text and the buttons "取消" (no answer),
// "不保存" and "保存". Closed any other way it gives no answer.
#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <optional>
#include <string>

namespace core {
class Navigator;
}

namespace pages {

enum class SortPromptAnswer { discard, save };

class SortPrompt {
 public:
  virtual ~SortPrompt() = default;
  // `messageKey`: the text's translation key. None: the user cancelled.
  virtual QCoro::Task<std::optional<SortPromptAnswer>> ask(std::string messageKey) = 0;
};

class SortPromptDialogView : public QDialog {
  Q_OBJECT
 public:
  explicit SortPromptDialogView(const QString& message, QWidget* parent = nullptr);
  std::optional<SortPromptAnswer> answer() const { return answer_; }

 private:
  std::optional<SortPromptAnswer> answer_;
};

// Shows the dialog over a navigator's window (the root navigator when null).
class SortPromptDialog final : public SortPrompt {
 public:
  explicit SortPromptDialog(core::Navigator* navigator = nullptr) : navigator_(navigator) {}
  QCoro::Task<std::optional<SortPromptAnswer>> ask(std::string messageKey) override;

 private:
  core::Navigator* navigator_;
};

}  // namespace pages
