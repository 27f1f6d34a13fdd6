// Which cards and cells the working-mode page shows for a device, in page order: the
// mode section (the NVR's adaptive card, the V2 cards, or the legacy cells by their
// mode bits, with the plan card's own rule) and the feature power section (hidden in
// the lowest power mode; YX devices show only the wake-up cell).
#pragma once

#include <vector>

namespace model {
class DeviceModel;
}

namespace pages {

class AppDeviceWorkingModeState;

enum class WorkingModeEntry {
  adaptiveCard,  // the NVR's one card, always selected
  aovCard,       // AllDayCell
  ecoCard,       // SleepCell
  constantCard,  // SleepSmartCell
  sleepCard,     // SleepModeV2Widget (hides itself further)
  continuousCell,
  deepCell,
  planCard,
  featureTitle,
  humanCell,
  frequencyCell,
  motionCell,
  stayCell,
  videoCell,
  peopleCell,
  autoCell,
};

// The object name each entry's view carries.
const char* objectNameOf(WorkingModeEntry entry);

std::vector<WorkingModeEntry> modeSection(const AppDeviceWorkingModeState& state, const model::DeviceModel& device);
std::vector<WorkingModeEntry> featureSection(const AppDeviceWorkingModeState& state, const model::DeviceModel& device);
// The plan card's rule for devices without V2 modes.
bool legacyPlanCardShown(const model::DeviceModel& device);

}  // namespace pages
