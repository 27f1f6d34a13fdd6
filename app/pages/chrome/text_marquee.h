// A one-line text in the shared horizontal marquee, sized for a layout: it asks for the
// text's width and can be given less (then it scrolls). The login page's and the
// settings page's scrolling texts.
#pragma once

#include <QLabel>

#include "video_grid/marquee_widget.h"

namespace pages {

using MarqueeTiming = video_grid::MarqueeWidget::Timing;

class TextMarquee final : public video_grid::MarqueeWidget {
 public:
  // Takes `label` over.
  TextMarquee(QLabel* label, MarqueeTiming timing, QWidget* parent = nullptr)
      : MarqueeWidget(label, timing, parent), label_(label) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override { return label_->sizeHint(); }
  QSize minimumSizeHint() const override { return {0, label_->sizeHint().height()}; }

 private:
  QLabel* label_;
};

}  // namespace pages
