// A small progress ring that turns while spinning, on core::Clock.
#pragma once

#include <QColor>
#include <QWidget>

#include "core/clock.h"

namespace pages {

class PageShareGuestSpinner final : public QWidget {
  Q_OBJECT

 public:
  PageShareGuestSpinner(QColor colour, int side, QWidget* parent = nullptr);
  ~PageShareGuestSpinner() override;

  void setSpinning(bool spinning);
  bool isSpinning() const { return timer_.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
  int angle_ = 0;
  core::TimerHandle timer_;
};

}  // namespace pages
