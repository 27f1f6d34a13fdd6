// One click of the optical zoom or focus buttons: the lens start command, then the stop
// half a second later and two status reads (0.75 s and 1.25 s) that bring the device's
// new zoom state back. Each click sets its own timers; they end with this object (the
// live page controller owns it) and run on core::Clock. UI thread only.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "core/clock.h"

class QObject;

namespace model {
class DeviceModel;
}

namespace pages {

enum class OpticalLensStep { zoom, focus };

class OpticalZoomSteps {
 public:
  static constexpr int kZoomIn = 17, kZoomOut = 18, kFocusNear = 19, kFocusFar = 20;
  static constexpr int kZoomStop = 15, kFocusStop = 16;
  static constexpr int kSpeed = 255;
  static constexpr std::chrono::milliseconds kStopAfter{500};
  static constexpr std::chrono::milliseconds kFirstStatusAfter{750};
  static constexpr std::chrono::milliseconds kSecondStatusAfter{1250};

  // `context` bounds the timers' callbacks (the controller).
  explicit OpticalZoomSteps(QObject* context) : context_(context) {}
  ~OpticalZoomSteps() { cancel(); }
  OpticalZoomSteps(const OpticalZoomSteps&) = delete;
  OpticalZoomSteps& operator=(const OpticalZoomSteps&) = delete;

  // The command code of a step: 1 in (near), any other value out (far).
  static int startCode(OpticalLensStep kind, int step);
  // Sends the start (when a device settings provider is registered) and sets the three
  // timers whatever the command's outcome.
  void click(OpticalLensStep kind, int step, std::shared_ptr<model::DeviceModel> device);
  // Ends every timer not yet run.
  void cancel();

 private:
  QObject* context_;
  std::vector<core::TimerHandle> timers_;
};

}  // namespace pages
