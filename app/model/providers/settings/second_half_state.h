// What the schedule, detection, AI, image, zoom and firmware families of
// DeviceSettingProvider keep between operations: the firmware upgrade bars (made on
// first use, with the random source and NVR limit set here before). Created empty with
// the provider; a re-created provider starts empty.
#pragma once

#include <chrono>
#include <memory>

#include "model/providers/settings/firmware_upgrade.h"

namespace model {

struct SecondHalfState {
  // Random steps of the upgrade bars; tests put a fixed source here.
  settings::RandomSource upgradeRandom = settings::systemRandom();
  // The longest an NVR upgrade may run before it counts as failed.
  std::chrono::milliseconds nvrUpgradeLimit = settings::FirmwareUpgrade::kDefaultNvrLimit;
  std::unique_ptr<settings::FirmwareUpgradeLinks> upgradeLinks;
  std::unique_ptr<settings::FirmwareUpgrade> upgrade;
};

}  // namespace model
