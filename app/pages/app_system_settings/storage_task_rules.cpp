/*
 * Ties the storage folders to the tasks that use them: whether a running task forbids a change,
 * which text refuses it, and who must be told once a folder has changed. The device list and the
 * play controls are looked up in the global locator on each call. One that is not registered
 * counts as having no tasks and nothing to refresh.
 */
#include "pages/app_system_settings/storage_task_rules.h"

#include <exception>

#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "pages/services/page_controls.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages::system_settings {

using services::AppStorageDirectoryType;

namespace {

widgets::AppDeviceLogic* deviceList() {
  auto& locator = core::Locator::global();
  return locator.isRegistered<widgets::AppDeviceLogic>() ? locator.tryFind<widgets::AppDeviceLogic>() : nullptr;
}

// Downloads are not told apart by folder type, so a single device downloading blocks the local and
// the cloud video folder alike.
bool deviceCacheDownloadRunning() {
  auto* devices = deviceList();
  if (!devices) return false;
  for (const auto& desktop : devices->state().desktopDevices.value())
    if (desktop && desktop->isCacheDownloadTaskRunning()) return true;
  return false;
}

template <typename Control>
Control* registered() {
  auto& locator = core::Locator::global();
  return locator.isRegistered<Control>() ? locator.tryFind<Control>() : nullptr;
}

}  // namespace

bool isStorageTaskRunning(AppStorageDirectoryType type) {
  switch (type) {
    // Snapshots are never refused, which is why storageTaskRefusalText has no text for them.
    case AppStorageDirectoryType::snapshot:
      return false;
    case AppStorageDirectoryType::localVideoCache:
      if (auto* local = registered<ILocalPlayControl>(); local && local->localCacheTasks().any()) return true;
      return deviceCacheDownloadRunning();
    case AppStorageDirectoryType::cloudVideoCache:
      if (auto* cloud = registered<ICloudPlayControl>(); cloud && cloud->cloudCacheTasks().any()) return true;
      return deviceCacheDownloadRunning();
  }
  return false;
}

QString storageTaskRefusalText(AppStorageDirectoryType type) {
  switch (type) {
    case AppStorageDirectoryType::snapshot:
      return {};
    case AppStorageDirectoryType::localVideoCache:
      return shell::trKey("本地视频缓存或导出任务正在进行，请完成或取消后再修改目录");
    case AppStorageDirectoryType::cloudVideoCache:
      return shell::trKey("云回放缓存或导出任务正在进行，请完成或取消后再修改目录");
  }
  return {};
}

// A standard exception is logged and goes no further: the folder has already changed by now, so
// the caller still lists the sizes and reports success.
QCoro::Task<void> syncStorageDirectoryChange(AppStorageDirectoryType type) {
  try {
    const bool cloud = type == AppStorageDirectoryType::cloudVideoCache;
    const bool local = type == AppStorageDirectoryType::localVideoCache;
    // Runs for each type; for snapshot both flags are false and no control is refreshed. For the
    // video types it comes before the awaited refresh.
    if (auto* devices = deviceList()) devices->invalidateRecordLocalDir(cloud, local);
    if (cloud) {
      if (auto* control = registered<ICloudPlayControl>()) co_await control->refreshCloudStorageDirectory();
    } else if (local) {
      if (auto* control = registered<ILocalPlayControl>()) co_await control->refreshLocalStorageDirectory();
    }
  } catch (const std::exception& error) {
    KQLog::error(std::string("刷新缓存目录运行时状态失败: ") + error.what() + "\n");
  }
}

}  // namespace pages::system_settings
