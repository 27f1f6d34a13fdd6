// The live cells as PTZ slots, and their overlay joysticks: a direction reported over
// a cell selects that cell's device and moves its camera; center, a direction the cell
// cannot move, the pointer leaving the cell and every other way of ending overlay
// control send the stop of the movement to the camera that was moving.
#include "core/coro.h"
#include "device/global_data.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/live_extension_window_context.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/parts/control_joystick_logic.h"
#include "pages/app_video_preview/parts/live_ptz_targets.h"
#include "pages/app_video_preview/parts/live_row_selection.h"
#include "pages/app_video_preview/ptz/ptz_overlay_rules.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

namespace live_ptz_targets {

// Layouts of at most 16 cells show overlays (single .. grid4x4).
constexpr int kOverlayLayoutLimit = 8;

}  // namespace live_ptz_targets

using namespace live_ptz_targets;

LivePtzTargets::LivePtzTargets(LivePtzTargetsNeeds needs)
    : state_(needs.state),
      joystick_(needs.joystick),
      devices_(needs.devices),
      settingsBox_(needs.settingsBox),
      selection_(needs.selection) {}

std::optional<PtzOverlaySlot> LivePtzTargets::_resolvePtzOverlaySlot(int globalIndex) const {
  auto& st = state();
  auto& syncService = LivePageSources::sync();
  if (syncService.activePlayMode.value() != widgets::DesktopPlayMode::livePlayMode) return std::nullopt;
  const auto& textures = st.textureIds.value();
  if (globalIndex < 0 || globalIndex >= static_cast<int>(textures.size())) return std::nullopt;
  if (st.livePreviewTimedOutSlots.value().contains(globalIndex)) return std::nullopt;
  const int texture = textures[static_cast<size_t>(globalIndex)];
  if (texture < 1) return std::nullopt;
  const auto* control = syncService.liveVideoControlStates.find(texture);
  if (control == nullptr || !*control || !(*control)->isPlaying.value() || (*control)->did.value().isEmpty())
    return std::nullopt;
  const auto desktop = devices_.getDModelById((*control)->did.value().toStdString());
  if (!desktop || desktop->isNvr != (*control)->isNvr) return std::nullopt;
  return ptzSlotOfCell(globalIndex, desktop, (*control)->channel.value());
}

std::optional<PtzOverlaySlot> LivePtzTargets::_resolveLiveExtensionPtzOverlaySlot(
    const LiveExtensionWindowContext& context, int localIndex) const {
  if (localIndex < 0 || localIndex >= LiveExtensionWindowContext::kCapacity) return std::nullopt;
  const int position = context.basePosition() + localIndex;
  const auto owner = context.streamOwnerAt(position);
  const int texture = context.textureIds()[static_cast<size_t>(localIndex)];
  const std::shared_ptr<player_binding::VideoControlState>* control =
      texture >= 1 ? LivePageSources::sync().liveVideoControlStates.find(texture) : nullptr;
  const bool hasControl = control != nullptr && *control;
  const std::string deviceId =
      owner ? owner->deviceId : (hasControl ? (*control)->did.value().toStdString() : std::string());
  const int channel = owner ? owner->channel : (hasControl ? (*control)->channel.value() : -1);
  if (deviceId.empty() || channel < 0 || !hasControl || !(*control)->isPlaying.value()) return std::nullopt;
  return ptzSlotOfCell(position, devices_.getDModelById(deviceId), channel);
}

std::optional<LivePtzOverlayCapabilities> LivePtzTargets::ptzOverlayCapabilitiesForIndex(int globalIndex) const {
  auto& st = state();
  if (!st.showPtzOverlayJoystick.value() || layoutCode(st.currentLayoutMode.value()) >= kOverlayLayoutLimit)
    return std::nullopt;
  const auto slot = _resolvePtzOverlaySlot(globalIndex);
  if (!slot) return std::nullopt;
  return ptzOverlayCapabilitiesForSlot(*slot);
}


void LivePtzTargets::handlePtzOverlayDirection(int globalIndex, DirectionMovement direction) {
  std::optional<PtzOverlaySlot> slot;
  std::optional<LivePtzOverlayCapabilities> capabilities;
  if (direction != DirectionMovement::center) {
    slot = _resolvePtzOverlaySlot(globalIndex);
    capabilities = ptzOverlayCapabilitiesForIndex(globalIndex);
  }
  _applyPtzOverlayDirection(globalIndex, slot, capabilities, direction);
}

void LivePtzTargets::handleLiveExtensionPtzOverlayDirection(const LiveExtensionWindowContext& context,
                                                                  int localIndex, DirectionMovement direction) {
  const int globalIndex = context.basePosition() + localIndex;
  std::optional<PtzOverlaySlot> slot;
  std::optional<LivePtzOverlayCapabilities> capabilities;
  if (direction != DirectionMovement::center) {
    slot = _resolveLiveExtensionPtzOverlaySlot(context, localIndex);
    if (slot) capabilities = ptzOverlayCapabilitiesForSlot(*slot);
  }
  _applyPtzOverlayDirection(globalIndex, slot, capabilities, direction);
}

void LivePtzTargets::_applyPtzOverlayDirection(int globalIndex, const std::optional<PtzOverlaySlot>& slot,
                                                     std::optional<LivePtzOverlayCapabilities> capabilities,
                                                     DirectionMovement direction) {
  if (!slot || !capabilities || !isPtzOverlayDirectionAllowed(*capabilities, direction)) {
    cancelPtzOverlayControl(globalIndex);
    return;
  }
  // Another cell's movement stops before this cell takes over.
  if (_ptzOverlayTarget && globalIndex != _activePtzOverlayIndex) cancelPtzOverlayControl();
  if (!_ptzOverlayTarget) {
    cancelPtzKeyboardControl();
    _syncPtzOverlaySelection(*slot);
    _ptzOverlayTarget = buildPtzControlTarget(*slot);
    _activePtzOverlayIndex = globalIndex;
  }
  if (direction == _activePtzOverlayDirection) return;
  joystick_.handleListener(direction, _ptzOverlayTarget->motor, slot->camera.get());
  _activePtzOverlayDirection = state().preDirection;
  state().ptzControlDirection.set(_activePtzOverlayDirection);
}

void LivePtzTargets::cancelPtzOverlayControl(std::optional<int> globalIndex) {
  if (globalIndex && _activePtzOverlayIndex >= 0 && _activePtzOverlayIndex != *globalIndex) return;
  setPtzOverlayPointerActive(false);
  const std::optional<PtzControlTarget> target = std::move(_ptzOverlayTarget);
  const DirectionMovement direction = _activePtzOverlayDirection;
  _ptzOverlayTarget.reset();
  _activePtzOverlayDirection = DirectionMovement::center;
  _activePtzOverlayIndex = -1;
  // The shown direction is the overlay's only while it holds a target; a keyboard or
  // panel movement keeps its own.
  if (!target) return;
  state().preDirection = DirectionMovement::center;
  state().ptzControlDirection.set(DirectionMovement::center);
  if (direction == DirectionMovement::center) return;
  core::launch(joystick_.stopPtzMovementForTarget(target->currBinocular, target->device, direction, target->isNvr,
                                        target->motor, target->nvrChannel),
               "overlay PTZ stop");
}

void LivePtzTargets::setPtzOverlayPointerActive(bool active) {
  if (active) {
    if (_ptzOverlayPointerGrid) return;
    video_grid::VideoLayoutManager* grid = state().videoLayoutManager;
    if (grid == nullptr) return;
    _ptzOverlayPointerGrid = grid;
    _restorePtzOverlayDragDrop = grid->enableDragDrop.value();
    if (_restorePtzOverlayDragDrop) grid->enableDragDrop.set(false);
    return;
  }
  auto* grid = qobject_cast<video_grid::VideoLayoutManager*>(_ptzOverlayPointerGrid.data());
  _ptzOverlayPointerGrid.clear();
  if (grid != nullptr && _restorePtzOverlayDragDrop) grid->enableDragDrop.set(true);
  _restorePtzOverlayDragDrop = false;
}

void LivePtzTargets::updatePtzOverlayHover(int globalIndex, bool hovering) {
  if (hovering) {
    state().hoveredPtzOverlayIndex.set(globalIndex);
    return;
  }
  if (state().hoveredPtzOverlayIndex.value() == globalIndex) state().hoveredPtzOverlayIndex.set(-1);
  cancelPtzOverlayControl(globalIndex);
}

void LivePtzTargets::_syncPtzOverlaySelection(const PtzOverlaySlot& slot) {
  // While set, the reaction to the selected device changing leaves overlay control on.
  _selectingPtzOverlayTarget = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{_selectingPtzOverlayTarget};
  const std::shared_ptr<model::DeviceDesktop>& desktop = slot.desktopModel;
  if (!desktop) return;
  auto& st = state();
  const std::string deviceId = desktop->ownDevice().id;
  const auto entries = devices_.filteredDevices();
  int row = -1;
  for (size_t k = 0; k < entries.size(); ++k) {
    if (entries[k] && entries[k]->ownDevice().id == deviceId) {
      row = static_cast<int>(k);
      break;
    }
  }
  if (row < 0) {
    LivePageSources::sync().selectedVideoIndex.update([&](auto& map) { map[widgets::kLivePlayType] = {slot.globalIndex}; });
    st.selectedItems.set({slot.globalIndex});
  } else {
    const auto& entry = entries[static_cast<size_t>(row)];
    if (desktop->isNvr) {
      selection_.syncSelectSubItems(entry, row, slot.channel, true, slot.globalIndex);
    } else {
      selection_.syncSelectItems(entry->ownDeviceModel(), row, true, slot.globalIndex);
    }
    devices_.scrollToSelectedDevice(row);
  }
  st.selectedTextureIndex.set(slot.globalIndex);
  st.isNVR.set(desktop->isNvr);
  st.realNVRCamera.set(desktop->isNvr ? slot.channel : -1);
  if (desktop->isNvr) {
    device::GlobalData::instance().nvrCurrentData[deviceId] = slot.channel;
    desktop->deviceLiveSelectedNvrChannel.set(slot.channel);
  } else if (desktop->currentMotorId.value() != slot.motor) {
    desktop->currentMotorId.set(slot.motor);
  }
  if (st.deviceModel.value() == desktop) {
    st.deviceModel.refresh();
  } else {
    st.deviceModel.set(desktop);
  }
}

}  // namespace pages
