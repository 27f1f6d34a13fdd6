// A small turning ring: a track and a quarter-circle indicator, stepped by core::Clock.
#pragma once

#include <QColor>
#include <QWidget>

#include "core/clock.h"

namespace pages {

class ProgressRing final : public QWidget {
  Q_OBJECT
 public:
  ProgressRing(int side, int stroke, QColor indicator, QColor track = Qt::transparent, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int stroke_;
  QColor indicator_;
  QColor track_;
  int step_ = 0;
  core::TimerHandle timer_;
};

}  // namespace pages
