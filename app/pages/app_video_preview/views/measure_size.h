// A box around one child that reports the child's size after the frame in which it
// changed: the first size after the first layout, then only changes, and a zero size
// once the child goes. The callback given at construction serves for the box's life.
#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/clock.h"

namespace pages {

class MeasureSize : public QWidget {
  Q_OBJECT
 public:
  MeasureSize(std::function<void(QSize)> onChange, QWidget* child = nullptr, QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  // Replaces the child (the box takes it; null removes it).
  void setChild(QWidget* child);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  void measure();

  const std::function<void(QSize)> onChange_;
  QPointer<QWidget> child_;
  std::optional<QSize> last_;
  core::TimerHandle report_;
};

}  // namespace pages
