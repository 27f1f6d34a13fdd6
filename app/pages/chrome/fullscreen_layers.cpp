/*
 * Turns mouse input on a full-screen view into calls on the controller, and the controller's state
 * back into what is seen. An event filter pairs presses and releases into taps. A tap flips
 * showControls, and the exit bar listens to that value and fades, so a gesture never touches the
 * bar directly. A double tap and the exit button both launch the controller's exitFullscreen. The
 * controller is held weakly, since the widgets can outlive it.
 */
#include "pages/chrome/fullscreen_layers.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineF>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/coro.h"
#include "engine/texture_view.h"
#include "pages/chrome/fullscreen_controller.h"
#include "pages/services/texture_source.h"
#include "translations/tr.h"
#include "widgets/controls/toolbar_icon_button.h"
#include "widgets/controls/toolbar_look.h"

namespace pages {

// The palette colour alone paints nothing on a plain child widget; auto fill makes Qt paint the
// Window colour before the widget's own drawing.
void fillBlack(QWidget* widget) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::black);
  widget->setPalette(palette);
}

// Either frames_ or number_ is created, never both, and the other stays null. Both carry the same
// object name, so a lookup finds whichever is there.
FullscreenPicture::FullscreenPicture(QWidget* parent) : QWidget(parent) {
  fillBlack(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (engine::TextureSource* source = appTextureSource()) {
    frames_ = new engine::TextureView(source, this);
    frames_->setObjectName(QStringLiteral("fullscreenTexture"));
    // Presses fall through to this widget, which is itself the gesture surface in FullscreenView.
    frames_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(frames_);
  } else {
    number_ = new QLabel(this);
    number_->setObjectName(QStringLiteral("fullscreenTexture"));
    number_->setAttribute(Qt::WA_TransparentForMouseEvents);
    number_->setAlignment(Qt::AlignCenter);
    number_->setStyleSheet(QStringLiteral("color: #808080;"));
    column->addWidget(number_);
  }
}

// Ids of 0 and below reach the frame view as 0 and the label as empty text, while id_ keeps the
// raw value: after -1, textureId() still gives -1.
void FullscreenPicture::setTextureId(int64_t id) {
  id_ = id;
  if (frames_) frames_->setTextureId(id > 0 ? id : 0);
  if (number_) number_->setText(id > 0 ? QString::number(id) : QString());
}

TapGestures::TapGestures(QWidget* surface, std::function<void()> onTap, std::function<void()> onDoubleTap)
    : QObject(surface), onTap_(std::move(onTap)), onDoubleTap_(std::move(onDoubleTap)) {
  surface->installEventFilter(this);
}

// Qt sends the second press of a quick pair as MouseButtonDblClick instead of MouseButtonPress.
// Without that case down_ would stay false and the second release would be dropped.
bool TapGestures::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) pressed(mouse->globalPosition());
      break;
    }
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) released(mouse->globalPosition());
      break;
    }
    default:
      break;
  }
  return false;  // the events go on to the widgets below
}

// With a first tap waiting at (100, 100), a press at (150, 100) is 50 away and counts as the
// second tap. A press at (250, 100) is 150 away, past the slop of 100: the first tap is reported
// at once and this press begins a new one.
void TapGestures::pressed(QPointF at) {
  down_ = true;
  pressAt_ = at;
  // A press far from a waiting first tap: that one was a single tap after all.
  if (pendingTap_.isActive() && QLineF(at, firstTapAt_).length() > kDoubleTapSlop) {
    pendingTap_.cancel();
    if (onTap_) onTap_();
  }
  second_ = pendingTap_.isActive();
}

void TapGestures::released(QPointF at) {
  // A release whose press was not seen here, for example one that began on another widget, is
  // ignored.
  if (!down_) return;
  down_ = false;
  if (QLineF(at, pressAt_).length() > kTapSlop) {
    // A drag: no tap, and a waiting first tap stays single.
    if (second_) {
      pendingTap_.cancel();
      if (onTap_) onTap_();
    }
    second_ = false;
    return;
  }
  if (second_) {
    second_ = false;
    // Must be cancelled, or the timer would still report the first tap as a single one after the
    // double tap.
    pendingTap_.cancel();
    if (onDoubleTap_) onDoubleTap_();
    return;
  }
  // A first tap is not reported yet: the timer does that, unless a later press or release cancels
  // it.
  firstTapAt_ = at;
  pendingTap_ = core::Clock::instance().singleShot(kDoubleTapTimeout, this, [this] {
    if (onTap_) onTap_();
  });
}

// The result is a child of `surface` and is deleted with it, so the caller need not keep the
// pointer.
TapGestures* attachFullscreenGestures(QWidget* surface, FullscreenController& controller) {
  QPointer<FullscreenController> held = &controller;  // a locator service; may go first
  return new TapGestures(
      surface,
      [held] {
        if (held) held->toggleControls();
      },
      [held] {
        if (held) core::launch(held->exitFullscreen(), "exit full screen");
      });
}

FullscreenExitBar::FullscreenExitBar(FullscreenController& controller, QWidget* parent)
    : QWidget(parent), controller_(&controller) {
  setObjectName(QStringLiteral("fullscreenExitBar"));
  widgets::ToolbarButtonLook look;
  look.foreground = Qt::white;
  look.background = QColor(0, 0, 0, 128);
  look.hover = QColor(48, 48, 48, 160);
  look.pressed = QColor(80, 80, 80, 180);
  look.disabled = look.foreground;
  look.radius = kRadius;
  // A side of 62 with a radius of 31 makes the button a circle.
  auto* button = new widgets::ToolbarIconButton(widgets::iconPainter(widgets::ToolbarIcon::close),
                                                QSize(2 * kRadius, 2 * kRadius), kIconSide, look, this);
  button->setObjectName(QStringLiteral("exitFullscreenButton"));
  button->setToolTip(shell::trKey("退出全屏"));
  button_ = button;
  connect(button, &QAbstractButton::clicked, this, [this] {
    if (controller_) core::launch(controller_->exitFullscreen(), "exit full screen");
  });
  // No layout manages the bar, so it takes the button's size here; place() needs that width to
  // centre it.
  resize(button->size());
  effect_ = new QGraphicsOpacityEffect(this);
  setGraphicsEffect(effect_);
  // The first state is set outright, without a fade. The mouse attribute covers the child button
  // too, so a hidden button cannot be clicked.
  const bool shown = controller.showControls.value();
  effect_->setOpacity(shown ? 1.0 : 0.0);
  setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
  shown_ = controller.showControls.listen([this](const bool& on) { follow(on); });
}

// In an area 800 wide starting at 0, the 62 wide bar stands at x = (800 - 62) / 2 = 369 and y =
// 16. Raising it keeps it above the picture.
void FullscreenExitBar::place(const QRect& area) {
  move(area.left() + (area.width() - width()) / 2, area.top() + kInset);
  raise();
}

double FullscreenExitBar::opacity() const { return effect_->opacity(); }

void FullscreenExitBar::follow(bool shown) {
  // Input follows at once, the look over the fade.
  setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
  // Starting from the present opacity avoids a jump when the controls are toggled in mid-fade:
  // from 0.4 back to shown, t = 0.5 gives 0.7.
  const double from = effect_->opacity();
  const double to = shown ? 1.0 : 0.0;
  fade_.start(this, kFade, QEasingCurve::Linear, [this, from, to](double t) { effect_->setOpacity(from + (to - from) * t); });
}

}  // namespace pages
