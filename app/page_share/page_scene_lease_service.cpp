/*
 * Counts the holders of each page scene and turns changes in those counts into calls on the native
 * player. acquire finds or registers the scene's Entry, raises the consumer's count and stores a
 * LeaseRecord under a fresh id; PageSceneLease::release hands that id to releaseLease, which
 * undoes the count. Both hold a queue turn across their native calls, so the two maps and the
 * player's scenes change one operation at a time.
 */
#include "page_share/page_scene_lease_service.h"

#include "logging/kq_log.h"
#include "page_share/page_share_source_records.h"
#include "player_binding/app_player_desktop.h"

namespace page_share {

namespace {

constexpr int64_t kLiveMode = 0;
constexpr int64_t kSendFramesOverThePipe = 2;
constexpr int64_t kKeepFramesInProcess = 0;

}  // namespace

PageShareCheck PageSceneKey::validate() const {
  if (basePosition < 0 || capacity <= 0) return PageShareCheck::failure(PageShareError::argument("invalid page scene range"));
  const PageShareResult<int> cells = pageShareLayoutCellCount(layoutType);
  if (!cells.ok()) {
    return PageShareCheck::failure(
        PageShareError::argument("unsupported page scene layout", "layoutType", std::to_string(layoutType)));
  }
  // Rounds up so that a part-filled last page counts: capacity 64 with 9 cells gives (64 + 8) / 9
  // = 8 pages, and page may run from 0 to 7.
  const int64_t pages = (capacity + *cells.value - 1) / *cells.value;
  if (page < 0 || page >= pages) {
    return PageShareCheck::failure(PageShareError::argument("page exceeds scene capacity", "page", std::to_string(page)));
  }
  return PageShareCheck::success();
}

std::string PageSceneKey::stableKey() const {
  return std::to_string(mode) + ":" + std::to_string(basePosition) + ":" + std::to_string(capacity) + ":" +
         std::to_string(layoutType) + ":" + std::to_string(page);
}

std::string_view pageSceneConsumerName(PageSceneConsumerType consumer) {
  switch (consumer) {
    case PageSceneConsumerType::pageShare:
      return "pageShare";
    case PageSceneConsumerType::extensionWindowView:
      return "extensionWindowView";
    case PageSceneConsumerType::subRenderWindow:
      return "subRenderWindow";
  }
  return "pageShare";
}

std::string pageSceneConsumerText(PageSceneConsumerType consumer) {
  return "PageSceneConsumerType." + std::string(pageSceneConsumerName(consumer));
}

bool isIpcPageSceneConsumer(PageSceneConsumerType consumer) { return consumer != PageSceneConsumerType::pageShare; }

QCoro::Task<void> PageSceneLease::release() const {
  // The flag is shared by the copies and set before any await, so a second release returns at once
  // even while the first is still queued. A default-made lease has no flag and does nothing.
  if (!released_ || std::exchange(*released_, true)) co_return;
  // The lease holds the service only weakly: once the service is gone there is nothing to give
  // back, and while it lives this pointer keeps it alive until the release ends.
  std::shared_ptr<PageSceneLeaseService> owner = owner_.lock();
  if (!owner) co_return;
  co_await owner->releaseLease(leaseId_);
}

int PageSceneLeaseService::Entry::total() const {
  int sum = 0;
  for (const auto& [type, count] : consumerCounts) sum += count;
  return sum;
}

// With two page shares and one sub render window on a scene, total() is 3 and ipc() is 1.
int PageSceneLeaseService::Entry::ipc() const {
  int sum = 0;
  for (const auto& [type, count] : consumerCounts) sum += isIpcPageSceneConsumer(type) ? count : 0;
  return sum;
}

PageSceneLeaseService& PageSceneLeaseService::instance() {
  static const std::shared_ptr<PageSceneLeaseService> service = create(player_binding::AppPlayerDesktop::instance());
  return *service;
}

std::shared_ptr<PageSceneLeaseService> PageSceneLeaseService::create(player_binding::AppPlayerDesktop& player) {
  return std::shared_ptr<PageSceneLeaseService>(new PageSceneLeaseService(player));
}

int PageSceneLeaseService::consumerCount(const PageSceneKey& key, PageSceneConsumerType consumer) const {
  const auto entry = entries_.find(key);
  if (entry == entries_.end()) return 0;
  const auto count = entry->second.consumerCounts.find(consumer);
  return count == entry->second.consumerCounts.end() ? 0 : count->second;
}

std::string PageSceneLeaseService::leaseLine(const Entry& entry, PageSceneConsumerType consumer) {
  return "key=" + entry.key.stableKey() + " texture=" + std::to_string(entry.textureId) +
         " consumer=" + std::string(pageSceneConsumerName(consumer)) + " references=" + std::to_string(entry.total());
}

QCoro::Task<PageShareResult<PageSceneLease>> PageSceneLeaseService::acquire(PageSceneConsumerType consumer,
                                                                            PageSceneKey key) {
  using Outcome = PageShareResult<PageSceneLease>;
  // Keeps the service alive while the coroutine is suspended. It is declared before the turn, so
  // the turn is destroyed first, while queue_ still exists.
  std::shared_ptr<PageSceneLeaseService> self = shared_from_this();
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  if (const PageShareCheck valid = key.validate(); !valid.ok()) co_return Outcome::failureOf(valid);
  const std::string stable = key.stableKey();
  auto found = entries_.find(key);
  const bool ipc = isIpcPageSceneConsumer(consumer);
  const bool switchFramesOn = ipc && (found == entries_.end() || found->second.ipc() == 0);
  if (found == entries_.end()) {
    // A new scene gets its frame setting from the registration flag, so the separate switch in the
    // other branch is needed only for a scene that already exists.
    const int64_t flag = ipc ? kSendFramesOverThePipe : kKeepFramesInProcess;
    auto registering = player_.renderRegisterRangeScene(key.layoutType, key.basePosition, key.capacity, key.page, flag);
    const core::Result<int64_t> texture = co_await std::move(registering);
    // A missing value becomes -1, and 0 is refused as well. Nothing has been stored by then, so a
    // later acquisition of this key registers from scratch.
    const int64_t textureId = texture.value.value_or(-1);
    if (textureId < 1) co_return Outcome::failure(PageShareError::state("failed to create page scene: " + stable));
    found = entries_.emplace(key, Entry{key, textureId, {}}).first;
    KQLog::info("创建分页场景 key=" + stable + " texture=" + std::to_string(textureId));
  } else if (switchFramesOn) {
    // The switch comes before the count is raised, so after a failure ipc() is still 0 and the
    // next IPC consumer tries again.
    auto switching = player_.setRenderSceneSendFrameEnabled(found->second.textureId, true);
    const core::Result<bool> switched = co_await std::move(switching);
    if (!switched.value.value_or(false)) {
      co_return Outcome::failure(PageShareError::state("failed to enable page scene IPC frames: " + stable));
    }
    found = entries_.find(key);  // the map may have changed only through this queue: still there
  }
  Entry& entry = found->second;
  entry.consumerCounts[consumer] += 1;
  const int64_t leaseId = nextLeaseId_++;
  leaseRecords_[leaseId] = LeaseRecord{key, consumer};
  KQLog::info("获取分页场景租约 " + leaseLine(entry, consumer));
  PageSceneLease lease;
  lease.owner_ = weak_from_this();
  lease.leaseId_ = leaseId;
  lease.key_ = key;
  lease.textureId_ = entry.textureId;
  lease.released_ = std::make_shared<bool>(false);
  co_return Outcome::success(lease);
}

QCoro::Task<void> PageSceneLeaseService::releaseLease(int64_t leaseId) {
  std::shared_ptr<PageSceneLeaseService> self = shared_from_this();
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  const auto record = leaseRecords_.find(leaseId);
  if (record == leaseRecords_.end()) co_return;
  const LeaseRecord lease = record->second;
  leaseRecords_.erase(record);
  const auto found = entries_.find(lease.key);
  if (found == entries_.end()) co_return;
  Entry& entry = found->second;
  const int ipcBefore = entry.ipc();
  if (--entry.consumerCounts[lease.consumerType] <= 0) entry.consumerCounts.erase(lease.consumerType);
  const std::string stable = lease.key.stableKey();
  const int64_t textureId = entry.textureId;
  if (entry.total() > 0) {
    // Frames are turned off only if this release took the last IPC holder and others remain: with
    // one page share and one extension view, that is when the view leaves. With no holder left,
    // the scene is unregistered instead.
    if (ipcBefore > 0 && entry.ipc() == 0) {
      auto switching = player_.setRenderSceneSendFrameEnabled(textureId, false);
      const core::Result<bool> switched = co_await std::move(switching);
      if (!switched.value.value_or(false)) {
        KQLog::warn("关闭分页场景 IPC 送帧失败 key=" + stable + " texture=" + std::to_string(textureId));
      }
    }
    const auto still = entries_.find(lease.key);
    if (still != entries_.end()) KQLog::info("释放分页场景租约 " + leaseLine(still->second, lease.consumerType));
    co_return;
  }
  // The entry goes before the native call, but the turn is still held, so an acquisition of the
  // same key waits for the unregistering and then registers a new scene.
  entries_.erase(found);
  auto unregistering = player_.unregistRenderScene(textureId);
  (void)co_await std::move(unregistering);
  KQLog::info("释放分页场景 key=" + stable + " texture=" + std::to_string(textureId));
}

}  // namespace page_share
