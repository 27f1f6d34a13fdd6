// The three sensitivity sliders of the detection and alarm tab (motion, by alarm type,
// humanoid), levels 1 low to 3 high. A stop is shown at once; one request is out at a
// time per slider, and a stop chosen meanwhile waits (only the newest) and goes next, so
// answers never land out of order. A refusal shows "设置失败" and, when nothing newer
// waits, puts back the level the camera last confirmed. Each slider remembers its own
// confirmed level, for the camera it was taken from.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "pages/app_device_monitor/app_device_monitor_state.h"

namespace pages {

class SensitivityLogic {
 public:
  static constexpr const char* kTypeName = "SensitivityLogic";
  enum class Slider { motion, byAlarmType, humanoid };

  // `owner` holds the state; nothing touches the state once it is gone.
  SensitivityLogic(AppDeviceMonitorState& state, QObject* owner) : state_(state), owner_(owner) {}

  // The stop of a slider, as the user moves it (every stop passed).
  QCoro::Task<void> sliderChange(Slider slider, int level);
  bool sending(Slider slider, const std::string& device) const;

  // The slider position of a level: none and 0 stand at 1, above 3 at 3.
  static int stopOf(std::optional<int64_t> level);

 private:
  // One slider of one camera.
  struct Lane {
    std::optional<int64_t> confirmed;  // what the camera last took
    std::optional<int64_t> next;       // the newest stop waiting
    bool sending = false;
    bool known = false;                // `confirmed` was taken
  };
  QCoro::Task<bool> send(Slider slider, std::shared_ptr<model::DeviceModel> device);

  AppDeviceMonitorState& state_;
  QPointer<QObject> owner_;
  std::map<std::pair<Slider, std::string>, Lane> lanes_;
};

}  // namespace pages
