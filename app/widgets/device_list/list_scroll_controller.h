// The scroll position of a device list view: the view attaches its scroll area, the
// controller scrolls it. Detaches itself when the area goes.
#pragma once

#include <QPointer>
#include <chrono>

class QAbstractScrollArea;
class QPropertyAnimation;

namespace widgets {

class ListScrollController {
 public:
  ListScrollController() = default;
  ~ListScrollController();
  ListScrollController(const ListScrollController&) = delete;
  ListScrollController& operator=(const ListScrollController&) = delete;

  void attach(QAbstractScrollArea* area);
  void detach();
  bool hasClients() const { return !area_.isNull(); }
  QAbstractScrollArea* area() const;

  int offset() const;
  int maxScrollExtent() const;
  int viewportDimension() const;
  // Animates the vertical scroll bar to `offset` (clamped) with an ease-in-out curve.
  void animateTo(int offset, std::chrono::milliseconds duration);

 private:
  QPointer<QAbstractScrollArea> area_;
  QPointer<QPropertyAnimation> animation_;
};

}  // namespace widgets
