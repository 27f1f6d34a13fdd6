// The snapshot button of the live and replay cells: one JPEG of a cell in the user's
// snapshot folder, at most one request a second.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>

#include "core/clock.h"
#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "player_binding/app_player_desktop.h"
#include "services/storage/app_storage_directory_mapper.h"
#include "shell/startup/cross_platform_paths.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/app_device_logic_private.h"
#include "widgets/message_dialog/snack_messages.h"
#include "widgets/services/device_video_sync_service.h"

namespace widgets {

namespace device_list_snapshot {

// The cells of a device in the map of a play mode; empty for other modes.
std::vector<int64_t> cellsOf(DeviceVideoSyncService& sync, int mode, const std::string& deviceId) {
  const VideoCellMaps::CellsByDevice* map = mode == 0   ? &sync.deviceIdToVideoMapLivePlay
                                            : mode == 1 ? &sync.deviceIdToVideoMapRplay
                                            : mode == 2 ? &sync.deviceIdToVideoMapCloudRplay
                                                        : nullptr;
  if (map == nullptr) return {};
  const auto* cells = map->find(deviceId);
  return cells ? *cells : std::vector<int64_t>{};
}

QCoro::Task<void> openFolderLater(QString file) {
  co_await core::sleepFor(std::chrono::milliseconds(800));
  co_await shell::CrossPlatformPaths::openSnapshotDirectory(std::move(file));
}

}  // namespace device_list_snapshot

std::optional<std::string> AppDeviceLogic::snapshotFolder() {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) return std::nullopt;
  // The fixed path, made usable: a folder the user moved elsewhere is reached through it.
  const auto folder =
      services::AppStorageDirectoryMapper::ensureDirectory(services::AppStorageDirectoryType::snapshot, std::to_string(user->id));
  if (!folder) {
    KQLog::warn("snapshot folder not usable: " + folder.error->text(), "device");
    return std::nullopt;
  }
  return *folder.value;
}

QCoro::Task<void> AppDeviceLogic::snapshoot(int64_t cell, int mode) {
  using namespace device_list_snapshot;
  const QDateTime now = core::Clock::instance().now();
  if (d_->lastSnapshootTime && d_->lastSnapshootTime->msecsTo(now) < 1000) co_return;
  d_->lastSnapshootTime = now;

  auto& locator = core::Locator::global();
  if (!locator.isRegistered<DeviceVideoSyncService>()) co_return;
  auto& sync = locator.find<DeviceVideoSyncService>();
  std::string deviceId;
  if (const auto* replayDevice = sync.videoToDeviceMap.find(cell)) {
    deviceId = *replayDevice;
  } else if (auto control = sync.getVideoControlState(0, cell)) {
    deviceId = control->did.value().toStdString();
  }
  if (deviceId.empty()) co_return;
  const DesktopPtr entry = getDModelById(deviceId);
  if (!entry) co_return;
  const auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(entry->ownDevice().id);
  const int64_t clientPtr = info && info->device() ? info->device()->clientPtr().value_or(-1) : -1;
  if (clientPtr <= 0) co_return;

  int channel = -1;
  if (mode == 1 && entry->isNvr) {
    channel = getNvrCompatibleInfoById(deviceId).nvrIndex.value_or(-1);
  } else {
    const auto cells = cellsOf(sync, mode, deviceId);
    const auto at = std::find(cells.begin(), cells.end(), cell);
    if (at != cells.end()) channel = static_cast<int>(at - cells.begin());
  }
  if (channel < 0) co_return;

  auto self = core::guard(this);
  try {
    const auto folder = snapshotFolder();
    if (!folder) throw std::runtime_error("no snapshot folder for the signed-in user");
    if (!QDir().mkpath(QString::fromStdString(*folder))) throw std::runtime_error("cannot create " + *folder);
    const QString name =
        QStringLiteral("snapshot-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + ".jpg";
    const QString file = QDir(QString::fromStdString(*folder)).filePath(name);
    const auto reply = co_await player_binding::AppPlayerDesktop::instance().snapshot(clientPtr, mode, channel,
                                                                                      file.toStdString(), 1.0, true);
    CORE_GUARD_OR_RETURN(self);
    if (!reply.ok()) throw std::runtime_error(reply.errorCode + " " + reply.errorMessage);
    if (player_binding::isTrue(reply)) {
      (void)core::Snack::showTappable(
          shell::trKey("点击此处打开文件夹查看"), shell::trKey("截图成功"), std::chrono::seconds(4),
          [file] { core::launch(device_list_snapshot::openFolderLater(file), "snapshot folder"); });
    }
  } catch (const std::exception& error) {
    widgets::showGetSnackBar(shell::trKey("截图失败"));
    KQLog::error(std::string("object"), std::string("liveplay err:") + error.what());
  }
}

}  // namespace widgets
