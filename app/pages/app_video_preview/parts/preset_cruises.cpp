// The preset sheet's cruises: the cruise between the set
// presets, the vertical and horizontal cruises, the calibration of the head and the
// status poll that follows them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmapCache>
#include <chrono>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "device/basis_device.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/settings/motor_direction.h"
#include "model/records/plan_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_question_dialog.h"
#include "pages/app_video_preview/parts/preset_sheet_logic.h"
#include "pages/app_video_preview/parts/ptz_motor_control.h"
#include "pages/app_video_preview/ptz/preset_controller_support.h"
#include "pages/app_video_preview/ptz/preset_picture_download.h"
#include "pages/app_video_preview/ptz/preset_slots.h"
#include "player_binding/app_player_desktop.h"
#include "stores/device_entry.h"
#include "stores/device_manager.h"
#include "translations/tr.h"

namespace pages {

using namespace preset_controller;

// ---- cruises and calibration ----

QCoro::Task<void> PresetSheetLogic::onClickCruiseButton() {
  // Three outcomes after the checks: a device without isSupportPresetAuto gets a client-timed
  // round of visits, one with it gets a start or stop command, and a failed check changes no
  // cruise state. The calibration check comes before the edit modes are left, so a tap during
  // calibration leaves them on.
  auto& st = state();
  const auto selected = st.deviceModel.value();
  if (!selected || !presetDeviceConnected(selected->ownDevice())) co_return;
  if (st.isPtzAdjust.value()) {
    presetSnack(kPresetCalibrating);
    co_return;
  }
  st.isPresetEdit.set(false);
  st.isKanshouEdit.set(false);
  if (st.presetData.empty()) {
    presetSnack("请添加常看位后再使用");
    co_return;
  }
  model::DeviceModel& own = selected->ownDevice();
  if (presetLowBattery(own)) {
    presetSnack(kPresetLowBatteryText);
    co_return;
  }
  if (!own.isSupportPresetAuto.value()) {
    // The client visits the presets itself, 10 s apart; such a cruise cannot be stopped.
    if (st.isCruising.value()) {
      presetSnack("巡航中，无法取消");
      co_return;
    }
    st.isCruising.set(true);
    st.isHorizontal.set(false);
    st.isVertical.set(false);
    // The round works on a copy of the list, so presets added or deleted while it runs do not
    // change the visits already planned.
    const auto presets = st.presetData.value();
    auto& clock = core::Clock::instance();
    for (size_t k = 0; k < presets.size(); ++k) {
      // The preset's own index is sent, not k, because presetData leaves out empty slots: with
      // slots 0 and 3 set, k runs 0, 1 while the visits go to 0 and 3.
      const int slot = int(presets[k]->index);
      _presetDelayedActions.push_back(clock.singleShot(kPresetCruiseVisitInterval * int(k), this, [this, slot] {
        core::launch(_cameraToPreset(slot), "cruise visit");
      }));
    }
    // Clears the flag one interval after the last visit. With three presets at 10 s the visits
    // fall at 0, 10 and 20 s and the flag drops at 30 s.
    _presetDelayedActions.push_back(clock.singleShot(kPresetCruiseVisitInterval * int(presets.size()), this,
                                                     [this] { state().isCruising.set(false); }));
    co_return;
  }
  // Read once, before the flag is flipped below; the command, the flag and the status string must
  // all follow this same value.
  const bool stopping = st.isCruising.value();
  motors_._cameraControlMotor(stopping ? model::MotorDirection::stopPresetCruise : model::MotorDirection::startPresetCruise, 0);
  if (stopping) st.isSelectPreset.set(true);
  st.isCruising.set(!stopping);
  if (stopping) {
    own.presetCruiseStatus.set(std::string("0"));
  } else {
    // The cruises exclude one another, so starting this one drops the marks of the two axis
    // cruises.
    st.isHorizontal.set(false);
    st.isVertical.set(false);
    own.presetCruiseStatus.set(std::string("1"));
  }
  // Both a start and a stop schedule the poll, so the optimistic flag set above is later compared
  // with the device's own report. The action is kept in the list so that close() can cancel it.
  _presetDelayedActions.push_back(
      core::Clock::instance().singleShot(kPresetPollStartDelay, this, [this] { startQueryStatusTimer(); }));
}

// What differs between the two axis cruises. The member pointers let one function serve both: flag
// is the axis's own mark in the page state, other is the mark cleared when this axis starts, and
// status is the device model's string, "1" running and "0" stopped.
struct PresetSheetLogic::AxisCruise {
  model::MotorDirection start, stop;
  core::Rx<bool> AppVideoPreviewState::*flag;
  core::Rx<bool> AppVideoPreviewState::*other;
  core::Rx<std::optional<std::string>> model::DeviceModel::*status;
};

namespace app_video_preview_preset_cruises {

using AxisCruise = PresetSheetLogic::AxisCruise;

// In both tables flag and other must name opposite axes, and status must belong to the axis of
// flag, or a start would clear its own mark or report the wrong cruise.
constexpr AxisCruise kVerticalCruise{model::MotorDirection::vertical, model::MotorDirection::stopVertical,
                                     &AppVideoPreviewState::isVertical, &AppVideoPreviewState::isHorizontal,
                                     &model::DeviceModel::presetCruiseStatusV};
constexpr AxisCruise kHorizontalCruise{model::MotorDirection::horizontal, model::MotorDirection::stopHorizontal,
                                       &AppVideoPreviewState::isHorizontal, &AppVideoPreviewState::isVertical,
                                       &model::DeviceModel::presetCruiseStatusH};

}  // namespace app_video_preview_preset_cruises

using namespace app_video_preview_preset_cruises;

// Shared by the vertical and horizontal buttons. The flag follows the command only
// when one went out (a battery too low to move sends nothing and changes nothing).
void PresetSheetLogic::toggleAxisCruise(const AxisCruise& axis) {
  auto& st = state();
  const auto selected = st.deviceModel.value();
  if (!selected || !presetDeviceConnected(selected->ownDevice())) return;
  if (st.isPtzAdjust.value()) {
    presetSnack(kPresetCalibrating);
    return;
  }
  model::DeviceModel& own = selected->ownDevice();
  // The same tap starts or stops: the page's flag, not the device's report, decides which command
  // goes out.
  const bool running = (st.*axis.flag).value();
  if (presetLowBattery(own)) {
    presetSnack(kPresetLowBatteryText);
    return;
  }
  motors_._cameraControlMotor(running ? axis.stop : axis.start, 0);
  (st.*axis.flag).set(!running);
  // A stop touches only this axis. A start also clears the preset cruise and the other axis; for
  // example, tapping vertical while horizontal is marked leaves isVertical true and isHorizontal
  // false.
  if (running) {
    (own.*axis.status).set(std::string("0"));
  } else {
    st.isCruising.set(false);
    (st.*axis.other).set(false);
    (own.*axis.status).set(std::string("1"));
  }
}

// Nothing is awaited here; the co_return only makes the function a coroutine, so that it returns a
// task like the other button handlers.
QCoro::Task<void> PresetSheetLogic::onClickVerticalButton() {
  toggleAxisCruise(kVerticalCruise);
  co_return;
}

QCoro::Task<void> PresetSheetLogic::onClickHorizontalButton() {
  toggleAxisCruise(kHorizontalCruise);
  co_return;
}

// Calibration is marked only after the command was accepted. A timer of fixed length then clears
// the mark, so the page leaves calibration even if no status poll is running.
QCoro::Task<void> PresetSheetLogic::onClickPtzAdjust() {
  auto self = core::guard(this);
  auto& st = state();
  if (st.isPtzAdjust.value()) {
    presetSnack("云台矫正中，无法取消");
    co_return;
  }
  const auto selected = st.deviceModel.value();
  if (!selected) co_return;
  if (presetLowBattery(selected->ownDevice())) {
    presetSnack(kPresetLowBatteryText);
    co_return;
  }
  auto calibrating = presetCommand(st, NvrPtzCommand::calibrate, 0, [](model::IMotorProvider& m, model::ModelPtr d) {
    return m.cameraControlPtzCorrect(std::move(d));
  });
  const bool started = co_await std::move(calibrating);
  // The sheet may have been destroyed during the wait, so no member may be used before this check.
  CORE_GUARD_OR_RETURN(self);
  if (!started) co_return;
  _presetDelayedActions.push_back(
      core::Clock::instance().singleShot(kPresetCalibrationTime, this, [this] { state().isPtzAdjust.set(false); }));
  st.isPtzAdjust.set(true);
  // Calibration takes over the head, so no cruise may stay marked as running beside it.
  st.isCruising.set(false);
  st.isHorizontal.set(false);
  st.isVertical.set(false);
  // Written only when the device model already holds a calibration status; a model without one
  // keeps it empty.
  if (selected->ownDevice().ptzAdjust.value()) selected->ownDevice().ptzAdjust.set(std::string("1"));
}

// ---- status poll ----

void PresetSheetLogic::startQueryStatusTimer() {
  // The old timer ends before the new one is made, so repeated starts leave a single poll running.
  _queryTimer.cancel();
  _queryTimer = core::Clock::instance().repeating(kPresetPollInterval, this, [this] {
    // The selection is read anew at each tick, so the poll moves to another camera when the user
    // selects one, and a tick without a selection is skipped.
    const auto selected = state().deviceModel.value();
    if (!selected) return;
    const auto own = selected->ownDeviceModel();
    auto* settings = core::tryFind<model::IDeviceSettingProvider>();
    if (settings == nullptr) return;
    if (own->supportHumanDetect.value() == 1) core::launch(settings->getHumanTracking(own), "human tracking");
    // Stays empty when the device has no entry in isPlayings, which keeps "unknown" apart from
    // "not playing".
    std::optional<bool> playing;
    if (const auto found = state().isPlayings.find(own->id); found != state().isPlayings.end()) playing = found->second;
    // The lambda captures nothing and takes what it needs as parameters. A coroutine copies its
    // parameters into its own frame, while captures would die with the temporary lambda at the
    // first suspension.
    core::launch(
        [](QPointer<PresetSheetLogic> self, QCoro::Task<bool> status,
           std::shared_ptr<model::DeviceModel> device) -> QCoro::Task<void> {
          (void)co_await std::move(status);
          // The QPointer turns null when the sheet is destroyed, and the reply is then dropped.
          if (!self) co_return;
          auto& st = self->state();
          // The result of the status call is ignored; the page marks follow the fields of the
          // device model, read after the call has finished.
          followPresetReport(st.isVertical, device->presetCruiseStatusV.value());
          followPresetReport(st.isHorizontal, device->presetCruiseStatusH.value());
          const auto cruise = device->presetCruiseStatus.value();
          // Only the preset cruise's "0" ends the poll. An empty status does not equal "0", so the
          // poll goes on, and the two axis statuses have no say in it.
          followPresetReport(st.isCruising, cruise);
          // Cancelled, not forgotten: a later stop cancels it again harmlessly.
          if (cruise == "0") self->_queryTimer.cancel();
          followPresetReport(st.isPtzAdjust, device->ptzAdjust.value());
        }(QPointer<PresetSheetLogic>(this), settings->getStatus(own, playing), own),
        "preset status poll");
  });
}

void PresetSheetLogic::stopQueryStatusTimer() { _queryTimer.cancel(); }

// Only the poll ends here; the delayed actions stay pending until close().
void PresetSheetLogic::onPaused() { stopQueryStatusTimer(); }

}  // namespace pages
