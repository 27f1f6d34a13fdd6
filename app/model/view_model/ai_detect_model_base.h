// Base of the AI detection rule models: the fields every rule shares and the
// transforms between device space (fractions of the video frame, 0 to 1 on both
// axes) and drawing space (logical pixels of the area canvas). The canvas is
// 0.8 W x 0.8 H in landscape (W > H) and W x W*9/16 otherwise, W and H being the
// main window's logical size at the moment of the call.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "core/rx.h"
#include "model/view_model/model_json_writer.h"

namespace model {

class AIDetectModel {
 public:
  AIDetectModel() = default;
  AIDetectModel(const AIDetectModel&) = delete;
  AIDetectModel& operator=(const AIDetectModel&) = delete;
  virtual ~AIDetectModel() = default;

  core::Rx<int64_t> enable{0};
  Json region;  // the device's "region" exactly as last read; never written back
  core::Rx<int64_t> sensitive{1};
  core::Rx<int64_t> lightLed{0};
  core::Rx<int64_t> alarmLed{0};
  core::Rx<int64_t> areaframe{1};

  // The rule as compact JSON for the device; fails when an area cannot be written.
  virtual core::Result<std::string> toJsonString() const = 0;
  // The rule for logs, areas in drawing space.
  virtual std::string toString() const = 0;

  static double xTransformToDraw(double x);
  static double yTransformToDraw(double y);
  // Device-space results are rounded to six decimal places.
  static double xTransformToServer(double x);
  static double yTransformToServer(double y);

  // The area canvas in drawing units.
  static double canvasWidth();
  static double canvasHeight();
};

}  // namespace model
