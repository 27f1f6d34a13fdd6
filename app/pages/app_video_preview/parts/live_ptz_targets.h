// What the keyboard and the cells' overlay joysticks move on the live page: a live cell
// resolved to its pan-tilt camera (`PtzOverlaySlot`), the overlay control of one cell
// at a time, and keyboard control by the bound keys of the selected device. Both send
// through the joystick, and every way of ending control stops the movement of the
// camera that was moving. Owned by the page's controller; UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pages/app_video_preview/ptz/direction_movement.h"
#include "pages/app_video_preview/ptz/ptz_control_target.h"
#include "pages/app_video_preview/ptz/ptz_keyboard_input.h"

class QKeyEvent;

namespace core {
class KvStore;
}

namespace pages {

class AppVideoPreviewState;
class ControlJoystickLogic;
class LiveDeviceDirectory;
class LiveExtensionWindowContext;
class LiveRowSelection;

// What the targets are given: the page's state, the joystick they send through, the
// device list (its rows and entries), the settings box of the key bindings and the
// list's selection.
struct LivePtzTargetsNeeds {
  AppVideoPreviewState& state;
  ControlJoystickLogic& joystick;
  LiveDeviceDirectory& devices;
  core::KvStore* settingsBox = nullptr;
  LiveRowSelection& selection;
};

class LivePtzTargets final : public QObject {
  Q_OBJECT

 public:
  explicit LivePtzTargets(LivePtzTargetsNeeds needs);

  // ---- cells as PTZ slots ----
  // A cell of the main grid, or of an extension window, as a PTZ slot; none when the
  // cell offers no PTZ control.
  std::optional<PtzOverlaySlot> _resolvePtzOverlaySlot(int globalIndex) const;
  std::optional<PtzOverlaySlot> _resolveLiveExtensionPtzOverlaySlot(const LiveExtensionWindowContext& context,
                                                                    int localIndex) const;
  // The axes of a main-grid cell's overlay: none while the overlay switch is off or the
  // layout has more than 16 cells.
  std::optional<LivePtzOverlayCapabilities> ptzOverlayCapabilitiesForIndex(int globalIndex) const;

  // ---- overlay ----
  // A cell's overlay joystick reported a direction (center when released): the cell's
  // camera becomes the target and moves; center or a direction the cell cannot move
  // ends the overlay movement of that cell.
  void handlePtzOverlayDirection(int globalIndex, DirectionMovement direction);
  void handleLiveExtensionPtzOverlayDirection(const LiveExtensionWindowContext& context, int localIndex,
                                              DirectionMovement direction);
  // Ends overlay control (of `globalIndex` only, when given).
  void cancelPtzOverlayControl(std::optional<int> globalIndex = std::nullopt);
  // A press on an overlay joystick switches the grid's cell drags off until release.
  void setPtzOverlayPointerActive(bool active);
  // The pointer entered (left) a cell's overlay; leaving stops the cell's movement.
  void updatePtzOverlayHover(int globalIndex, bool hovering);
  // The cell whose overlay moves a camera now; -1 none.
  int activePtzOverlayIndex() const { return _activePtzOverlayIndex; }
  // True while an overlay makes its cell's device the selection: the page's reaction
  // to the selected device changing leaves overlay control on.
  bool selectingOverlayTarget() const { return _selectingPtzOverlayTarget; }

  // ---- keyboard ----
  // A key event of the page: true when a bound key of the selected device took it.
  bool handlePtzKeyboardEvent(const QKeyEvent& event);
  void cancelPtzKeyboardControl();
  bool hasKeyboardTarget() const { return _ptzKeyboardTarget.has_value(); }
  // The selected device seen through a cell that shows it (the focused cell first, then
  // the selected ones); none outside live play, during a calibration or without a cell.
  std::optional<PtzControlTarget> _resolvePtzKeyboardTarget() const;
  const std::vector<int64_t>& pressedPtzKeyIds() const { return _pressedPtzKeyIds; }
  DirectionMovement activePtzKeyboardDirection() const { return _activePtzKeyboardDirection; }
  // A text field has the focus: the keys are its own.
  static bool _isEditableTextFocused();

  // Ends keyboard and overlay control that move the device (of `channel` only, when
  // given: an NVR's channel).
  void cancelForDevice(const std::string& deviceId, std::optional<int> channel = std::nullopt);

 private:
  void _applyPtzOverlayDirection(int globalIndex, const std::optional<PtzOverlaySlot>& slot,
                                 std::optional<LivePtzOverlayCapabilities> capabilities, DirectionMovement direction);
  // Makes the slot's device (and NVR channel, and motor) the page's selection.
  void _syncPtzOverlaySelection(const PtzOverlaySlot& slot);
  // Moves in the direction of the last bound key still held, or ends keyboard control.
  void _applyLatestPtzKeyboardDirection();
  static std::optional<DirectionMovement> _directionForPtzAction(std::optional<PtzKeyboardAction> action);
  AppVideoPreviewState& state() const { return state_; }

  AppVideoPreviewState& state_;
  ControlJoystickLogic& joystick_;
  LiveDeviceDirectory& devices_;
  core::KvStore* settingsBox_;
  LiveRowSelection& selection_;
  // ---- overlay ----
  std::optional<PtzControlTarget> _ptzOverlayTarget;
  DirectionMovement _activePtzOverlayDirection = DirectionMovement::center;
  int _activePtzOverlayIndex = -1;
  bool _restorePtzOverlayDragDrop = false;
  bool _selectingPtzOverlayTarget = false;
  QPointer<QObject> _ptzOverlayPointerGrid;  // the grid whose drags a pressed overlay switched off
  // ---- keyboard ----
  std::vector<int64_t> _pressedPtzKeyIds;
  std::optional<PtzControlTarget> _ptzKeyboardTarget;
  DirectionMovement _activePtzKeyboardDirection = DirectionMovement::center;
  std::optional<PtzKeyboardProfile> _activePtzKeyboardProfile;
};

}  // namespace pages
