/*
 * Offers the content's height, capped at the greatest height, as the size the surrounding layout
 * should give, and asks that layout to measure again when the viewport's width or the content
 * changes.
 */
#include "widgets/management/fitted_scroll_area.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <algorithm>

namespace widgets {

FittedScrollArea::FittedScrollArea(QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Fixed makes the layout use exactly the hinted height, neither stretching nor squeezing it.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  viewport()->installEventFilter(this);
}

void FittedScrollArea::setMostHeight(int height) {
  most_height_ = std::max(0, height);
  updateGeometry();
}

int FittedScrollArea::contentHeight() const {
  const QWidget* content = widget();
  if (!content) return 0;
  // Before it shows, the viewport has no width of its own yet.
  const int width = isVisible() ? viewport()->width() : content->sizeHint().width();
  // Wrapped text grows taller as the width shrinks, so a plain size hint would be wrong here.
  const QLayout* layout = content->layout();
  if (layout && layout->hasHeightForWidth()) return layout->totalHeightForWidth(width);
  return content->sizeHint().height();
}

QSize FittedScrollArea::sizeHint() const {
  const QWidget* content = widget();
  // Room for the scroll bar is added, so its appearing doesn't narrow the content.
  const int width = content ? content->sizeHint().width() + verticalScrollBar()->sizeHint().width() : 0;
  // With a cap of 500, content of 300 gives 300, and content of 900 gives 500 and scrolls.
  return {width, std::min(contentHeight(), most_height_)};
}

QSize FittedScrollArea::minimumSizeHint() const { return {0, sizeHint().height()}; }

// The content's height at a new width, or new content, changes the height wanted.
bool FittedScrollArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport() && event->type() == QEvent::Resize) updateGeometry();
  if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
  return QScrollArea::eventFilter(watched, event);
}

}  // namespace widgets
