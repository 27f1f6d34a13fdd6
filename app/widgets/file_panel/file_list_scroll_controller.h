// The scroll position of the replay file panel's list: the screen attaches its scroll
// area; the panel's logic animates it on core::Clock, to a row it built or to an offset.
#pragma once

#include <QPointer>
#include <QScrollArea>
#include <chrono>

#include "core/clock_animation.h"

namespace widgets {

class FileListScrollController {
 public:
  void attach(QScrollArea* area) { area_ = area; }
  // A list is attached.
  bool hasClients() const { return area_ != nullptr; }
  int maxOffset() const;
  int offset() const;
  // Animates to `target` (held to 0..max) with an ease-out cubic curve.
  void animateTo(int target, std::chrono::milliseconds duration);
  // Brings `row` (a widget inside the list) to `alignment` of the visible height from
  // the top; false when the row is not inside the attached list.
  bool ensureVisible(QWidget* row, double alignment, std::chrono::milliseconds duration);

 private:
  QPointer<QScrollArea> area_;
  core::ClockAnimation animation_;
};

}  // namespace widgets
