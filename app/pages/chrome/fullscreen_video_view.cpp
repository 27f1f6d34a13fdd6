/*
 * Links the full-screen controller with a picture, a gesture layer and an exit bar. Texture ids
 * come in through a subscription; double taps, the exit button and Escape go back as
 * exitFullscreen. The picture is a child of the gesture layer, while the bar is a sibling above it
 * and so takes its own presses while shown. Every resize lays out all three again.
 */
#include "pages/chrome/fullscreen_video_view.h"

#include <QApplication>
#include <QKeyEvent>

#include "core/coro.h"
#include "pages/chrome/fullscreen_controller.h"
#include "pages/chrome/fullscreen_layers.h"

namespace pages {
namespace fullscreen_video_view {

constexpr double kSceneRatio = 16.0 / 9.0;

}  // namespace fullscreen_video_view

FullscreenVideoView::FullscreenVideoView(FullscreenController& controller, QWidget* parent)
    : QWidget(parent), controller_(&controller) {
  setObjectName(QStringLiteral("fullscreenVideoView"));
  fillBlack(this);
  // The gesture layer covers the whole window, the black bars included.
  gestures_ = new QWidget(this);
  gestures_->setObjectName(QStringLiteral("fullscreenGestures"));
  picture_ = new FullscreenPicture(gestures_);
  picture_->setAttribute(Qt::WA_TransparentForMouseEvents);  // presses reach the gesture layer
  attachFullscreenGestures(gestures_, controller);
  bar_ = new FullscreenExitBar(controller, this);
  // Used for the current id and for later changes alike. Below 1 the picture is hidden and the
  // black background remains.
  const auto show = [this](const int64_t& id) {
    picture_->setTextureId(id);
    picture_->setVisible(id >= 1);
  };
  show(controller.textureId.value());
  texture_id_ = controller.textureId.listen(show);
  // Installed on the application, so Escape works whichever widget has the focus.
  qApp->installEventFilter(this);
}

// Stops application events from arriving before the rest of the object is torn down.
FullscreenVideoView::~FullscreenVideoView() { qApp->removeEventFilter(this); }

// 2560 x 1080 is wider than 16:9 and gives 1920 x 1080; 1920 x 1200 is narrower and also gives
// 1920 x 1080. The check for empty sides also keeps the division from meeting a zero height.
QSizeF FullscreenVideoView::_fitSceneSize(QSizeF available) {
  using fullscreen_video_view::kSceneRatio;
  const double width = available.width();
  const double height = available.height();
  if (width <= 0 || height <= 0) return {0, 0};
  if (width / height > kSceneRatio) return {height * kSceneRatio, height};
  return {width, width / kSceneRatio};
}

bool FullscreenVideoView::_handleKeyPress(const QKeyEvent& event) {
  if (event.type() != QEvent::KeyPress || event.isAutoRepeat() || event.key() != Qt::Key_Escape) return false;
  // The key is consumed even when the controller is gone.
  if (controller_) core::launch(controller_->exitFullscreen(), "exit full screen");
  return true;
}

bool FullscreenVideoView::eventFilter(QObject* watched, QEvent* event) {
  // The type is checked before the cast, as this filter sees events of every kind. Returning true
  // stops the key from going any further.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
    return _handleKeyPress(*static_cast<QKeyEvent*>(event));
  return QWidget::eventFilter(watched, event);
}

void FullscreenVideoView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutLayers();
}

// The view less the margins of the window it sits in.
QRect FullscreenVideoView::clearArea() const {
  QRect area = rect();
  if (const QWidget* top = window(); top && top != this) {
    const QMargins margins = top->contentsMargins();
    // Both rectangles are in the top window's coordinates until the final shift back. For a view
    // filling a window with a top margin of 40, the area starts at y = 40 and the bar stands at
    // 56.
    const QRect inTop(mapTo(top, QPoint(0, 0)), size());
    const QRect clear = inTop.intersected(top->rect().marginsRemoved(margins));
    area = clear.translated(-inTop.topLeft());
  }
  return area;
}

void FullscreenVideoView::layoutLayers() {
  gestures_->setGeometry(rect());
  // A view of 1000 x 700 fits 1000 x 562.5, rounded to 563, so the picture starts at y = (700 -
  // 563) / 2 = 68.
  const QSizeF fitted = _fitSceneSize(QSizeF(size()));
  const QSize box(qRound(fitted.width()), qRound(fitted.height()));
  picture_->setGeometry(QRect(QPoint((width() - box.width()) / 2, (height() - box.height()) / 2), box));
  bar_->place(clearArea());
}

}  // namespace pages
