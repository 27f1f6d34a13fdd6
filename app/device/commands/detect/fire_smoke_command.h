// Fire and smoke detection of a camera: its plan (cmd 2017 command 11, "mark=1",
// type 12) and its setting (cmd 2206 command 1), which carries the app's fire and
// smoke application code. Made by the creation pass when "support_fire_smoke" is a
// number above 0. UI thread only.
#pragma once

#include <optional>
#include <string>

#include "device/commands/camera_command.h"
#include "device/commands/feature_command.h"
#include "device/reply_map.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class FireSmokeCommand : public FeatureCommand {
 public:
  static constexpr FeatureSlot kSlot = FeatureSlot::fireSmokeCommand;
  explicit FireSmokeCommand(CameraDevice& command) : FeatureCommand(command, "FireSmokeCommand") {}

  // A reply carrying "fire_plan_enable" is kept, whatever its "result".
  QCoro::Task<bool> getFireSmokePlan();
  // False, nothing written, while the application code is not a 14-character setting.
  QCoro::Task<bool> controlSmoke(int firePlace, int smokeSensitivity, int fireType, int enable);

  int fireEnable = 0;
  std::optional<ReplyMap> firePlanData;

  // The application code every setting carries (the same for every device). It has
  // no built-in value: it comes from CORVANE_FIRE_SMOKE_APP_CODE until set here.
  static void setApplicationCode(std::string code);
  static std::string applicationCode();
  static constexpr size_t kApplicationCodeLength = 14;
};

// The session's FireSmokeCommand, or null while the creation pass has not made it.
inline FireSmokeCommand* fireSmokeCommand(const CameraCommand& admin) {
  return static_cast<FireSmokeCommand*>(admin.slot(FeatureSlot::fireSmokeCommand));
}

}  // namespace device
