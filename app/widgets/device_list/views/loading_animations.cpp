/*
 * Draws two busy marks whose motion comes from repeating timers on core::Clock. A tick advances
 * the frame or the step and requests a repaint, and painting draws the state it finds. The timers
 * are set up in the constructors, with the widget passed as their owner.
 */
#include "widgets/device_list/views/loading_animations.h"

#include <QPainter>
#include <chrono>

#include "core/clock.h"
#include "widgets/device_list/views/view_assets.h"

namespace widgets {
namespace loading_animations {
namespace {
using namespace std::chrono_literals;
constexpr std::chrono::milliseconds kFrameStep = 80ms;
constexpr int kSpinnerSteps = 24;
constexpr qreal kSpinnerStroke = 3.5;
}  // namespace
}  // namespace loading_animations

using namespace loading_animations;

AnimatedPicture::AnimatedPicture(std::string_view assetPath, int side, QWidget* parent)
    : QWidget(parent), movie_(assetResourcePath(assetPath)) {
  setFixedSize(side, side);
  movie_.jumpToFrame(0);
  core::Clock::instance().repeating(kFrameStep, this, [this] {
    // The movie is not started, so the clock sets the pace and not the delays stored in the file.
    // A failed jump, as after the last frame, goes back to the first.
    if (!movie_.jumpToNextFrame()) movie_.jumpToFrame(0);
    update();
  });
}

void AnimatedPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(rect(), movie_.currentPixmap());
}

ProgressSpinner::ProgressSpinner(int side, QWidget* parent) : QWidget(parent) {
  setFixedSize(side, side);
  followTheme(this);
  // A step takes 40 ms, so the 24 steps of a full turn take 960 ms.
  core::Clock::instance().repeating(kFrameStep / 2, this, [this] {
    step_ = (step_ + 1) % kSpinnerSteps;
    update();
  });
}

void ProgressSpinner::setLook(QColor colour, qreal stroke) {
  colour_ = colour;
  stroke_ = stroke;
  update();
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal stroke = stroke_.value_or(kSpinnerStroke);
  QPen pen(colour_.value_or(colourOf(currentTheme().primary)), stroke, Qt::SolidLine, Qt::RoundCap);
  painter.setPen(pen);
  // Insetting by the stroke width keeps the thick line inside the widget, since a pen reaches half
  // its width beyond the arc.
  const QRectF arc = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
  // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock. Step 0 starts
  // at 1440, the top; step 1 at 1200, which is 75 degrees, so the arc turns clockwise.
  const int start = 90 * 16 - step_ * (360 * 16 / kSpinnerSteps);
  painter.drawArc(arc, start, 270 * 16);
}

}  // namespace widgets
