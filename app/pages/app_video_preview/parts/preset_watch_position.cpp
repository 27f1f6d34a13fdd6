// The preset sheet's modes and watch position: the edit and watch-position buttons,
// the watch-position question, and the pictures and watch position of a newly
// selected device.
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

// ---- modes and the watch position ----

void PresetSheetLogic::onClickPresetEditButton() {
  auto& st = state();
  if (!st.isPresetEdit.value() && st.isCruising.value()) {
    presetSnack(kPresetCruiseBusy);
    return;
  }
  st.isPresetEdit.set(!st.isPresetEdit.value());
  if (st.isPresetEdit.value()) st.isKanshouEdit.set(false);
}

void PresetSheetLogic::onClickKanshouEdit() {
  auto& st = state();
  if (!st.isKanshouEdit.value() && st.isCruising.value()) {
    presetSnack(kPresetCruiseBusy);
    return;
  }
  if (st.presetData.empty()) {
    core::launch(_showKanshouSetting(), "watch position notice");
    return;
  }
  st.isKanshouEdit.set(!st.isKanshouEdit.value());
  if (st.isKanshouEdit.value()) st.isPresetEdit.set(false);
}

QCoro::Task<void> PresetSheetLogic::_showKanshouSetting() {
  auto asking = askPresetQuestion(presetQuestion, "需要先设置常看位后，才能设置看守位", QString(), "知道了");
  (void)co_await std::move(asking);
}

QCoro::Task<void> PresetSheetLogic::_showKanshouAlert(int slot) {
  auto self = core::guard(this);
  auto& st = state();
  const QString title = shell::trKey("将常看位@name设置为看守位").replace("@name", QString::number(slot + 1));
  auto asking = askPresetQuestion(presetQuestion, title, "取消", "确定");
  const auto answer = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self);
  const auto selected = st.deviceModel.value();
  const std::string id = getPresetUid().value_or(selected ? selected->ownDevice().id : std::string());
  auto* devices = core::tryFind<model::IDeviceProvider>();
  if (answer == true) {
    const int number = slot + 1;
    auto setting =
        presetCommand(st, NvrPtzCommand::watchPosition, number, [number](model::IMotorProvider& m, model::ModelPtr d) {
          return m.configCameraSensorGuard(number, std::move(d));
        });
    const bool set = co_await std::move(setting);
    CORE_GUARD_OR_RETURN(self);
    if (!set) co_return;
    if (devices != nullptr) {
      auto storing = devices->configDeviceKanShou(id, model::Json(number));
      (void)co_await std::move(storing);
      CORE_GUARD_OR_RETURN(self);
    }
    st.isKanshouEdit.set(false);
    co_return;
  }
  if (devices == nullptr) {
    st.kanshouIndex.set(0);
    co_return;
  }
  auto reading = devices->getDeviceKanShou(id);
  const auto stored = co_await std::move(reading);
  CORE_GUARD_OR_RETURN(self);
  st.kanshouIndex.set(int(stored.value_or(0)));
}

// ---- pictures and the watch position of a newly selected device ----

namespace app_video_preview_presets {

// Downloads the cloud pictures whose preset number passes `wanted` (1-based) to their
// slots; none are fetched for flags that say the slot is unset.
QCoro::Task<void> fetchCloudPictures(QPointer<PresetSheetLogic> self, std::string uid,
                                     std::function<bool(int number)> wanted) {
  auto* devices = core::tryFind<model::IDeviceProvider>();
  if (devices == nullptr || !self) co_return;
  self->state().isLoadingPreset.set(true);
  auto asking = devices->requestPresetImage(model::Json(uid));
  const auto answer = co_await std::move(asking);
  if (!self) co_return;
  self->state().isLoadingPreset.set(false);
  if (!answer) co_return;
  const QString root = presetDocumentsRoot();
  for (const auto& [key, url] : *answer) {
    const auto number = cloudPresetNumber(key);
    if (!number || *number > kPresetSlots || !url.is_string() || !wanted(*number)) continue;
    const auto path = presetPicturePath(root, uid, *number - 1);
    if (!path) continue;
    auto progress = [self](int64_t received, int64_t total) {
      if (self && total > 0 && received >= total) core::launch(self->_refreshPresetData(), "preset list");
    };
    auto downloading = downloadFileBytes(progress, *path, url.get<std::string>());
    const bool done = co_await std::move(downloading);
    if (!self) co_return;
    if (!done) KQLog::warn("预置位图片下载失败");
  }
}

}  // namespace app_video_preview_presets

QCoro::Task<void> PresetSheetLogic::_dealWithPresetWatchPosition() {
  auto self = core::guard(this);
  QPointer<PresetSheetLogic> weak(this);
  core::launch(preSyncPresetPosition(), "preset pictures pre-sync");
  auto& st = state();
  const auto uid = getPresetUid();
  const auto target = getPresetTargetDevice();
  const auto selected = st.deviceModel.value();
  if (!uid || !target || !selected) co_return;
  const model::DeviceModel& own = selected->ownDevice();
  if (offersWatchPosition(own.currentSystemVer.value(), own.support_ptz_guard.value())) {
    st.isSupportKanshou.set(true);
    int stored = 0;
    if (auto* devices = core::tryFind<model::IDeviceProvider>()) {
      auto reading = devices->getDeviceKanShou(*uid);
      const auto remembered = co_await std::move(reading);
      CORE_GUARD_OR_RETURN(self);
      stored = int(remembered.value_or(0));
    }
    st.kanshouIndex.set(stored);
  }
  const std::vector<std::string> flags = target->presetPositionList.value();
  auto fetching = fetchCloudPictures(weak, *uid, [flags](int number) {
    return !(flags.size() == size_t(kPresetSlots) && flags[size_t(number - 1)] == "0");
  });
  co_await std::move(fetching);
  CORE_GUARD_OR_RETURN(self);
  core::launch(_refreshPresetData(), "preset list");
  _presetDelayedActions.push_back(core::Clock::instance().singleShot(kPresetSyncDelay, this, [this] {
    core::launch(syncPresetPosition(), "preset pictures sync");
    core::launch(syncKanshouPosition(), "watch position sync");
  }));
}

namespace app_video_preview_presets {

// Removes the pictures of unset slots; true when one went.
bool removeUnsetPictures(const std::string& uid, const std::vector<std::string>& flags) {
  bool removed = false;
  const QString root = presetDocumentsRoot();
  for (int n = 0; n < kPresetSlots && size_t(n) < flags.size(); ++n) {
    if (flags[size_t(n)] != "0") continue;
    const auto path = presetPicturePath(root, uid, n);
    if (!path) continue;
    for (const QString& file : {*path, presetThumbnailPath(*path)})
      if (QFileInfo::exists(file)) removed = QFile::remove(file) || removed;
  }
  return removed;
}

}  // namespace app_video_preview_presets

QCoro::Task<void> PresetSheetLogic::preSyncPresetPosition() {
  const auto target = getPresetTargetDevice();
  const auto uid = getPresetUid();
  if (!target || !uid || !target->presetValue.value() || target->presetPositionList.size() != size_t(kPresetSlots))
    co_return;
  removeUnsetPictures(*uid, target->presetPositionList.value());
}

QCoro::Task<void> PresetSheetLogic::syncPresetPosition() {
  auto self = core::guard(this);
  QPointer<PresetSheetLogic> weak(this);
  const auto target = getPresetTargetDevice();
  const auto uid = getPresetUid();
  if (!target || !uid || !target->presetValue.value() || target->presetPositionList.size() != size_t(kPresetSlots))
    co_return;
  const std::vector<std::string> flags = target->presetPositionList.value();
  if (removeUnsetPictures(*uid, flags)) {
    QPixmapCache::clear();
    core::launch(_refreshPresetData(), "preset list");
  }
  const QString root = presetDocumentsRoot();
  for (int n = 0; n < kPresetSlots; ++n) {
    if (flags[size_t(n)] == "0") continue;
    const auto path = presetPicturePath(root, *uid, n);
    if (!path || QFileInfo::exists(*path)) continue;
    auto fetching = fetchCloudPictures(weak, *uid, [n](int number) { return number == n + 1; });
    co_await std::move(fetching);
    CORE_GUARD_OR_RETURN(self);
  }
}

QCoro::Task<void> PresetSheetLogic::syncKanshouPosition() {
  auto self = core::guard(this);
  auto& st = state();
  const auto target = getPresetTargetDevice();
  const auto uid = getPresetUid();
  if (!st.isSupportKanshou.value() || !target || !uid) co_return;
  const auto reported = target->watchPreset.value();
  if (!reported || st.kanshouIndex.value() == *reported) co_return;
  const int64_t number = *reported;
  st.kanshouIndex.set(int(number));
  auto sending =
      presetCommand(st, NvrPtzCommand::watchPosition, number, [number](model::IMotorProvider& m, model::ModelPtr d) {
        return m.configCameraSensorGuard(number, std::move(d));
      });
  const bool confirmed = co_await std::move(sending);
  CORE_GUARD_OR_RETURN(self);
  if (!confirmed) co_return;
  if (auto* devices = core::tryFind<model::IDeviceProvider>())
    sendPresetCommand(devices->configDeviceKanShou(*uid, model::Json(number)), "watch position store");
}

}  // namespace pages
