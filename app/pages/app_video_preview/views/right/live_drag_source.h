// Dragging a live view out of the device list: a press held 300 ms on a row's avatar
// or a channel's cover starts one QDrag carrying the payload under the payload's MIME
// type, with the picture at 0.92 opacity anchored at the pointer. The controller hears
// the start, every pointer move while the drag runs, and the end (drop or cancel).
#pragma once

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>

#include "core/clock.h"
#include "pages/app_video_preview/live_preview_drag_payload.h"

class QDrag;
class QWidget;

namespace pages {

class TheRightLogic;

inline constexpr std::chrono::milliseconds kLiveDragPress{300};

// Hands `button`'s left-button presses (double presses too) and releases to `press` and
// `release`, with the point in `owner`'s coordinates, before the button sees them: its
// clicked signal then never comes from the mouse. For a button laid over a drag source,
// where a real press lands on the button: a hold there drags, a tap is the owner's.
void forwardButtonPresses(QWidget* button, QWidget* owner, std::function<void(QPoint)> press,
                          std::function<void(QPoint)> release);

// The drag object (not started): the payload's MIME data and the picture.
QDrag* buildLiveDrag(QWidget* source, const LivePreviewDragPayload& payload, const QPixmap& picture, QPoint hotSpot);

class LiveDragStarter final : public QObject {
  Q_OBJECT
 public:
  using PayloadSource = std::function<std::optional<LivePreviewDragPayload>()>;
  LiveDragStarter(QWidget* source, TheRightLogic* logic, PayloadSource payload, std::function<QPixmap()> picture);

  // From the source's mouse handlers; `release` answers whether the press became a
  // drag (then it is no tap).
  void press(QPoint localPos);
  bool release();
  bool isDragging() const { return dragging_; }
  // Called when a drag has ended (the owner may build itself again then).
  void setOnFinished(std::function<void()> onFinished) { onFinished_ = std::move(onFinished); }

 private:
  void start();

  QPointer<QWidget> source_;
  TheRightLogic* logic_;
  PayloadSource payload_;
  std::function<QPixmap()> picture_;
  std::function<void()> onFinished_;
  QPoint pressPos_;
  bool dragging_ = false;
  bool startedDuringPress_ = false;
  core::TimerHandle hold_;
  core::TimerHandle follow_;
};

}  // namespace pages
