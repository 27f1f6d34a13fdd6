// The dialog of the AI commands the service received ("AI 指令记录"): a 680 × 420 list,
// newest first, that follows the service's records while it is open, each record an
// expandable row (action and operation, a status chip, the time; expanded: the
// message, the request id, the code and the elapsed time). One button "确定".
#pragma once

#include <QCoroTask>
#include <QWidget>
#include <set>
#include <string>

namespace ai_command {
class AiCommandService;
}

class QVBoxLayout;

namespace pages {

class AiCommandRecordsView final : public QWidget {
 public:
  static constexpr int kWidth = 680;
  static constexpr int kHeight = 420;

  explicit AiCommandRecordsView(ai_command::AiCommandService* service, QWidget* parent = nullptr);

 private:
  void rebuild();

  ai_command::AiCommandService* service_;
  QVBoxLayout* rows_ = nullptr;
  std::set<std::string> expanded_;  // request id and time of the rows opened
};

// Modal over the navigator of `context`; completes when the dialog closes.
QCoro::Task<void> showCommandRecordsDialog(QWidget* context, ai_command::AiCommandService* service);

}  // namespace pages
