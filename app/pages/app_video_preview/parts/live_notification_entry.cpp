// Opening the live view of a device or NVR channel after the user clicked a desktop
// notification: the list's filters reset, the device waited for while the list loads,
// the row selected (an NVR's channel list opened), the view started when it does not
// play, and its cell focused.
#include <QString>
#include <chrono>

#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/nvr_channel_availability.h"
#include "pages/app_video_preview/parts/live_notification_entry.h"
#include "stores/device_manager.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {

namespace app_video_preview_notification {

constexpr int kLookups = 100;
constexpr std::chrono::milliseconds kLookupGap{160};
constexpr std::chrono::seconds kSecondFocus{2};
constexpr const char* kTag = "desktopNotification";

widgets::AppDeviceLogic* runningDeviceList() {
  auto& locator = core::Locator::global();
  return locator.isRegistered<widgets::AppDeviceLogic>() ? locator.tryFind<widgets::AppDeviceLogic>() : nullptr;
}

}  // namespace app_video_preview_notification

LiveNotificationEntry::LiveNotificationEntry(LiveNotificationNeeds needs)
    : state_(needs.state), devices_(needs.devices), page_(needs.page) {}

std::optional<LiveNotificationEntry::NotificationLiveTarget> LiveNotificationEntry::_normalizeNotificationLiveTarget(
    const std::string& deviceId, std::optional<int> channel) const {
  const std::string id = QString::fromStdString(deviceId).trimmed().toStdString();
  if (id.empty()) return std::nullopt;
  if (channel && *channel >= 0) return NotificationLiveTarget{id, channel};
  if (auto* list = app_video_preview_notification::runningDeviceList()) {
    const auto compatible = list->getNvrCompatibleInfoById(id);
    if (compatible.nvrIndex) return NotificationLiveTarget{compatible.mainId, compatible.nvrIndex};
  }
  return NotificationLiveTarget{id, std::nullopt};
}

void LiveNotificationEntry::_resetLiveDeviceListFilters(widgets::AppDeviceLogic& list) {
  list.state().searchKeyword.put(model::DesktopPlayMode::livePlayMode, std::string());
  list.state().deviceTypeFilter.set(std::string());
  list.state().selectedFilterId.set("all");
  (void)list.updateFilteredDevices();
}

int LiveNotificationEntry::_indexOfFilteredDesktopDevice(const widgets::AppDeviceLogic& list,
                                                         const std::string& deviceId) {
  const auto& shown = list.state().filteredDevices.value();
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] && shown[i]->ownDevice().id == deviceId) return static_cast<int>(i);
  }
  return -1;
}

QCoro::Task<std::shared_ptr<model::DeviceDesktop>> LiveNotificationEntry::_waitForDesktopDevice(std::string deviceId) {
  using namespace app_video_preview_notification;
  auto self = core::guard(this);
  for (int look = 0; look < kLookups; ++look) {
    if (auto entry = devices_.getDModelById(deviceId)) co_return entry;
    co_await core::sleepFor(kLookupGap);
    CORE_GUARD_OR_RETURN(self, std::shared_ptr<model::DeviceDesktop>());
  }
  co_return devices_.getDModelById(deviceId);
}

QCoro::Task<bool> LiveNotificationEntry::openLivePreviewFromNotification(std::string deviceId, int channel) {
  using namespace app_video_preview_notification;
  auto self = core::guard(this);
  const auto target =
      _normalizeNotificationLiveTarget(deviceId, channel >= 0 ? std::optional<int>(channel) : std::nullopt);
  if (!target) co_return false;
  const std::string id = target->deviceId;
  if (auto* list = runningDeviceList()) _resetLiveDeviceListFilters(*list);
  auto waiting = _waitForDesktopDevice(id);
  const std::shared_ptr<model::DeviceDesktop> entry = co_await std::move(waiting);
  CORE_GUARD_OR_RETURN(self, false);
  if (!entry) {
    KQLog::warn("通知点击定位直播失败，未找到设备: " + id, kTag);
    co_return false;
  }
  if (entry->isNvr && target->channel) {
    entry->ownDevice().isNvrRelayFold.set(false);
    entry->isExpandedNvr.set(true);
    const int k = *target->channel;
    const bool within = k >= 0 && k < static_cast<int>(entry->nvrList.size());
    if (!within || !entry->nvrList[static_cast<size_t>(k)]) {
      auto found = findNvrChannelModel(stores::DeviceManager::getInstance(), id, k);
      if (found && within) entry->nvrList[static_cast<size_t>(k)] = std::move(found);
    }
  }
  auto* list = runningDeviceList();
  const int index = list ? _indexOfFilteredDesktopDevice(*list, id) : -1;
  if (index < 0) {
    KQLog::warn("通知点击定位直播失败，设备被列表过滤: " + id, kTag);
    co_return false;
  }
  if (!entry->isNvr || !target->channel) {
    const bool playing = state_.cells.findLiveTextureId(id).has_value();
    auto selecting = page_.selectNotifiedRow(entry, index, !playing, std::nullopt);
    co_await std::move(selecting);
    CORE_GUARD_OR_RETURN(self, false);
    if (entry->isNvr && !playing) core::launch(page_.playAllNotifiedNvrChannels(entry), "notification play all");
  } else {
    const int k = *target->channel;
    auto selecting = page_.selectNotifiedRow(entry, index, false, k);
    co_await std::move(selecting);
    CORE_GUARD_OR_RETURN(self, false);
    if (!state_.cells.findLiveTextureId(id, k)) {
      if (auto* provider = core::tryFind<model::IDeviceProvider>()) {
        auto connecting = provider->connectDevice(entry->ownDeviceModel(), true);
        (void)co_await std::move(connecting);
        CORE_GUARD_OR_RETURN(self, false);
      }
      auto playing = page_.playNotifiedNvrChannel(entry, k);
      (void)co_await std::move(playing);
      CORE_GUARD_OR_RETURN(self, false);
    }
  }
  if (auto* shown = runningDeviceList()) shown->scrollToSelectedDevice(index);
  auto focusing = page_.focusNotifiedCell(id, target->channel);
  const bool focused = co_await std::move(focusing);
  CORE_GUARD_OR_RETURN(self, false);
  if (!focused) {
    const std::optional<int> again = target->channel;
    _notificationFocusTimer = core::Clock::instance().singleShot(kSecondFocus, this, [this, id, again] {
      core::launch(page_.focusNotifiedCell(id, again), "notification second focus");
    });
  }
  co_return true;
}

}  // namespace pages
