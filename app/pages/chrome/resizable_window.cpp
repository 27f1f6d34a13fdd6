/*
 * Lays four resize handles over the corners of a framed child and hides them while the window is
 * maximised. The maximised state is read at each show, then followed by an event filter on the
 * top-level window, because Qt sends state changes there and not to its children. Resizes and
 * state changes both put the handles back in their corners.
 */
#include "pages/chrome/resizable_window.h"

#include <QEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace pages {
namespace {

struct CornerRow {
  Qt::Edges edges;
  Qt::CursorShape cursor;
  const char* name;
};

// The order must match the indexes in placeAreas(), or a handle would resize from the wrong
// corner.
constexpr std::array<CornerRow, 4> kCorners{{
    {Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor, "resizeTopLeft"},
    {Qt::TopEdge | Qt::RightEdge, Qt::SizeBDiagCursor, "resizeTopRight"},
    {Qt::BottomEdge | Qt::LeftEdge, Qt::SizeBDiagCursor, "resizeBottomLeft"},
    {Qt::BottomEdge | Qt::RightEdge, Qt::SizeFDiagCursor, "resizeBottomRight"},
}};

class ResizeArea final : public QWidget {
 public:
  ResizeArea(const CornerRow& row, QWidget* parent) : QWidget(parent), edges_(row.edges) {
    setObjectName(QString::fromLatin1(row.name));
    setCursor(row.cursor);
    setFixedSize(ResizableWindow::kAreaSize, ResizableWindow::kAreaSize);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      // There is no window handle until the native window exists; a press then starts nothing.
      if (QWindow* handle = window()->windowHandle()) handle->startSystemResize(edges_);
    }
    // Accepted for the other buttons too, so no press on a corner goes on to the parent.
    event->accept();
  }

 private:
  Qt::Edges edges_;
};

}  // namespace

ResizableWindow::ResizableWindow(QWidget* child, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("resizableWindow"));
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
  fill->addWidget(child);
  // The handles stay out of the layout and are moved by hand, so they can overlap the child.
  for (size_t i = 0; i < kCorners.size(); ++i) areas_[i] = new ResizeArea(kCorners[i], this);
  placeAreas();
}

ResizableWindow::~ResizableWindow() {
  if (watched_window_) watched_window_->removeEventFilter(this);
}

// Asks for visibility relative to this widget, so the count holds even while the window itself is
// not shown.
int ResizableWindow::visibleAreaCount() const {
  int count = 0;
  for (const QWidget* area : areas_) count += area->isVisibleTo(this) ? 1 : 0;
  return count;
}

void ResizableWindow::showEvent(QShowEvent* event) {
  QWidget* top = window();
  // The frame may have been moved to another window since the last show; the filter then moves
  // along with it.
  if (top != this && top != watched_window_) {
    if (watched_window_) watched_window_->removeEventFilter(this);
    watched_window_ = top;
    top->installEventFilter(this);
  }
  setMaximizedState(top->isMaximized());
  QWidget::showEvent(event);
}

bool ResizableWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_window_ && event->type() == QEvent::WindowStateChange)
    setMaximizedState(watched_window_->isMaximized());
  return QWidget::eventFilter(watched, event);
}

void ResizableWindow::setMaximizedState(bool maximized) {
  is_maximized_ = maximized;
  for (QWidget* area : areas_) area->setVisible(!maximized);
  placeAreas();
}

void ResizableWindow::resizeEvent(QResizeEvent* event) {
  placeAreas();
  QWidget::resizeEvent(event);
}

// At 800 x 600 the right and bottom handles start at 792 and 592. With a border of 1, each handle
// reaches 7 into the child, so it must be raised above it to get the presses.
void ResizableWindow::placeAreas() {
  const int right = width() - kAreaSize;
  const int bottom = height() - kAreaSize;
  areas_[0]->move(0, 0);
  areas_[1]->move(right, 0);
  areas_[2]->move(0, bottom);
  areas_[3]->move(right, bottom);
  for (QWidget* area : areas_) area->raise();
}

}  // namespace pages
