// A one-line text of the login page in the shared horizontal marquee, sized for a
// layout: it asks for the text's width and can be given less (then it scrolls).
#pragma once

#include <QLabel>

#include "video_grid/marquee_widget.h"

namespace pages {

using MarqueeTiming = video_grid::MarqueeWidget::Timing;

class LoginMarquee final : public video_grid::MarqueeWidget {
 public:
  // Takes `label` over.
  LoginMarquee(QLabel* label, MarqueeTiming timing, QWidget* parent = nullptr)
      : MarqueeWidget(label, timing, parent), label_(label) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override { return label_->sizeHint(); }
  QSize minimumSizeHint() const override { return {0, label_->sizeHint().height()}; }

 private:
  QLabel* label_;
};

}  // namespace pages
