#include "pages/app_video_preview/views/ptz/joystick_widget.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pages {

namespace joystick_widget {

constexpr double kArrowSize = 15;
constexpr double kArrowInset = 5;
constexpr int kKnobAlpha = 250;

// A chevron pointing right in a square of `size` at `origin`, turned by `quarterTurns`
// clockwise about its centre.
void drawArrow(QPainter& painter, QPointF centre, int quarterTurns, const QColor& colour) {
  painter.save();
  painter.translate(centre);
  painter.rotate(90.0 * quarterTurns);
  QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const double h = kArrowSize / 2;
  QPainterPath chevron;
  chevron.moveTo(-h / 3, -h / 1.5);
  chevron.lineTo(h / 3, 0);
  chevron.lineTo(-h / 3, h / 1.5);
  painter.drawPath(chevron);
  painter.restore();
}

}  // namespace joystick_widget

using namespace joystick_widget;

JoystickWidget::JoystickWidget(JoystickConfig config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)), state_(config_.zoneR, config_.handleR) {
  state_.applyExternalDirection(config_.externalDirection);
  const int side = static_cast<int>(std::ceil(2 * state_.baseRadius()));
  setFixedSize(side, side);
  setAttribute(Qt::WA_AcceptTouchEvents, false);
}

void JoystickWidget::setConfig(JoystickConfig config) {
  const bool externalChanged = config.externalDirection != config_.externalDirection;
  config_ = std::move(config);
  if (externalChanged) state_.applyExternalDirection(config_.externalDirection);
  update();
}

QColor JoystickWidget::operationColor() const {
  return config_.operationColor.value_or(QColor::fromRgba(JoystickConfig::kDefaultOperationColor));
}

QSize JoystickWidget::sizeHint() const {
  const int side = static_cast<int>(std::ceil(2 * state_.baseRadius()));
  return {side, side};
}

void JoystickWidget::parse(const QPointF& position) {
  state_.parser(position.x(), position.y(), config_.isSupportVertical, config_.isSupportHorizontal);
  report();
}

void JoystickWidget::release() {
  state_.reset();
  report();
}

void JoystickWidget::report() {
  // A copy: the listener may rebuild the configuration (setConfig) while it runs.
  if (const auto listener = config_.onHandleListener) listener(state_.direction);
  update();
}

void JoystickWidget::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (config_.isActivate) parse(event->position());
}

void JoystickWidget::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (config_.isActivate && (event->buttons() & Qt::LeftButton)) parse(event->position());
}

void JoystickWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (config_.isActivate) release();
}

bool JoystickWidget::event(QEvent* event) {
  // A grab taken away (another window, a popup) is a cancelled pointer.
  if (event->type() == QEvent::UngrabMouse && config_.isActivate && state_.direction != DirectionMovement::center) {
    release();
  }
  return QWidget::event(event);
}

void JoystickWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double r = state_.baseRadius();
  const double side = 2 * r;
  const QRectF base(0, 0, side, side);
  QPainterPath disc;
  disc.addEllipse(base);
  painter.setClipPath(disc);
  painter.fillPath(disc, config_.backgroundColor);
  painter.setPen(QPen(config_.borderColor, 0));
  painter.drawEllipse(base);

  // The knob.
  QColor knob = config_.centerColor;
  knob.setAlpha(kKnobAlpha);
  painter.setPen(Qt::NoPen);
  painter.setBrush(knob);
  painter.drawEllipse(QPointF(r + state_.centerX, r + state_.centerY), state_.handleR, state_.handleR);

  // The arrow marks of the axes that can move.
  const double edge = kArrowInset + kArrowSize / 2;
  if (config_.isSupportVertical) {
    drawArrow(painter, {r, edge}, 3, config_.buttonColor);
    drawArrow(painter, {r, side - edge}, 1, config_.buttonColor);
  }
  if (config_.isSupportHorizontal) {
    drawArrow(painter, {side - edge, r}, 0, config_.buttonColor);
    drawArrow(painter, {edge, r}, 2, config_.buttonColor);
  }

  // The band of the lit direction: transparent inside, opaque at the edge.
  const double thick = state_.zoneR / 2;
  const QColor opaque = operationColor();
  QColor clear = opaque;
  clear.setAlpha(0);
  struct Band {
    bool lit;
    QRectF rect;
    QPointF inner, outer;
  };
  const Band bands[] = {
      {state_.isTop && config_.isSupportVertical, {0, 0, side, thick}, {0, thick}, {0, 0}},
      {state_.isbottom && config_.isSupportVertical, {0, side - thick, side, thick}, {0, side - thick}, {0, side}},
      {state_.isLeft && config_.isSupportHorizontal, {0, 0, thick, side}, {thick, 0}, {0, 0}},
      {state_.isRight && config_.isSupportHorizontal, {side - thick, 0, thick, side}, {side - thick, 0}, {side, 0}},
  };
  for (const Band& band : bands) {
    if (!band.lit) continue;
    QLinearGradient gradient(band.inner, band.outer);
    gradient.setColorAt(0, clear);
    gradient.setColorAt(1, opaque);
    painter.fillRect(band.rect, gradient);
  }
}

}  // namespace pages
