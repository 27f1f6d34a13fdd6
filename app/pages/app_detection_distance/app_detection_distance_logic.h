// The detection-distance page's controller. The slider reports a distance when it is
// released; one request is out at a time, and a distance chosen meanwhile waits and
// goes next (only the newest). A refusal shows "设置失败" and, when nothing newer
// waits, puts back the distance the device last confirmed.
#pragma once

#include <QObject>
#include <QPointer>
#include <QCoroTask>
#include <any>
#include <optional>

#include "core/super_put_controller.h"
#include "pages/app_detection_distance/app_detection_distance_state.h"

namespace pages {

// Both sliders' part: the three-step one (near, middle, far) and the ten-step one.
class DistanceSliderLogic {
 public:
  static constexpr const char* kTypeName = "DistanceSliderLogic";

  DistanceSliderLogic(AppDetectionDistanceState& state, QObject* owner) : state_(state), owner_(owner) {}

  QCoro::Task<void> sliderChange(int distance);
  bool sending() const { return sending_; }

 private:
  AppDetectionDistanceState& state_;
  QPointer<QObject> owner_;
  bool sending_ = false;
  std::optional<int64_t> next_;
};

class AppDetectionDistanceLogic : public core::SuperPutController<AppDetectionDistanceState> {
 public:
  static constexpr const char* kTypeName = "AppDetectionDistanceLogic";

  explicit AppDetectionDistanceLogic(std::any argsData = {});

  void onInit() override;
  DistanceSliderLogic& slider() { return slider_; }

 private:
  std::any args_;
  DistanceSliderLogic slider_;
};

}  // namespace pages
