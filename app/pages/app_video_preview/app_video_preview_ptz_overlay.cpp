// The overlay joysticks of the live cells on the controller: a direction reported over
// a cell selects that cell's device and moves its camera; center, a direction the cell
// cannot move, the pointer leaving the cell and every other way of ending overlay
// control send the stop of the movement to the camera that was moving.
#include "core/coro.h"
#include "device/global_data.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/ptz/ptz_overlay_rules.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

// Lets a joystick drawn over a live cell steer that cell's camera. The two direction handlers, for
// the main grid and for extension windows, resolve the cell and meet in _applyPtzOverlayDirection,
// which selects the device, stores a target and starts the movement through handleListener.
// Target, active index and active direction belong together: they are filled on the first allowed
// direction and cleared together by cancelPtzOverlayControl, which sends the stop from the stored
// target. At most one cell holds overlay control at a time.
void AppVideoPreviewLogic::handlePtzOverlayDirection(int globalIndex, DirectionMovement direction) {
  std::optional<PtzOverlaySlot> slot;
  std::optional<LivePtzOverlayCapabilities> capabilities;
  if (direction != DirectionMovement::center) {
    slot = _resolvePtzOverlaySlot(globalIndex);
    capabilities = ptzOverlayCapabilitiesForIndex(globalIndex);
  }
  _applyPtzOverlayDirection(globalIndex, slot, capabilities, direction);
}

// The cell is known to the rest of the code by its position among all live cells: base 16 and
// local index 2 give 18. The slot's abilities are asked directly, so the layout limit and the
// joystick switch of the main grid are not applied here.
void AppVideoPreviewLogic::handleLiveExtensionPtzOverlayDirection(const LiveExtensionWindowContext& context,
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

void AppVideoPreviewLogic::_applyPtzOverlayDirection(int globalIndex, const std::optional<PtzOverlaySlot>& slot,
                                                     std::optional<LivePtzOverlayCapabilities> capabilities,
                                                     DirectionMovement direction) {
  // Center arrives without a slot because the callers do not resolve it, and so it ends the
  // movement here. The index is passed along, so a cell that is not the active one cannot stop
  // another cell's movement.
  if (!slot || !capabilities || !isPtzOverlayDirectionAllowed(*capabilities, direction)) {
    cancelPtzOverlayControl(globalIndex);
    return;
  }
  // Another cell's movement stops before this cell takes over.
  if (_ptzOverlayTarget && globalIndex != _activePtzOverlayIndex) cancelPtzOverlayControl();
  // Runs once per takeover, not for each direction. Keyboard control ends first, while its own
  // device is still selected. The selection must then move to this cell before handleListener
  // below, which sends its commands to the selected device.
  if (!_ptzOverlayTarget) {
    cancelPtzKeyboardControl();
    _syncPtzOverlaySelection(*slot);
    _ptzOverlayTarget = buildPtzControlTarget(*slot);
    _activePtzOverlayIndex = globalIndex;
  }
  if (direction == _activePtzOverlayDirection) return;
  handleListener(direction, _ptzOverlayTarget->motor, slot->camera.get());
  // handleListener may refuse the direction, so what it stored is read back in place of the
  // requested one. After a refusal this is center, and the same direction reported again gets past
  // the check above.
  _activePtzOverlayDirection = state().preDirection;
  state().ptzControlDirection.set(_activePtzOverlayDirection);
}

// Without an index the active control ends, whichever cell holds it. With cell 3 active, an index
// of 5 changes nothing, while 3 ends it. If no cell is active, the call still gives the grid its
// drag and drop back.
void AppVideoPreviewLogic::cancelPtzOverlayControl(std::optional<int> globalIndex) {
  if (globalIndex && _activePtzOverlayIndex >= 0 && _activePtzOverlayIndex != *globalIndex) return;
  setPtzOverlayPointerActive(false);
  const std::optional<PtzControlTarget> target = std::move(_ptzOverlayTarget);
  const DirectionMovement direction = _activePtzOverlayDirection;
  // Moving from an optional leaves it holding a moved-from value, so it needs this reset to become
  // empty. The state is cleared before anything is sent, so a further cancel finds no target and
  // sends no second stop.
  _ptzOverlayTarget.reset();
  _activePtzOverlayDirection = DirectionMovement::center;
  _activePtzOverlayIndex = -1;
  // The shown direction is the overlay's only while it holds a target; a keyboard or
  // panel movement keeps its own.
  if (!target) return;
  // Set directly and not through handleListener, which would send its stop to the selected device.
  // The stop below goes to the stored target.
  state().preDirection = DirectionMovement::center;
  state().ptzControlDirection.set(DirectionMovement::center);
  if (direction == DirectionMovement::center) return;
  core::launch(stopPtzMovementForTarget(target->currBinocular, target->device, direction, target->isNvr,
                                        target->motor, target->nvrChannel),
               "overlay PTZ stop");
}

void AppVideoPreviewLogic::setPtzOverlayPointerActive(bool active) {
  if (active) {
    // A repeated call must not store the setting again: drag and drop is already off by then, and
    // the remembered value would become false.
    if (_ptzOverlayPointerGrid) return;
    video_grid::VideoLayoutManager* grid = state().videoLayoutManager;
    if (grid == nullptr) return;
    _ptzOverlayPointerGrid = grid;
    _restorePtzOverlayDragDrop = grid->enableDragDrop.value();
    if (_restorePtzOverlayDragDrop) grid->enableDragDrop.set(false);
    return;
  }
  // A pointer that is null gives a null cast, and then just the remembered mark is reset. Drag and
  // drop comes back only if it was on before.
  auto* grid = qobject_cast<video_grid::VideoLayoutManager*>(_ptzOverlayPointerGrid.data());
  _ptzOverlayPointerGrid.clear();
  if (grid != nullptr && _restorePtzOverlayDragDrop) grid->enableDragDrop.set(true);
  _restorePtzOverlayDragDrop = false;
}

void AppVideoPreviewLogic::updatePtzOverlayHover(int globalIndex, bool hovering) {
  if (hovering) {
    state().hoveredPtzOverlayIndex.set(globalIndex);
    return;
  }
  // When the pointer goes from cell 2 to cell 3, the report of entering 3 may come before that of
  // leaving 2. The late one must not wipe the 3.
  if (state().hoveredPtzOverlayIndex.value() == globalIndex) state().hoveredPtzOverlayIndex.set(-1);
  cancelPtzOverlayControl(globalIndex);
}

void AppVideoPreviewLogic::_syncPtzOverlaySelection(const PtzOverlaySlot& slot) {
  // While set, the reaction to the selected device changing leaves overlay control on.
  _selectingPtzOverlayTarget = true;
  // Clears the flag on every way out of the method, the early return included.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{_selectingPtzOverlayTarget};
  const std::shared_ptr<model::DeviceDesktop>& desktop = slot.desktopModel;
  if (!desktop) return;
  auto& st = state();
  const std::string deviceId = desktop->ownDevice().id;
  const auto entries = services_.devices->filteredDevices();
  int row = -1;
  for (size_t k = 0; k < entries.size(); ++k) {
    if (entries[k] && entries[k]->ownDevice().id == deviceId) {
      row = static_cast<int>(k);
      break;
    }
  }
  // The filter of the list may hide the device. Then no row can be selected, and just the cell
  // itself is marked.
  if (row < 0) {
    sync().selectedVideoIndex.update([&](auto& map) { map[widgets::kLivePlayType] = {slot.globalIndex}; });
    st.selectedItems.set({slot.globalIndex});
  } else {
    const auto& entry = entries[static_cast<size_t>(row)];
    if (desktop->isNvr) {
      syncSelectSubItems(entry, row, slot.channel, true, slot.globalIndex);
    } else {
      syncSelectItems(entry->ownDeviceModel(), row, true, slot.globalIndex);
    }
    services_.devices->scrollToSelectedDevice(row);
  }
  // These are set before deviceModel, so whatever reacts to the new device already finds the
  // matching NVR state and channel.
  st.selectedTextureIndex.set(slot.globalIndex);
  st.isNVR.set(desktop->isNvr);
  st.realNVRCamera.set(desktop->isNvr ? slot.channel : -1);
  if (desktop->isNvr) {
    device::GlobalData::instance().nvrCurrentData[deviceId] = slot.channel;
    desktop->deviceLiveSelectedNvrChannel.set(slot.channel);
  } else if (desktop->currentMotorId.value() != slot.motor) {
    desktop->currentMotorId.set(slot.motor);
  }
  // With the same object selected the pointer does not change although the channel or motor may
  // have, so a refresh is used to report it.
  if (st.deviceModel.value() == desktop) {
    st.deviceModel.refresh();
  } else {
    st.deviceModel.set(desktop);
  }
}

}  // namespace pages
