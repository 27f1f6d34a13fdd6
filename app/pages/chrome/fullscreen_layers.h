// The layers both full-screen views are made of: the picture of a texture, the gesture
// layer over it (a tap and a double tap, watched without taking the pointer events from
// what lies below) and the exit bar at the top centre, which fades with the full-screen
// controller's showControls and takes no input while hidden. Timers run on core::Clock.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>

#include "core/clock.h"
#include "core/clock_animation.h"
#include "core/subscription.h"

class QAbstractButton;
class QGraphicsOpacityEffect;
class QLabel;

namespace engine {
class TextureView;
}

namespace pages {

class FullscreenController;

// The frames of one texture through the app's texture source, scaled to the widget;
// without a texture source (tests) the texture's number in grey. Black where nothing
// shows.
class FullscreenPicture final : public QWidget {
  Q_OBJECT
 public:
  explicit FullscreenPicture(QWidget* parent = nullptr);
  // Below 1: nothing.
  void setTextureId(int64_t id);
  int64_t textureId() const { return id_; }

 private:
  int64_t id_ = -1;
  engine::TextureView* frames_ = nullptr;
  QLabel* number_ = nullptr;
};

// Taps and double taps on `surface` (and on the widgets inside it). A tap is a press
// and release close together; a second tap within kDoubleTapTimeout of the first makes
// a double tap instead, so a single tap is reported only once that time has passed.
// The events go on to the widgets as before.
class TapGestures final : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDoubleTapTimeout{300};
  static constexpr qreal kTapSlop = 18;        // a press that moved further is no tap
  static constexpr qreal kDoubleTapSlop = 100;  // the second tap this close to the first

  TapGestures(QWidget* surface, std::function<void()> onTap, std::function<void()> onDoubleTap);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void pressed(QPointF at);
  void released(QPointF at);

  std::function<void()> onTap_;
  std::function<void()> onDoubleTap_;
  core::TimerHandle pendingTap_;
  QPointF pressAt_;
  QPointF firstTapAt_;
  bool down_ = false;
  bool second_ = false;
};

// Black behind everything the widget shows.
void fillBlack(QWidget* widget);
// The full-screen views' gestures on `surface`: a tap toggles the controller's controls,
// a double tap leaves full screen. Nothing once the controller is gone.
TapGestures* attachFullscreenGestures(QWidget* surface, FullscreenController& controller);

// The bar at the top centre with the round exit button (black at 50 %, radius 31, a
// white 32 cross, tooltip "退出全屏"), which calls the controller's exitFullscreen. It
// follows showControls, fading over 300 ms; while hidden the pointer passes through it.
class FullscreenExitBar final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kInset = 16;
  static constexpr int kRadius = 31;
  static constexpr int kIconSide = 32;
  static constexpr std::chrono::milliseconds kFade{300};

  FullscreenExitBar(FullscreenController& controller, QWidget* parent);

  QAbstractButton* exitButton() const { return button_; }
  // Where the bar stands in `area` (the view less the margins it keeps clear of).
  void place(const QRect& area);
  // The bar's opacity now (0 hidden .. 1 shown).
  double opacity() const;

 private:
  void follow(bool shown);

  QPointer<FullscreenController> controller_;
  QAbstractButton* button_;
  QGraphicsOpacityEffect* effect_;
  core::ClockAnimation fade_;
  core::Subscription shown_;
};

}  // namespace pages
