// The live page's small questions: a message, check-box rows under it, and a row of
// buttons that close the dialog with their value. Closing it any other way gives no
// value (and the ticks are not taken).
#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

class QCheckBox;

namespace pages {

struct LiveQuestion {
  struct Button {
    const char* objectName;
    QString text;
    int value;
    bool emphasised = false;
  };
  QString title;
  QString message;
  std::vector<QString> checks;  // rows, unticked unless `ticked` says otherwise
  std::vector<bool> ticked;
  std::vector<Button> buttons;  // left to right
};

struct LiveQuestionAnswer {
  std::optional<int> value;  // none: dismissed
  std::vector<bool> checks;  // one per row, all false when dismissed
};

class LiveQuestionDialogView final : public QDialog {
  Q_OBJECT

 public:
  explicit LiveQuestionDialogView(const LiveQuestion& question, QWidget* parent = nullptr);
  LiveQuestionAnswer answer() const;

 private:
  std::vector<QCheckBox*> checks_;
  std::optional<int> chosen_;
};

// Shows the question over the root navigator's window; completes when it closes.
QCoro::Task<LiveQuestionAnswer> askLiveQuestion(LiveQuestion question);

}  // namespace pages
