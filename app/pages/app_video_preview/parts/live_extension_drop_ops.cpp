/*
 * Carries out the drop's operations by passing them to the live page's parts, with no state of its
 * own beyond those references. Most methods are plain forwards; those that touch the settings box
 * or the player also turn a missing object or a failed answer into nullopt or a logged warning. A
 * drop therefore goes on when a preference cannot be saved, and a position save skips a device
 * whose positions cannot be read.
 */
#include "pages/app_video_preview/parts/live_extension_drop_ops.h"

#include "core/kv_store.h"
#include "device/camera_device/camera_device.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/main_cell_allocator.h"
#include "pages/app_video_preview/packed_int32_dynamic.h"
#include "pages/app_video_preview/parts/live_drops.h"
#include "pages/app_video_preview/parts/live_notification_entry.h"
#include "pages/app_video_preview/parts/live_resolution_logic.h"
#include "pages/app_video_preview/saved_live_positions.h"
#include "player_binding/app_player_desktop.h"
#include "stores/device_manager.h"

namespace pages {

// The forced refresh updates the same saved-positions object that the two position checks below
// ask.
QCoro::Task<void> LiveExtensionControllerDrops::refreshSavedPositions() { return parts_.saved.refreshSnapshot(true); }

bool LiveExtensionControllerDrops::isSavedPositionReservedByAnotherOwner(int position, const std::string& deviceId,
                                                                         int channel) const {
  return parts_.saved.isSavedPositionReservedByAnotherOwner(position, deviceId, channel);
}

std::set<int> LiveExtensionControllerDrops::blockedSavedPositionsForDevice(
    const std::string& deviceId, const std::optional<std::set<int>>& ownChannels) const {
  return parts_.saved.blockedSavedPositionsForDevice(deviceId, ownChannels);
}

std::optional<LiveSavedPositionConflictAction> LiveExtensionControllerDrops::rememberedConflictAction() const {
  auto* box = parts_.savedSource.settingsBox();
  // With no settings box there is no remembered choice, so a conflicting drop without its own
  // choice asks for confirmation.
  return box ? SavedPositionConflictPolicy(*box).remembered() : std::nullopt;
}

void LiveExtensionControllerDrops::rememberConflictAction(LiveSavedPositionConflictAction action) {
  auto* box = parts_.savedSource.settingsBox();
  // The null check has to come first, as the policy is built on the box itself. A failure is
  // logged and not reported to the caller, which still carries out the choice for this drop.
  if (!box || !SavedPositionConflictPolicy(*box).remember(action)) KQLog::warn("保存拖放冲突选择失败");
}

QCoro::Task<std::shared_ptr<model::DeviceDesktop>> LiveExtensionControllerDrops::waitForDesktopDevice(
    std::string deviceId) {
  return parts_.notificationEntry._waitForDesktopDevice(std::move(deviceId));
}

QCoro::Task<uint64_t> LiveExtensionControllerDrops::missingNvrChannels(std::shared_ptr<model::DeviceDesktop> nvr,
                                                                      LivePreviewDragPayload payload) {
  // The shared pointer and the payload are passed on by move, so the called task receives its own
  // values and not references to this call's parameters.
  return parts_.drops._missingNvrChannelsOfPayload(std::move(nvr), std::move(payload));
}

QCoro::Task<bool> LiveExtensionControllerDrops::confirmNvrMainStreamIfNeeded(std::shared_ptr<model::DeviceDesktop> nvr,
                                                                             uint64_t liveMask) {
  return parts_.resolution._confirmNvrMainStreamIfNeeded(std::move(nvr), liveMask);
}

bool LiveExtensionControllerDrops::isNvrMainStream(const model::DeviceDesktop& nvr, uint64_t liveMask) const {
  return parts_.resolution._isNvrMainStream(nvr, liveMask);
}

int LiveExtensionControllerDrops::normalLiveRequiredSlots(const std::string& deviceId) const {
  return parts_.allocator.normalLiveRequiredSlots(deviceId);
}

QCoro::Task<LiveExtensionPreviewResult> LiveExtensionControllerDrops::startLiveExtensionPreview(
    LiveExtensionWindowContext& context, LiveExtensionPreviewRequest request) {
  // The function is filled in by LiveExtensionMain's constructor, which routes it to its own start
  // method. Calling it while empty would throw std::bad_function_call.
  return parts_.start(context, std::move(request));
}

QCoro::Task<std::optional<int64_t>> LiveExtensionControllerDrops::signedInUserId() {
  // Nothing is waited for here; the coroutine form just fits the interface, whose callers await
  // the id.
  co_return parts_.savedSource.signedInUserId();
}

QCoro::Task<std::optional<std::vector<int32_t>>> LiveExtensionControllerDrops::livePositionsOf(std::string deviceId) {
  // Goes from the device list entry to its session and on to the player handle. Each step may be
  // absent, and an absent one leads to nullopt instead of a call into the player.
  auto listed = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(deviceId);
  auto session = listed ? listed->device() : nullptr;
  const std::optional<int64_t> handle = session ? session->clientPtr() : std::nullopt;
  // Handles below 1 count as no client, so 0 is refused along with a missing handle.
  if (!parts_.player || !handle || *handle < 1) co_return std::nullopt;
  auto asking = parts_.player->getLivePositions(*handle);
  const auto answer = co_await asking;
  // Three things must hold: the call succeeded, a value came back, and that value is itself not
  // empty. This is why the result below is dereferenced twice.
  if (!answer.ok() || !answer.value || !*answer.value) co_return std::nullopt;
  co_return **answer.value;
}

void LiveExtensionControllerDrops::storeLivePositions(int64_t userId, const std::string& deviceId,
                                                      const std::vector<int32_t>& positions) {
  auto* box = parts_.savedSource.settingsBox();
  // The key joins user and device, so accounts on one machine keep separate positions for the same
  // device. A missing box and a failed write end in the same warning, and the caller is not told.
  if (!box || !PackedInt32Dynamic(positions).save(*box, savedLivePositionKey(userId, deviceId)))
    KQLog::warn("保存直播位置失败 device=" + deviceId);
}

}  // namespace pages
