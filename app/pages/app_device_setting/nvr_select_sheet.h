// The selection sheets of the NVR section (access point region and channels, time
// zone): a bottom sheet of a fixed height with a title, a close button, a divider and
// rows 56 high, the marked one with a check, opened so that the marked row stands in
// the middle of the list. A tap on a row hands its position to `onPick` together with
// the way to close the sheet; the close button closes it with nothing chosen.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "widgets/message_dialog/message_dialog.h"

class QScrollArea;

namespace pages {

class NvrSelectSheet final : public widgets::AnswerDialog<int> {
  Q_OBJECT
 public:
  using Pick = std::function<void(int row, std::function<void()> close)>;
  NvrSelectSheet(QWidget* host, const QString& title, const std::vector<QString>& rows, int marked, int height,
                 Pick onPick);

  QScrollArea* list() const { return list_; }

 protected:
  int cardWidth(const QRect& area) const override;
  void showEvent(QShowEvent* event) override;

 private:
  QScrollArea* list_ = nullptr;
  double openingOffset_ = 0;
  bool opened_ = false;
};

// Opens the sheet over `context` and completes when it closed.
QCoro::Task<void> showNvrSelectSheet(QWidget* context, const QString& title, const std::vector<QString>& rows,
                                     int marked, int height, NvrSelectSheet::Pick onPick);

}  // namespace pages
