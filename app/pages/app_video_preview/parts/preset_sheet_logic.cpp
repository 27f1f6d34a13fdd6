// The preset sheet's slots: the five preset slots of the selected camera (or NVR
// channel) with their pictures. The modes and the watch position are
// preset_watch_position.cpp.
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

namespace app_video_preview_presets {}
using namespace preset_controller;
using namespace app_video_preview_presets;

// The state and the motor control are held by reference and must outlive this object. The player
// may be null, in which case no snapshot is taken.
PresetSheetLogic::PresetSheetLogic(AppVideoPreviewState& state, PtzMotorControl& motors,
                                   player_binding::AppPlayerDesktop* player)
    : state_(state), motors_(motors), player_(player) {}

PresetSheetLogic::~PresetSheetLogic() { close(); }

// Also run by the destructor, and harmless when repeated. The poll and the delayed actions capture
// this object, so they have to be cancelled before it goes away.
void PresetSheetLogic::close() {
  stopQueryStatusTimer();
  for (auto& action : _presetDelayedActions) action.cancel();
  _presetDelayedActions.clear();
}

// ---- target, storage id, pictures, position list ----

std::shared_ptr<model::DeviceModel> PresetSheetLogic::getPresetTargetDevice() const {
  // For a single camera the target is the selected device itself; for an NVR it is the channel at
  // realNVRCamera. Null means no selection, a negative channel or one past the end of nvrList, so
  // callers must check.
  const auto selected = state().deviceModel.value();
  if (!selected) return nullptr;
  if (!state().isNVR.value()) return selected->ownDeviceModel();
  const int channel = state().realNVRCamera.value();
  if (channel < 0 || size_t(channel) >= selected->nvrList.size()) return nullptr;
  return selected->nvrList[size_t(channel)];
}

std::optional<std::string> PresetSheetLogic::getPresetUid() const {
  // This id names the preset pictures both on disk and in the cloud calls. An NVR channel uses its
  // nvrId, or its plain id when nvrId is empty.
  const auto target = getPresetTargetDevice();
  if (!target) return std::nullopt;
  if (state().isNVR.value() && !target->nvrId.empty()) return target->nvrId;
  return target->id;
}

std::optional<QString> PresetSheetLogic::getPresetFilePath(const QString& documentsFolder, int position) const {
  const auto uid = getPresetUid();
  // An empty id gives no path, so that pictures are never stored or deleted under a nameless
  // device.
  if (!uid || uid->empty()) return std::nullopt;
  return presetPicturePath(documentsFolder, *uid, position);
}

void PresetSheetLogic::ensurePresetPositionList() {
  auto target = getPresetTargetDevice();
  // With no valid NVR channel the list of the selected device itself is used; _setPresetPosition
  // makes the same choice, so both work on one list.
  if (!target && state().deviceModel.value()) target = state().deviceModel.value()->ownDeviceModel();
  if (!target) return;
  auto& list = target->presetPositionList;
  // A list of full length is taken as it is and not rebuilt from presetValue.
  if (list.size() == size_t(kPresetSlots)) return;
  std::vector<std::string> positions = presetPositionsFromValue(target->presetValue.value());
  // Entries already in the list win over those decoded from presetValue. A list of "1" with
  // decoded positions 0,1,0,0,0 becomes 1,1,0,0,0.
  for (size_t n = 0; n < list.size() && n < positions.size(); ++n) positions[n] = list[n];
  list.assign(std::move(positions));
}

void PresetSheetLogic::_setPresetPosition(int slot, const std::string& value) {
  // The slot counts from 0; one outside the range is ignored, since it indexes the list below.
  if (slot < 0 || slot >= kPresetSlots) return;
  auto target = getPresetTargetDevice();
  if (!target && state().deviceModel.value()) target = state().deviceModel.value()->ownDeviceModel();
  if (!target) return;
  // Brings the list to full length first, because the update below writes by index without a
  // check.
  ensurePresetPositionList();
  target->presetPositionList.update([&](std::vector<std::string>& items) { items[size_t(slot)] = value; });
  // presetValue is rebuilt from the whole list after each change, so the two forms of the same
  // information stay in step.
  target->presetValue.set(presetValueFromPositions(target->presetPositionList.value()));
}

// The shown presets: a picture file per slot; an NVR channel's set slot without a
// picture shows the placeholder.
QCoro::Task<void> PresetSheetLogic::_refreshPresetData() {
  // Rebuilds the whole grid from the files on disk. Without an id the grid keeps what it showed
  // before.
  const auto uid = getPresetUid();
  if (!uid) co_return;
  const QString root = presetDocumentsRoot();
  const bool nvr = state().isNVR.value();
  std::vector<std::string> positions;
  // Only an NVR channel consults the positions. For a single camera the picture file alone decides
  // whether a slot counts as set.
  if (nvr) {
    ensurePresetPositionList();
    if (const auto target = getPresetTargetDevice()) positions = target->presetPositionList.value();
    std::string joined;
    for (const auto& p : positions) joined += p;
    KQLog::file(*uid + " presetCruisePoints " + joined, "livePLAY");
  }
  std::vector<std::shared_ptr<model::PresetModel>> shown;
  for (int n = 0; n < kPresetSlots; ++n) {
    const auto path = presetPicturePath(root, *uid, n);
    // A picture wins over the placeholder. For an NVR with positions 1,0,1,0,0 and a file for slot
    // 0 only, slot 0 shows its file, slot 2 the placeholder, and the others are left out. Each
    // entry carries its slot number because the gaps make its place in the list differ from it.
    if (path && QFileInfo::exists(*path)) {
      shown.push_back(std::make_shared<model::PresetModel>(path->toStdString(), n));
    } else if (nvr && size_t(n) < positions.size() && positions[size_t(n)] == "1") {
      shown.push_back(std::make_shared<model::PresetModel>(kPresetPlaceholderPicture, n));
    }
  }
  // Assigned in one go once complete, so observers do not see a half-built grid.
  state().presetData.assign(std::move(shown));
}

QCoro::Task<void> PresetSheetLogic::_refreshPresetDataProtrait() { return _refreshPresetData(); }

// Sends a single camera to a slot counted from 0. The battery is checked at each call, so a visit
// of a client-timed cruise is also dropped when the battery has run low since the start.
QCoro::Task<void> PresetSheetLogic::_cameraToPreset(int slot) {
  const auto selected = state().deviceModel.value();
  if (!selected) co_return;
  if (presetLowBattery(selected->ownDevice())) {
    presetSnack(kPresetLowBatteryText);
    co_return;
  }
  auto* motors = core::tryFind<model::IMotorProvider>();
  if (motors == nullptr) co_return;
  // The command is handed over without being awaited, so this task ends before the head has
  // arrived.
  sendPresetCommand(motors->toPresetLocation(slot, selected->ownDeviceModel()), "preset go-to");
}

// ---- taps on the grid ----

QCoro::Task<void> PresetSheetLogic::onClickPresetItem(int slot) {
  // One tap has four meanings, tested in this order: delete in edit mode, choose the watch
  // position in that mode, add a preset to an empty slot, or go to a set one. The guard is needed
  // because all but the last await replies.
  auto self = core::guard(this);
  auto& st = state();
  // A running cruise blocks taps except in edit mode, where presets can still be deleted.
  if (!st.isPresetEdit.value() && st.isCruising.value()) {
    presetSnack(kPresetCruiseBusy);
    co_return;
  }
  // Null when the slot shows no preset; further down that turns the tap into an add.
  const auto preset = presetOfSlot(st, slot);
  const auto selected = st.deviceModel.value();
  if (st.isPresetEdit.value()) {
    // Deleting: a preset used by the cruise line is asked about first.
    if (selected && selected->ownDevice().isSupportPresetCruise.value()) {
      const auto own = selected->ownDeviceModel();
      // A copy, so a refused question leaves the device's own line untouched.
      std::vector<std::shared_ptr<model::PresetCruiseLineModel>> line = own->actionPresetCruiseLine.value();
      // Cruise points are numbered from 1 and slots from 0, so slot 2 is looked up as num 3.
      const bool used = std::any_of(line.begin(), line.end(), [&](const auto& p) { return p && p->num == slot + 1; });
      if (used) {
        auto asking = askPresetCruiseDelete(presetQuestion);
        const auto answer = co_await std::move(asking);
        CORE_GUARD_OR_RETURN(self);
        // Anything other than a clear yes, such as a dismissed question, ends the deletion before
        // anything was sent.
        if (answer != true) co_return;
        // Null entries go too, which lets the loop below read each point without a check.
        std::erase_if(line, [&](const auto& p) { return !p || p->num == slot + 1; });
        model::JsonList points;
        for (const auto& p : line)
          points.push_back(model::Json{{"num", p->num}, {"speed", p->speed.value()}, {"time", p->time.value()}});
        if (auto* settings = core::tryFind<model::IDeviceSettingProvider>()) {
          auto setting = settings->setPresetCruiseLine(own, points);
          (void)co_await std::move(setting);
          CORE_GUARD_OR_RETURN(self);
          // The line is read back after the write, as the edited copy itself is not stored in the
          // model here.
          auto reading = settings->getPresetCruiseLine(own);
          (void)co_await std::move(reading);
          CORE_GUARD_OR_RETURN(self);
        }
      }
    }
    core::launch(cameraDeletePresetSnapshot(slot), "preset picture delete");
    // The two kinds of device count differently: the NVR command gets slot + 1, the camera call
    // the bare slot. Slot 2 goes out as 3 to an NVR and as 2 to a camera.
    auto deleting = presetCommand(
        st, NvrPtzCommand::deletePreset, slot + 1,
        [slot](model::IMotorProvider& m, model::ModelPtr d) { return m.deletePresetLocation(slot, std::move(d)); });
    const bool deleted = co_await std::move(deleting);
    CORE_GUARD_OR_RETURN(self);
    if (deleted) _setPresetPosition(slot, "0");
    if (selected && selected->ownDevice().isSupportPresetCruise.value()) {
      const auto own = selected->ownDeviceModel();
      if (auto* settings = core::tryFind<model::IDeviceSettingProvider>()) {
        auto reading = settings->getPresetCruiseLinePoints(own);
        (void)co_await std::move(reading);
        CORE_GUARD_OR_RETURN(self);
        const auto& cruisePoints = own->presetCruisePoints.value();
        // With no point left set, the cruise plan has nothing to visit, so it is switched off in
        // the model and overwritten with zeros on the device. An empty list counts as none set as
        // well.
        if (std::none_of(cruisePoints.begin(), cruisePoints.end(), [](int64_t p) { return p == 1; })) {
          own->presetCruisePlanEnable.set(0);
          auto clearing = settings->setPresetCruisePlan(own, model::JsonList(kPresetCruisePlanWords, model::Json(0)),
                                                        model::Json(0));
          (void)co_await std::move(clearing);
          CORE_GUARD_OR_RETURN(self);
        }
      }
    }
    // Once the last preset is gone nothing is left to delete, so edit mode ends by itself.
    if (st.presetData.empty()) st.isPresetEdit.set(false);
    // kanshouIndex is the slot plus 1, with 0 for none. Deleting the preset that serves as watch
    // position must also clear that position, or it would point to an empty slot.
    if (st.isSupportKanshou.value() && st.kanshouIndex.value() == slot + 1) {
      st.kanshouIndex.set(0);
      // Taken before the wait, so that a channel switched meanwhile does not change which stored
      // position is forgotten.
      const std::string id = getPresetUid().value_or(selected ? selected->ownDevice().id : std::string());
      auto* devices = core::tryFind<model::IDeviceProvider>();
      auto clearing = presetCommand(
          st, NvrPtzCommand::watchPosition, 0,
          [](model::IMotorProvider& m, model::ModelPtr d) { return m.configCameraSensorGuard(0, std::move(d)); });
      const bool cleared = co_await std::move(clearing);
      CORE_GUARD_OR_RETURN(self);
      // An NVR forgets the stored position whatever the NVR answered.
      if (devices != nullptr && (cleared || st.isNVR.value())) {
        const std::string forget = st.isNVR.value() ? id : (selected ? selected->ownDevice().id : id);
        auto forgetting = devices->configDeviceKanShou(forget, model::Json());
        (void)co_await std::move(forgetting);
      }
    }
    co_return;
  }
  if (st.isKanshouEdit.value()) {
    // An empty slot cannot become the watch position.
    if (!preset) co_return;
    st.kanshouIndex.set(slot + 1);
    auto showing = _showKanshouAlert(slot);
    co_await std::move(showing);
    co_return;
  }
  if (!preset) {
    // Adding a preset: stored on the device, then its picture taken and uploaded.
    if (st.isUploadingPreset.value()) {
      presetSnack("常看位图片上传中，请稍等");
      co_return;
    }
    st.isUploadingPreset.set(true);
    st.uploadingPresetIndex.set(slot);
    auto storing = presetCommand(
        st, NvrPtzCommand::storePreset, slot + 1,
        [slot](model::IMotorProvider& m, model::ModelPtr d) { return m.setPresetLocation(slot, std::move(d)); });
    const bool stored = co_await std::move(storing);
    CORE_GUARD_OR_RETURN(self);
    // If storing failed, no picture is taken, but the uploading marks below are still cleared;
    // otherwise the next add would be refused.
    if (stored) {
      _setPresetPosition(slot, "1");
      auto taking = _cameraAddPresetSnapshot(slot);
      co_await std::move(taking);
      CORE_GUARD_OR_RETURN(self);
    }
    st.isUploadingPreset.set(false);
    st.uploadingPresetIndex.set(kNoUploadingPreset);
    co_return;
  }
  // Going to the preset.
  st.isSelectPreset.set(true);
  // Each tap takes a new number, and a timer acts only if its number is still the latest. After
  // taps 4 and 5 the timer of tap 4 does nothing, so the second selection keeps its full hold
  // time.
  const int tick = ++_presetSelectionTick;
  _presetDelayedActions.push_back(core::Clock::instance().singleShot(kPresetSelectionHold, this, [this, tick] {
    if (tick != _presetSelectionTick) return;
    state().isSelectPreset.set(false);
    state().isSelectPresetIndex.set(0);
  }));
  // Only for a device model that holds a current cruise position; the mark notes that the
  // selection came from a tap and expires with the same tick rule.
  if (selected && selected->ownDevice().currentCruisePosition.value()) {
    st.isSelectPresetByUser.set(true);
    _presetDelayedActions.push_back(core::Clock::instance().singleShot(kPresetSelectionHold, this, [this, tick] {
      if (tick == _presetSelectionTick) state().isSelectPresetByUser.set(false);
    }));
  }
  st.isSelectPresetIndex.set(slot);
  if (st.isNVR.value()) {
    // No camera call is supplied, as this branch is reached for an NVR only.
    sendPresetCommand(presetCommand(st, NvrPtzCommand::toPreset, slot + 1, nullptr), "NVR preset go-to");
  } else {
    core::launch(_cameraToPreset(slot), "preset go-to");
  }
}

// ---- pictures ----

QCoro::Task<void> PresetSheetLogic::_cameraAddPresetSnapshot(int slot) {
  // Takes the picture through the open player session, waits until the file has content, uploads
  // it and refreshes the grid. Without a usable session it skips the picture but still refreshes.
  auto self = core::guard(this);
  auto& st = state();
  const auto selected = st.deviceModel.value();
  const auto uid = getPresetUid();
  const auto path = getPresetFilePath(presetDocumentsRoot(), slot);
  bool pictureTaken = false;
  if (selected && uid && path) {
    const std::string deviceId = selected->ownDevice().id;
    const auto entry = stores::DeviceManager::getInstance().getDeviceInfo(deviceId);
    if (!entry) co_return;
    // A missing session becomes -1 and so fails the handle >= 1 test below.
    const int64_t handle = entry->sessionHandle().value_or(-1);
    const int channel = st.isNVR.value() ? st.realNVRCamera.value() : 0;
    if (channel < 0) co_return;
    if (handle >= 1 && player_ != nullptr) {
      if (!QDir().mkpath(QFileInfo(*path).absolutePath())) {
        KQLog::file("AddPresetSnapshot err : cannot make the picture folder", "livePLAY");
      } else {
        // The old picture has to go first, or the check below would take it for the new one.
        removePresetFile(*path);
        auto saving = player_->snapshot(handle, 0, channel, path->toStdString(), kPresetSnapshotScale);
        const auto reply = co_await std::move(saving);
        CORE_GUARD_OR_RETURN(self);
        // An error reply is only logged; the file check still runs and alone decides whether there
        // is a picture.
        if (!reply.ok()) KQLog::file("AddPresetSnapshot err : " + reply.errorMessage, "livePLAY");
        for (int check = 0; check < kPresetSnapshotChecks && !pictureTaken; ++check) {
          auto waiting = core::sleepFor(kPresetSnapshotCheckInterval);
          co_await std::move(waiting);
          CORE_GUARD_OR_RETURN(self);
          const QFileInfo file(*path);
          // The size is tested as well, because a file can exist before its content has been
          // written.
          pictureTaken = file.exists() && file.size() > 0;
        }
        if (!pictureTaken) KQLog::file("AddPresetSnapshot err : no picture within 5 s", "livePLAY");
      }
    }
    if (pictureTaken) {
      if (auto* devices = core::tryFind<model::IDeviceProvider>()) {
        auto uploading = devices->requestPresetTokenUpload(*uid, std::to_string(slot), path->toStdString());
        (void)co_await std::move(uploading);
        CORE_GUARD_OR_RETURN(self);
      }
    }
  }
  // Done even when no picture was taken, so that the refresh below shows the NVR slot with the
  // placeholder rather than leaving it out.
  if (st.isNVR.value()) _setPresetPosition(slot, "1");
  auto refreshing = _refreshPresetDataProtrait();
  co_await std::move(refreshing);
}

// Removes the local picture and its thumbnail at once and asks the cloud to delete its copy
// without waiting for the answer, so the grid refreshes without the network.
QCoro::Task<void> PresetSheetLogic::cameraDeletePresetSnapshot(int slot) {
  const auto uid = getPresetUid();
  if (!uid) co_return;
  if (const auto path = getPresetFilePath(presetDocumentsRoot(), slot)) {
    removePresetFile(*path);
    removePresetFile(presetThumbnailPath(*path));
  }
  if (auto* devices = core::tryFind<model::IDeviceProvider>())
    core::launch(
        [](QCoro::Task<model::IDeviceProvider::OptionalInt> task) -> QCoro::Task<void> {
          (void)co_await std::move(task);
        }(devices->requestDeletePresetImage(model::Json(*uid), std::to_string(slot))),
        "cloud preset delete");
  // Paths are reused per slot, so a cached pixmap could otherwise show the deleted picture for a
  // new preset. This empties the cache of the whole application, not just this entry.
  QPixmapCache::clear();
  // Must come before the refresh: a position still at "1" without a file would bring the slot back
  // as a placeholder.
  if (state().isNVR.value()) _setPresetPosition(slot, "0");
  auto refreshing = _refreshPresetDataProtrait();
  co_await std::move(refreshing);
}

}  // namespace pages
