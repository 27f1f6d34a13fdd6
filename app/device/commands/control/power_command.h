// Battery cameras' power vocabulary over "trans_cmd_string.cgi": low-power level,
// AOV, smart sleep and wake intervals (cmd 2106 commands 1, 2, 17, 18, 21, 22, 24, 25,
// 26), detection-trigger intervals (2106 commands 3 and 4, 2311), the numbered work
// mode (2310) and the remote power-off switch (4113). Feature sub-commands of the
// creation pass. Each operation answers whether "result" is "0"; a value the device
// should send as a number but does not is logged and skipped, the rest of the reply
// still counts. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/commands/camera_command.h"
#include "device/commands/control/power_values.h"
#include "device/commands/feature_command.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class PowerCommand : public FeatureCommand, public PowerValues {
 public:
  static constexpr FeatureSlot kSlot = FeatureSlot::powerCommand;
  explicit PowerCommand(CameraDevice& command) : FeatureCommand(command, "PowerCommand") {}

  QCoro::Task<bool> getPowerMode();
  // powerMode takes the device's echo, so a refused level keeps the old one.
  QCoro::Task<bool> controlPower(PowerMode mode, int aovSwitch);
  QCoro::Task<bool> getSmartElectricitySleep();
  QCoro::Task<bool> setSmartElectricitySleep(int on, int threshold);
  QCoro::Task<bool> setAOVModeDuration(int interval);
  QCoro::Task<bool> getAOVModeDuration();
  QCoro::Task<bool> getOutPlanMode();
  QCoro::Task<bool> setOutPlanWakeInterval(int interval);
  QCoro::Task<bool> getOutPlanWakeInterval();
};

class CheckIntervalCommand : public FeatureCommand, public CheckIntervalValues {
 public:
  static constexpr FeatureSlot kSlot = FeatureSlot::checkIntervalCommand;
  explicit CheckIntervalCommand(CameraDevice& command) : FeatureCommand(command, "CheckIntervalCommand") {}

  QCoro::Task<bool> getCheckInterval();
  // `level` is the device's current alarm level, passed through.
  QCoro::Task<bool> setSleepCheckInterval(int on, int level, int duration);
  // The linger duration is always 15.
  QCoro::Task<bool> setLingerCheckInterval(int on, int level);
  QCoro::Task<bool> setSleepCheckIntervalV2(int interval);
  QCoro::Task<bool> getCheckIntervalV3();
  QCoro::Task<bool> setCheckIntervalV3(int interval);
};

class WorkModeV2Command : public FeatureCommand, public WorkModeValues {
 public:
  static constexpr FeatureSlot kSlot = FeatureSlot::workModeV2Command;
  explicit WorkModeV2Command(CameraDevice& command) : FeatureCommand(command, "WorkModeV2Command") {}

  QCoro::Task<bool> getSupportMode();
  QCoro::Task<bool> controlWorkMode(int workMode);
};

class ContinuePowerSwitchCommand : public FeatureCommand {
 public:
  static constexpr FeatureSlot kSlot = FeatureSlot::continuePowerSwitchCommand;
  explicit ContinuePowerSwitchCommand(CameraDevice& command) : FeatureCommand(command, "ContinuePowerSwitchCommand") {}

  QCoro::Task<bool> getContinuePowerSwitch();
  std::optional<int64_t> continuePowerSwitch;
};

}  // namespace device
