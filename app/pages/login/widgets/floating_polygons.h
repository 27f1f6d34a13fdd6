// The decorative polygon background: a PolygonScene sized to the widget, advanced on
// core::Clock ticks, painted translucent; it takes no input. The process setting
// "reduce animations" stops the motion.
#pragma once

#include <QWidget>
#include <memory>

#include "core/clock.h"
#include "core/rx.h"
#include "pages/login/widgets/polygon_scene.h"

namespace pages {

// The platform's request for no animations (false unless set, or CORVANE_REDUCE_ANIMATIONS=1).
core::Rx<bool>& reduceAnimationsSetting();

class CorvaneFloatingPolygons final : public QWidget {
 public:
  static constexpr std::chrono::milliseconds kFrameInterval{16};

  CorvaneFloatingPolygons(bool isDarkMode, CorvanePolygonFieldConfig config, PolygonScene::Uniform uniform = {},
                          QWidget* parent = nullptr);

  PolygonScene& scene() { return scene_; }
  void setDarkMode(bool dark);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyAnimationSetting(bool disabled);
  void tick();

  bool isDarkMode_;
  PolygonScene scene_;
  core::TimerHandle timer_;
  std::chrono::milliseconds start_{0};
};

}  // namespace pages
