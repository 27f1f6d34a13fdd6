// Counted leases of page scenes: one native scene per page of a layout range, shared
// by every user of that page in this process (page shares, the visible page of a live
// extension window, sub render windows). The first acquisition registers the scene,
// frames go over the render pipe exactly while an IPC consumer (an extension window
// view or a sub render window) holds it, and the last release unregisters it. Every
// acquisition and release runs through one queue, one at a time in call order. UI
// thread only.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "page_share/page_share_error.h"
#include "page_share/page_share_operation_queue.h"

namespace player_binding {
class AppPlayerDesktop;
}

namespace page_share {

struct PageSceneKey {
  int64_t mode = 0;  // always 0, live
  int64_t layoutType = 0;
  int64_t basePosition = 0;
  int64_t capacity = 64;
  int64_t page = 0;

  // The range ("invalid page scene range"), then the layout ("unsupported page scene
  // layout", named "layoutType"), then the page ("page exceeds scene capacity", named "page").
  PageShareCheck validate() const;
  // "0:0:64:4:2": mode, base position, capacity, layout type and page.
  std::string stableKey() const;
  auto tied() const { return std::tie(mode, layoutType, basePosition, capacity, page); }
  bool operator==(const PageSceneKey& other) const { return tied() == other.tied(); }
  bool operator<(const PageSceneKey& other) const { return tied() < other.tied(); }
};

enum class PageSceneConsumerType { pageShare, extensionWindowView, subRenderWindow };
// "subRenderWindow"; the text form is "PageSceneConsumerType." and the name.
std::string_view pageSceneConsumerName(PageSceneConsumerType consumer);
std::string pageSceneConsumerText(PageSceneConsumerType consumer);
// Whether the consumer's pictures leave the process over the render pipe.
bool isIpcPageSceneConsumer(PageSceneConsumerType consumer);

class PageSceneLeaseService;

// One holder's share of a page scene. Copies name the same lease; the first release of
// any copy gives it back, later ones complete at once.
class PageSceneLease {
 public:
  PageSceneLease() = default;
  const PageSceneKey& key() const { return key_; }
  int64_t textureId() const { return textureId_; }
  int64_t leaseId() const { return leaseId_; }
  bool released() const { return !released_ || *released_; }

  // Completes when the release is done (queued behind earlier acquisitions and releases).
  QCoro::Task<void> release() const;

 private:
  friend class PageSceneLeaseService;
  std::weak_ptr<PageSceneLeaseService> owner_;
  int64_t leaseId_ = 0;
  PageSceneKey key_;
  int64_t textureId_ = -1;
  std::shared_ptr<bool> released_;
};

class PageSceneLeaseService : public std::enable_shared_from_this<PageSceneLeaseService> {
 public:
  // The process-wide service over the process's native player, made at its first use.
  static PageSceneLeaseService& instance();
  static std::shared_ptr<PageSceneLeaseService> create(player_binding::AppPlayerDesktop& player);

  // A lease of the key's scene for the consumer. Fails with the key's argument error
  // before any native call, with "failed to create page scene: <key>" when the native
  // player gives no texture, or with "failed to enable page scene IPC frames: <key>";
  // a failure leaves the service as it was.
  QCoro::Task<PageShareResult<PageSceneLease>> acquire(PageSceneConsumerType consumer, PageSceneKey key);

  // What is registered now (tests and log lines): scenes, and the holders of one key.
  size_t sceneCount() const { return entries_.size(); }
  int consumerCount(const PageSceneKey& key, PageSceneConsumerType consumer) const;

 private:
  struct Entry {
    PageSceneKey key;
    int64_t textureId = -1;
    std::map<PageSceneConsumerType, int> consumerCounts;
    int total() const;
    int ipc() const;
  };
  struct LeaseRecord {
    PageSceneKey key;
    PageSceneConsumerType consumerType;
  };

  explicit PageSceneLeaseService(player_binding::AppPlayerDesktop& player) : player_(player) {}
  friend class PageSceneLease;
  QCoro::Task<void> releaseLease(int64_t leaseId);
  static std::string leaseLine(const Entry& entry, PageSceneConsumerType consumer);

  player_binding::AppPlayerDesktop& player_;
  std::map<PageSceneKey, Entry> entries_;
  std::map<int64_t, LeaseRecord> leaseRecords_;
  PageShareOperationQueue queue_;
  int64_t nextLeaseId_ = 1;
};

}  // namespace page_share
