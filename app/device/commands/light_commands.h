// The white light, the red-blue warning light, the siren and the status LED of a
// camera, over "trans_cmd_string.cgi" cmds 2108 (light and siren modes: command 0
// reads, 1 sets), 2109 (siren stop) and 2125 (status LED: command 0 sets, 1 reads).
// Each operation answers whether "result" is "0"; its field changes only then.
#pragma once

#include <optional>

#include "device/commands/feature_command.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class LightCommand : public FeatureCommand {
 public:
  explicit LightCommand(CameraDevice& command) : FeatureCommand(command, "LightCommand") {}
  QCoro::Task<bool> controlLightMode(int mode);
  QCoro::Task<bool> getLightSirenMode();
  int lightMode = 0;

 private:
  QCoro::Task<bool> updateLightMode(std::optional<int> mode);
};

class RedBlueLightCommand : public FeatureCommand {
 public:
  explicit RedBlueLightCommand(CameraDevice& command) : FeatureCommand(command, "RedBlueLightCommand") {}
  QCoro::Task<bool> controlRedBlueLightMode(int mode);
  QCoro::Task<bool> getRedBlueLightMode();
  bool redBlueMode = false;
};

class SirenCommand : public FeatureCommand {
 public:
  explicit SirenCommand(CameraDevice& command) : FeatureCommand(command, "SirenCommand") {}
  QCoro::Task<bool> controlSirenMode(bool on);
  QCoro::Task<bool> getLightSirenMode();
  // Stops a sounding siren; changes no field.
  QCoro::Task<bool> controlSiren();
  bool sirenMode = false;
};

class LedCommand : public FeatureCommand {
 public:
  explicit LedCommand(CameraDevice& command) : FeatureCommand(command, "LedCommand") {}
  QCoro::Task<bool> controlLed(bool hide);
  QCoro::Task<bool> getLedState();
  bool hideLed = false;
};

}  // namespace device
