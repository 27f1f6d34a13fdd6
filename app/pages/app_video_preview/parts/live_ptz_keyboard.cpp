// PTZ by keyboard on the live page: the bound keys held down move the selected device,
// seen through a cell that shows it. The last key still held decides the direction;
// one start per hold, one stop when the last key is let go or control ends.
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>

#include "core/coro.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/parts/control_joystick_logic.h"
#include "pages/app_video_preview/parts/live_ptz_targets.h"
#include "pages/app_video_preview/ptz/ptz_keyboard_input.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

namespace app_video_preview_ptz_keys {

constexpr int64_t kMultiMotorKeys = 6;

void appendUnique(std::vector<int>& candidates, int index) {
  if (std::find(candidates.begin(), candidates.end(), index) == candidates.end()) candidates.push_back(index);
}

}  // namespace app_video_preview_ptz_keys

using namespace app_video_preview_ptz_keys;

bool LivePtzTargets::handlePtzKeyboardEvent(const QKeyEvent& event) {
  const PtzKeyInput input = ptzKeyInputOf(event);
  const auto held = [&] {
    return input.keyId &&
           std::find(_pressedPtzKeyIds.begin(), _pressedPtzKeyIds.end(), *input.keyId) != _pressedPtzKeyIds.end();
  };
  switch (input.kind) {
    case PtzKeyEventKind::up:
      if (!held()) return false;
      std::erase(_pressedPtzKeyIds, *input.keyId);
      _applyLatestPtzKeyboardDirection();
      return true;
    case PtzKeyEventKind::repeat:
      return held();  // held bound keys swallow their repeats
    case PtzKeyEventKind::other:
      return false;
    case PtzKeyEventKind::down:
      break;
  }
  if (!input.keyId || state().isPtzKeyBindingDialogOpen.value() || _isEditableTextFocused()) return false;
  auto target = _resolvePtzKeyboardTarget();
  if (!target) return false;
  const PtzKeyboardProfile profile = PtzKeyboardSettings(settingsBox_).resolve(target->deviceId);
  if (!profile.enabled || !profile.actionForKeyId(*input.keyId)) return false;

  cancelPtzOverlayControl();
  if (_ptzKeyboardTarget && !_ptzKeyboardTarget->isSameTarget(*target)) cancelPtzKeyboardControl();
  if (!_ptzKeyboardTarget) _ptzKeyboardTarget = std::move(target);
  // The profile of the first press holds until control ends.
  if (!_activePtzKeyboardProfile) _activePtzKeyboardProfile = profile;
  if (!held()) _pressedPtzKeyIds.push_back(*input.keyId);
  _applyLatestPtzKeyboardDirection();
  return true;
}

std::optional<PtzControlTarget> LivePtzTargets::_resolvePtzKeyboardTarget() const {
  const auto& st = state();
  if (LivePageSources::sync().activePlayMode.value() != widgets::DesktopPlayMode::livePlayMode) return std::nullopt;
  const auto selected = st.deviceModel.value();
  if (!selected || st.isPtzAdjust.value()) return std::nullopt;
  const std::string& selectedId = selected->ownDevice().id;
  const int channel = st.realNVRCamera.value();
  if (selected->isNvr && channel < 0) return std::nullopt;

  std::vector<int> candidates;
  const int focused = st.selectedTextureIndex.value();
  if (focused >= 0 && focused < static_cast<int>(st.textureIds.value().size())) candidates.push_back(focused);
  for (const int index : st.selectedItems.value()) appendUnique(candidates, index);

  for (const int index : candidates) {
    const auto slot = _resolvePtzOverlaySlot(index);
    if (!slot || !slot->desktopModel || slot->desktopModel->ownDevice().id != selectedId) continue;
    if (slot->desktopModel->isNvr != selected->isNvr || (selected->isNvr && slot->channel != channel)) continue;
    PtzControlTarget target = buildPtzControlTarget(*slot);
    // The motor chosen in the PTZ panel wins over the cell's.
    if (!selected->isNvr && selected->ownDevice().supportMultiMotor.value() == kMultiMotorKeys)
      target.motor = static_cast<int>(std::clamp<int64_t>(selected->currentMotorId.value(), 0, 2));
    return target;
  }
  return std::nullopt;
}

void LivePtzTargets::_applyLatestPtzKeyboardDirection() {
  if (!_ptzKeyboardTarget || !_activePtzKeyboardProfile || _pressedPtzKeyIds.empty()) {
    cancelPtzKeyboardControl();
    return;
  }
  const auto now = _resolvePtzKeyboardTarget();
  if (!now || !now->isSameTarget(*_ptzKeyboardTarget)) {
    cancelPtzKeyboardControl();
    return;
  }
  const auto direction = _directionForPtzAction(_activePtzKeyboardProfile->actionForKeyId(_pressedPtzKeyIds.back()));
  if (!direction || *direction == _activePtzKeyboardDirection) return;
  joystick_.handleListener(*direction, _ptzKeyboardTarget->motor, _ptzKeyboardTarget->capabilityDevice.get());
  _activePtzKeyboardDirection = state().preDirection;
  state().ptzControlDirection.set(_activePtzKeyboardDirection);
}

std::optional<DirectionMovement> LivePtzTargets::_directionForPtzAction(std::optional<PtzKeyboardAction> action) {
  if (!action) return std::nullopt;
  switch (*action) {
    case PtzKeyboardAction::up: return DirectionMovement::up;
    case PtzKeyboardAction::down: return DirectionMovement::down;
    case PtzKeyboardAction::left: return DirectionMovement::left;
    case PtzKeyboardAction::right: return DirectionMovement::right;
  }
  return std::nullopt;
}

bool LivePtzTargets::_isEditableTextFocused() { return isInsideEditableText(QApplication::focusWidget()); }

void LivePtzTargets::cancelPtzKeyboardControl() {
  const auto target = std::move(_ptzKeyboardTarget);
  const DirectionMovement direction = _activePtzKeyboardDirection;
  _pressedPtzKeyIds.clear();
  _ptzKeyboardTarget.reset();
  _activePtzKeyboardProfile.reset();
  _activePtzKeyboardDirection = DirectionMovement::center;
  state().preDirection = DirectionMovement::center;
  state().ptzControlDirection.set(DirectionMovement::center);
  if (!target || direction == DirectionMovement::center) return;
  core::launch(joystick_.stopPtzMovementForTarget(target->currBinocular, target->device, direction, target->isNvr, target->motor,
                                        target->nvrChannel),
               "PTZ keyboard stop");
}

void LivePtzTargets::cancelForDevice(const std::string& deviceId, std::optional<int> channel) {
  const auto moves = [&](const std::optional<PtzControlTarget>& target) {
    return target && target->deviceId == deviceId && (!channel || target->nvrChannel == *channel);
  };
  if (moves(_ptzKeyboardTarget)) cancelPtzKeyboardControl();
  if (moves(_ptzOverlayTarget)) cancelPtzOverlayControl();
}

}  // namespace pages
