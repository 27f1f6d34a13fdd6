// Pan-tilt-zoom cameras: motor moves, patrols and presets ("decoder_control.cgi",
// no reply awaited), the sensor guard's preset ("set_sensor_preset.cgi"), zoom steps
// (answered 0x6019), the cruise line and plan (cmds 2160, 2161, 2017) and the
// privacy position and its plan (cmds 2013, 2017). Feature sub-commands of the
// creation pass. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/commands/camera_command.h"
#include "device/commands/feature_command.h"
#include "device/reply_map.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

inline constexpr int kZoomReplyId = 0x6019;
inline constexpr size_t kPlanWords = 21;

// The values a start move may carry, appended in this order when given.
struct MoveOptions {
  std::optional<std::string> binocular;  // "curr_binocular", the lens of a dual-lens camera
  std::optional<int> speed;              // "motor_speed"
  int motor = 0;                         // "channel"; 0 = not sent
};

enum class MotorOperation {
  startUp, stopUp, startDown, stopDown, startLeft, stopLeft, startRight, stopRight,
  startPresetCruise, stopPresetCruise, ptzCorrect, startUpAndDown, stopUpAndDown,
  startLeftAndRight, stopLeftAndRight, startPolylineLoop, startUpAndDownLoop, startCircleLoop,
};

// Each operation answers whether the write went out; the device's verdict is not awaited.
class MotorCommand : public FeatureCommand {
 public:
  static constexpr FeatureSlot kSlot = FeatureSlot::motorCommand;
  explicit MotorCommand(CameraDevice& command) : FeatureCommand(command, "MotorCommand") {}

  QCoro::Task<bool> startUp(MoveOptions options = {});
  QCoro::Task<bool> stopUp(int motor = 0);
  QCoro::Task<bool> startDown(MoveOptions options = {});
  QCoro::Task<bool> stopDown(int motor = 0);
  QCoro::Task<bool> startLeft(MoveOptions options = {});
  QCoro::Task<bool> stopLeft(int motor = 0);
  QCoro::Task<bool> startRight(MoveOptions options = {});
  QCoro::Task<bool> stopRight(int motor = 0);
  // The operations without extra values (patrols, cruise, calibration).
  QCoro::Task<bool> run(MotorOperation operation);
  // Presets 0 to 4; any other number answers false and sends nothing.
  QCoro::Task<bool> setPresetLocation(int preset);
  QCoro::Task<bool> toPresetLocation(int preset);
  QCoro::Task<bool> deletePresetLocation(int preset);
  // Presets 0 to 16; any other number answers false and sends nothing.
  QCoro::Task<bool> configCameraSensorGuard(int preset);

 private:
  QCoro::Task<bool> move(MotorOperation operation, MoveOptions options);
  QCoro::Task<bool> send(int command, std::optional<MoveOptions> options);
};

// Each operation answers whether a 0x6019 reply came within 5 s.
class MultipleZoomCommand : public FeatureCommand {
 public:
  static constexpr FeatureSlot kSlot = FeatureSlot::multipleZoomCommand;
  explicit MultipleZoomCommand(CameraDevice& command) : FeatureCommand(command, "MultipleZoomCommand") {}

  QCoro::Task<bool> multipleZoomCommand(int level);
  QCoro::Task<bool> multipleZoom4XCommand(int level);
  QCoro::Task<bool> multipleZoom18XCommand(int command);
  QCoro::Task<bool> stopMultipleZoom18XCommand(int command);

 private:
  QCoro::Task<bool> zoom(std::optional<std::string> text);
};

// One point of a cruise line.
struct CruisePoint {
  int num = 0;
  int speed = 0;
  int time = 0;  // seconds to stay
};

class PresetCruiseCommand : public FeatureCommand {
 public:
  static constexpr FeatureSlot kSlot = FeatureSlot::presetCruiseCommand;
  explicit PresetCruiseCommand(CameraDevice& command) : FeatureCommand(command, "PresetCruiseCommand") {}

  QCoro::Task<bool> getPresetCruiseLinePoints();
  QCoro::Task<bool> setPresetCruiseLine(std::vector<CruisePoint> points);
  QCoro::Task<bool> getPresetCruiseLine();
  // At least 21 plan words (the first 21 are sent), the switch always 0; a shorter
  // list answers false and sends nothing.
  QCoro::Task<bool> setPresetCruisePlan(std::vector<int> plan);
  QCoro::Task<bool> getPresetCruisePlan();

  std::optional<ReplyMap> presetCruiseLinePointsData;
  std::optional<ReplyMap> presetCruiseLineData;
  std::optional<int64_t> sumPreset;
  std::optional<ReplyMap> presetCruisePlanData;
  std::optional<int64_t> presetCruisePlanEnable;
};

class PrivacyPositionCommand : public FeatureCommand {
 public:
  static constexpr FeatureSlot kSlot = FeatureSlot::privacyPositionCommand;
  explicit PrivacyPositionCommand(CameraDevice& command) : FeatureCommand(command, "PrivacyPositionCommand") {}

  QCoro::Task<bool> controlPrivacyPosStatus(bool on);
  // At least 21 plan words; a shorter list answers false and sends nothing. True when
  // "status" or "result" is "0".
  QCoro::Task<bool> setPrivacyPlan(int enable, std::vector<int> plan);
  QCoro::Task<bool> getPrivacyPlan();

  std::optional<ReplyMap> privacyPlanData;
};

}  // namespace device
