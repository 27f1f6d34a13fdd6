#include "device/commands/control/control_features.h"

#include "device/commands/control/companion_commands.h"
#include "device/commands/control/power_command.h"
#include "device/commands/control/ptz_command.h"
#include "device/commands/control/wifi_command.h"

namespace device {
namespace {

template <typename T>
std::unique_ptr<FeatureCommand> make(CameraDevice& session) {
  return std::make_unique<T>(session);
}

using Maker = std::unique_ptr<FeatureCommand> (*)(CameraDevice&);

constexpr std::pair<FeatureSlot, Maker> kMakers[] = {
    {WifiCommand::kSlot, &make<WifiCommand>},
    {WifiEnhancedModeCommand::kSlot, &make<WifiEnhancedModeCommand>},
    {MobileCommand::kSlot, &make<MobileCommand>},
    {PowerCommand::kSlot, &make<PowerCommand>},
    {CheckIntervalCommand::kSlot, &make<CheckIntervalCommand>},
    {WorkModeV2Command::kSlot, &make<WorkModeV2Command>},
    {ContinuePowerSwitchCommand::kSlot, &make<ContinuePowerSwitchCommand>},
    {MotorCommand::kSlot, &make<MotorCommand>},
    {MultipleZoomCommand::kSlot, &make<MultipleZoomCommand>},
    {PresetCruiseCommand::kSlot, &make<PresetCruiseCommand>},
    {PrivacyPositionCommand::kSlot, &make<PrivacyPositionCommand>},
    {BabyCareCommand::kSlot, &make<BabyCareCommand>},
};

}  // namespace

std::unique_ptr<FeatureCommand> makeControlFeature(FeatureSlot slot, CameraDevice& session) {
  for (const auto& [owned, maker] : kMakers)
    if (owned == slot) return maker(session);
  return nullptr;
}

}  // namespace device
