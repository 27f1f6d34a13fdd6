/*
 * Puts a PolygonScene on screen: the scene owns positions and motion, while this widget gives it a
 * size, feeds it time and paints its bodies. A resize creates or rescales the scene, a repeating
 * timer calls tick(), and tick() advances the scene and asks for a repaint. The shared
 * reduce-animations setting starts and stops that timer, and with motion off the shapes are still
 * painted where they stand.
 */
#include "pages/login/widgets/floating_polygons.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <cmath>

namespace pages {

core::Rx<bool>& reduceAnimationsSetting() {
  // The environment variable is read once, at the first call; later changes have to go through the
  // returned setting.
  static core::Rx<bool> setting(qEnvironmentVariable("CORVANE_REDUCE_ANIMATIONS") == QStringLiteral("1"));
  return setting;
}

CorvaneFloatingPolygons::CorvaneFloatingPolygons(bool isDarkMode, CorvanePolygonFieldConfig config,
                                                 PolygonScene::Uniform uniform, QWidget* parent)
    : QWidget(parent),
      isDarkMode_(isDarkMode),
      scene_(std::move(config),
             uniform ? std::move(uniform) : PolygonScene::Uniform([] { return QRandomGenerator::global()->generateDouble(); })) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  // Listening covers later changes only by itself, so the present value is applied straight after.
  reduceAnimationsSetting().listen(this, [this](bool disabled) { applyAnimationSetting(disabled); });
  applyAnimationSetting(reduceAnimationsSetting().value());
}

void CorvaneFloatingPolygons::setDarkMode(bool dark) {
  isDarkMode_ = dark;
  update();
}

// Repeated calls with the same value are harmless: an active timer is kept along with its start
// time.
void CorvaneFloatingPolygons::applyAnimationSetting(bool disabled) {
  scene_.setAnimationsDisabled(disabled);
  if (disabled) {
    timer_.cancel();
    return;
  }
  if (timer_.isActive()) return;
  // Time counts from each start, so a pause is not part of it. The tick() below gives the scene
  // its baseline, and motion begins with the next frame.
  start_ = core::Clock::instance().monotonic();
  timer_ = core::Clock::instance().repeating(kFrameInterval, this, [this] { tick(); });
  tick();
}

void CorvaneFloatingPolygons::tick() {
  scene_.advance(std::chrono::duration_cast<std::chrono::microseconds>(core::Clock::instance().monotonic() - start_));
  update();
}

void CorvaneFloatingPolygons::resizeEvent(QResizeEvent* event) {
  scene_.ensureScene(QSizeF(size()));
  QWidget::resizeEvent(event);
}

void CorvaneFloatingPolygons::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const CorvanePolygonFieldConfig& config = scene_.config();
  // The alpha is out of 255, and the dark theme gets the stronger shadow.
  const QColor shadow(0, 0, 0, isDarkMode_ ? 23 : 8);
  const double fillOpacity = isDarkMode_ ? config.darkFillOpacity : config.lightFillOpacity;
  const int strokeAlpha = int(std::lround(255 * (isDarkMode_ ? config.darkStrokeOpacity : config.lightStrokeOpacity)));
  for (const PolygonBody& body : scene_.bodies()) {
    QColor fill = QColor::fromRgba(body.color);
    // The body's own factor varies the fill and can exceed 1, hence the clamp. A fill opacity of
    // 0.5 with a factor of 1.12 gives 0.56, an alpha of 143.
    fill.setAlpha(int(std::lround(255 * std::clamp(fillOpacity * body.opacityFactor, 0.0, 1.0))));
    QColor stroke = QColor::fromRgba(body.color);
    stroke.setAlpha(strokeAlpha);
    QPainterPath path;
    if (body.shapeType == FloatingShapeType::circle) {
      path.addEllipse(body.center, body.radius, body.radius);
    } else {
      const auto corners = body.worldVertices();
      if (corners.size() < 2) continue;
      path.moveTo(corners.front());
      for (size_t i = 1; i < corners.size(); ++i) path.lineTo(corners[i]);
      path.closeSubpath();
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    // Shadow, fill and outline are painted in this order so that the shadow, 4 pixels lower, shows
    // only past the lower edge and through the translucent fill.
    painter.drawPath(path.translated(0, 4));
    painter.setBrush(fill);
    painter.drawPath(path);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(path);
  }
}

}  // namespace pages
