/*
 * Derives from the page state and the device's properties what the controls tab shows, without
 * touching a widget. ptzControlsFactsOf() settles the selection first, and its lens result is what
 * the row tests take as secondaryLens. Optional properties that are empty count as unsupported.
 */
#include "pages/app_video_preview/views/ptz/ptz_controls_tab_rules.h"

#include <QStringList>
#include <algorithm>

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/views/right/ptz_section.h"
#include "translations/tr.h"

namespace pages {

PtzControlsFacts ptzControlsFactsOf(const AppVideoPreviewState& state) {
  PtzControlsFacts facts;
  const auto& entry = state.deviceModel.value();
  if (!entry) return facts;
  const PtzSectionFacts section = ptzSectionFactsOf(state);
  facts.present = true;
  facts.nvr = section.nvrSelected;
  facts.nvrChannel = facts.nvr ? state.realNVRCamera.value() : 0;
  facts.multiLens = section.multiLens;
  // A negative lens index is raised to 0, the main lens.
  facts.lensIndex = facts.multiLens ? std::max(section.lensIndex, 0) : 0;
  facts.secondaryLens = facts.multiLens && facts.lensIndex != 0;
  const auto current = entry->device();
  // An NVR selection without a current device falls back to the entry's own id.
  facts.zoomKey = facts.nvr && current ? current->nvrId : entry->ownDevice().id;
  facts.zoomChannel = buildPreviewZoomChannel(facts.nvr, facts.nvrChannel, facts.multiLens, facts.lensIndex);
  if (auto level = entry->ensureZoom(facts.zoomChannel)) facts.zoomLevel = level->value();
  return facts;
}

int buildPreviewZoomChannel(bool nvr, int nvrChannel, bool multiLens, int lensIndex) {
  // The NVR test comes first, so its channel wins even if a lens is given.
  if (nvr) return nvrChannel;
  if (!multiLens) return 0;
  switch (lensIndex) {
    case 0:
      return 0;
    case 1:
      return 2;
    case 2:
      return 3;
    default:
      return lensIndex;
  }
}

QString buildFiveDMotorLabel(int lensIndex) { return shell::trKey("球机") + QString::number(lensIndex + 1); }

bool is4XDeviceByFirmware(const std::optional<std::string>& version) {
  QStringList parts = version ? QString::fromStdString(*version).split('.') : QStringList();
  if (parts.size() < 4) parts = {"0", "0", "0", "0"};
  return parts[1] == "81" && (parts[2] == "203" || parts[2] == "204");
}

bool showsManualZoomRow(const model::DeviceModel& device, bool secondaryLens) {
  return !secondaryLens && device.supportManualZoom.value() == 1;
}

bool showsFocusRow(const model::DeviceModel& device, bool secondaryLens) {
  return !secondaryLens && device.support_focus.value().value_or(0) > 0;
}

bool showsOpticalStepRow(const model::DeviceModel& device, bool secondaryLens) {
  return !secondaryLens && device.support_focus.value() == 2;
}

bool showsOpticalSliderRow(const model::DeviceModel& device, bool secondaryLens) {
  if (secondaryLens) return false;
  const auto maxZoom = device.MaxZoomMultiple.value();
  const auto focus = device.support_focus.value();
  // A support_focus of 1 shows the slider whatever the maximum; 2 shows it only through the
  // firmware test; any other value, or none, needs a maximum of at least 1 or that firmware.
  return (maxZoom && *maxZoom >= 1 && focus != 2) || focus == 1 || is4XDeviceByFirmware(device.currentSystemVer.value());
}

OpticalZoomRange opticalZoomRange(std::optional<int64_t> maxZoom, std::optional<int64_t> currentZoom,
                                  std::optional<int64_t> draft) {
  OpticalZoomRange range;
  range.max = maxZoom && *maxZoom >= 1 ? static_cast<int>(*maxZoom) : 1;
  // With a maximum of 4, a current zoom of 9 shows as 4, and a draft of 3 takes precedence and
  // shows as 3. Divisions are then 3; a maximum of 1 still gives 1, not 0.
  const int64_t shown = draft ? *draft : currentZoom.value_or(1);
  range.shown = static_cast<int>(std::clamp<int64_t>(shown, 1, range.max));
  range.divisions = range.max < 2 ? 1 : range.max - 1;
  return range;
}

}  // namespace pages
