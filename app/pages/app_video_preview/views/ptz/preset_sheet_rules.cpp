/*
 * Decides what the preset tab shows, without creating widgets. One table holds for each cruise
 * button when it appears and which state flag lights it, and two functions read that table. A
 * third turns the state into the look of one tile, and the last carries the device's cruise
 * position over into the selection. That last one writes to the state, so it has to run before the
 * tile looks are computed.
 */
#include "pages/app_video_preview/views/ptz/preset_sheet_rules.h"

#include <QFileInfo>
#include <array>

#include "model/records/plan_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/ptz/preset_controller_support.h"

namespace pages {
namespace preset_sheet_rules {

// Motor value "1" stands for both axes, "2" for tilting alone and "3" for panning alone; with any
// other value neither direction button appears.
bool pans(const model::DeviceModel& d) { return d.haveMotorValue.value() == "1" || d.haveMotorValue.value() == "3"; }
bool tilts(const model::DeviceModel& d) { return d.haveMotorValue.value() == "1" || d.haveMotorValue.value() == "2"; }
// Mind the inversion: the preset cruise button appears on devices whose preset cruise flag is off.
bool withoutCruiseLines(const model::DeviceModel& d) { return !d.isSupportPresetCruise.value(); }
bool withoutVideoCalls(const model::DeviceModel& d) { return !d.isSupportVideoCall.value(); }

struct CruiseButtonRow {
  PresetCruiseButton button;
  bool (*shown)(const model::DeviceModel&);
  bool lowPowerRule;    // hidden on a low-power device unless the brand cruises those
  bool withoutDevice;   // shown when nothing is selected
  // A pointer to member, so the constant table can name a flag without having a state object.
  core::Rx<bool> AppVideoPreviewState::*lit;
};

// The row order is the order of the buttons on screen.
const std::array<CruiseButtonRow, 4> kCruiseButtons{{
    {PresetCruiseButton::vertical, tilts, true, false, &AppVideoPreviewState::isVertical},
    {PresetCruiseButton::horizontal, pans, true, false, &AppVideoPreviewState::isHorizontal},
    {PresetCruiseButton::presetCruise, withoutCruiseLines, true, true, &AppVideoPreviewState::isCruising},
    {PresetCruiseButton::calibration, withoutVideoCalls, false, true, &AppVideoPreviewState::isPtzAdjust},
}};

}  // namespace preset_sheet_rules

using namespace preset_sheet_rules;

// A low-power device with motor value "3" and both support flags off gets only the calibration
// button; with `enableLowPowerCruise` it gets horizontal, preset cruise and calibration.
std::vector<PresetCruiseButton> presetCruiseButtonsOf(const model::DeviceModel* device, bool enableLowPowerCruise) {
  std::vector<PresetCruiseButton> shown;
  // An unset low-power value counts as not low-power.
  const bool lowPowerAllowed = device == nullptr || !device->isSupportLowPower.value().value_or(false) || enableLowPowerCruise;
  for (const auto& row : kCruiseButtons) {
    const bool visible =
        device == nullptr ? row.withoutDevice : row.shown(*device) && (!row.lowPowerRule || lowPowerAllowed);
    if (visible) shown.push_back(row.button);
  }
  return shown;
}

bool presetCruiseButtonActive(const AppVideoPreviewState& state, PresetCruiseButton button) {
  for (const auto& row : kCruiseButtons)
    if (row.button == button) return (state.*row.lit).value();
  return false;
}

PresetTileLook presetTileLookOf(const AppVideoPreviewState& state, int slot) {
  PresetTileLook look;
  const auto preset = preset_controller::presetOfSlot(state, slot);
  // The slot can lack a preset in two ways, as an empty optional or as a null pointer, and both
  // count as empty.
  look.hasPreset = preset.has_value() && *preset != nullptr;
  if (look.hasPreset) look.picturePath = QString::fromStdString((*preset)->filePath);
  const bool placeholder = look.hasPreset && look.picturePath == QLatin1String(preset_controller::kPresetPlaceholderPicture);
  // Checks the disk on each call, so a picture saved later shows up at the next rebuild.
  const bool pictureFile = look.hasPreset && !placeholder && QFileInfo(look.picturePath).isFile();
  const bool adding = state.isUploadingPreset.value() && state.uploadingPresetIndex.value() == slot;
  // The order sets the priority: an existing picture stays visible during loading, and loading
  // hides the placeholder. `isLoadingPreset` affects all slots without a picture, an upload just
  // its own. A preset whose picture file is missing ends at the plus but keeps the frame of a
  // filled slot.
  if (pictureFile) {
    look.content = PresetTileContent::picture;
  } else if (adding || state.isLoadingPreset.value()) {
    look.content = PresetTileContent::loading;
  } else if (placeholder) {
    look.content = PresetTileContent::placeholder;
  } else {
    look.content = PresetTileContent::plus;
  }
  look.frame = !look.hasPreset ? PresetTileFrame::empty
               : state.isKanshouEdit.value() ? PresetTileFrame::pickable
                                             : PresetTileFrame::plain;
  look.highlighted = state.isSelectPreset.value() && state.isSelectPresetIndex.value() == slot;
  // `kanshouIndex` counts from 1 while slots count from 0: 3 marks slot 2, and 0 marks none.
  const bool watched = look.hasPreset && state.kanshouIndex.value() == slot + 1;
  look.deleteBadge = look.hasPreset && state.isPresetEdit.value();
  look.numberBadge = look.hasPreset;
  look.watchBadge = watched && state.isSupportKanshou.value();
  look.pickMark = watched && state.isKanshouEdit.value();
  return look;
}

void followPresetCruisePosition(AppVideoPreviewState& state, std::optional<int64_t> currentCruisePosition) {
  // No reported position leaves the selection as it is.
  if (!currentCruisePosition) return;
  if (*currentCruisePosition == -1) {
    // -1 clears the selection unless the user made it.
    if (state.isSelectPresetByUser.value()) return;
    state.isSelectPreset.set(false);
    state.isSelectPresetIndex.set(0);
    return;
  }
  // Any other position is taken as a zero-based slot and replaces even the user's choice: 2
  // highlights the third tile.
  state.isSelectPreset.set(true);
  state.isSelectPresetIndex.set(static_cast<int>(*currentCruisePosition));
}

}  // namespace pages
