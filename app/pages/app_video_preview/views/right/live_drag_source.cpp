/*
 * Turns a held press into a drag and tells the controller how it proceeds. A press arms a one-shot
 * timer; a release before it fires cancels it and leaves a tap, otherwise the timer builds the
 * drag and runs it to its end. Presses landing on a button above the source can be redirected to
 * the same handlers by an event filter.
 */
#include "pages/app_video_preview/views/right/live_drag_source.h"

#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "pages/app_video_preview/facets/the_right_logic.h"

namespace pages {
namespace live_drag_source {

// Owned by the button it filters, so it needs no other owner. Once the owner widget is gone,
// events reach the button again.
class ButtonPressForward final : public QObject {
 public:
  ButtonPressForward(QWidget* button, QWidget* owner, std::function<void(QPoint)> press,
                     std::function<void(QPoint)> release)
      : QObject(button), button_(button), owner_(owner), press_(std::move(press)), release_(std::move(release)) {
    button->installEventFilter(this);
  }

  // Returning true consumes the event. The second press of a double click arrives as
  // MouseButtonDblClick and counts as a press, so each release has its press. mapTo needs owner_
  // to be an ancestor of the button.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto type = event->type();
    if (watched != button_ || !owner_ ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
         type != QEvent::MouseButtonRelease)) {
      return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint local = button_->mapTo(owner_, mouse->position().toPoint());
    if (type == QEvent::MouseButtonRelease) {
      release_(local);
    } else {
      press_(local);
    }
    return true;
  }

 private:
  QWidget* button_;
  QPointer<QWidget> owner_;
  std::function<void(QPoint)> press_;
  std::function<void(QPoint)> release_;
};

}  // namespace live_drag_source

void forwardButtonPresses(QWidget* button, QWidget* owner, std::function<void(QPoint)> press,
                          std::function<void(QPoint)> release) {
  new live_drag_source::ButtonPressForward(button, owner, std::move(press), std::move(release));
}

QDrag* buildLiveDrag(QWidget* source, const LivePreviewDragPayload& payload, const QPixmap& picture, QPoint hotSpot) {
  auto* drag = new QDrag(source);
  drag->setMimeData(payload.toMimeData());
  if (!picture.isNull()) {
    QPixmap faded(picture.size());
    // size() is in device pixels: a 200 pixel wide picture at ratio 2 is drawn 100 wide, so
    // without the same ratio it would fill only part of the copy.
    faded.setDevicePixelRatio(picture.devicePixelRatio());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.92);
    painter.drawPixmap(0, 0, picture);
    painter.end();
    drag->setPixmap(faded);
    drag->setHotSpot(hotSpot);
  }
  return drag;
}

LiveDragStarter::LiveDragStarter(QWidget* source, TheRightLogic* logic, PayloadSource payload,
                                 std::function<QPixmap()> picture)
    : QObject(source), source_(source), logic_(logic), payload_(std::move(payload)), picture_(std::move(picture)) {}

void LiveDragStarter::press(QPoint localPos) {
  pressPos_ = localPos;
  startedDuringPress_ = false;
  hold_ = core::Clock::instance().singleShot(kLiveDragPress, this, [this] { start(); });
}

// Clears the flag as it answers, so one drag is reported once.
bool LiveDragStarter::release() {
  hold_.cancel();
  const bool wasDrag = startedDuringPress_;
  startedDuringPress_ = false;
  return wasDrag;
}

// Runs when the hold elapses. Without a payload no flag is set, so the release still counts as a
// tap.
void LiveDragStarter::start() {
  if (!source_ || dragging_) return;
  const auto payload = payload_ ? payload_() : std::nullopt;
  if (!payload) return;
  startedDuringPress_ = true;
  dragging_ = true;
  // exec returns only when the drag ends, and events handled meanwhile may delete this starter.
  // The guard and the local copy of logic let the end be reported without touching members; logic
  // itself must outlive the drag.
  QPointer<LiveDragStarter> self(this);
  logic_->beginLivePreviewDrag(*payload);
  QDrag* drag = buildLiveDrag(source_, *payload, picture_ ? picture_() : QPixmap(), pressPos_);
  TheRightLogic* logic = logic_;
  QPoint last = QCursor::pos();
  // Polls the cursor about 60 times a second and reports only a changed position.
  follow_ = core::Clock::instance().repeating(std::chrono::milliseconds(16), this, [logic, last]() mutable {
    const QPoint now = QCursor::pos();
    if (now == last) return;
    last = now;
    logic->updateLivePreviewDrag(now);
  });
  drag->exec(Qt::CopyAction | Qt::MoveAction);
  logic->endLivePreviewDrag();
  if (!self) return;
  follow_.cancel();
  // Cleared before the callback, so an owner rebuilding itself there sees no drag running.
  dragging_ = false;
  if (onFinished_) onFinished_();
}

}  // namespace pages
