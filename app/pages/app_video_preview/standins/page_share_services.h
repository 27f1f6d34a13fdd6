// Page share as the live page reaches it: the session service (the device sound bridge
// and the pages each layout shares), the page-scene leases, and the toolbar's page
// share and window hooks. The process runs on the sender's share service
// (live_page_share_sessions.h) and its counted scene leases (page_scene_leases.h); the
// `No...` class keeps the bridge handlers, shares no page and makes no share (tests).
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/subscription.h"
#include "page_share/page_share_error.h"
#include "page_share/page_share_receiver_records.h"
#include "page_share/page_share_session_records.h"

namespace pages {

// The shared page and its device cells: page share's own records.
using PageShareSourceType = page_share::PageShareSourceType;
using PageShareDeviceTarget = page_share::PageShareDeviceTarget;
using PageShareSource = page_share::PageShareSource;

// What the share creation dialog hands to the live page (page share's record).
using PageShareCreateOptions = page_share::PageShareCreateOptions;

// A share as the live page sees it.
struct PageShareSessionSummary {
  std::string sessionId;
  PageShareSource source;
  bool isPublic = false;
  std::optional<std::string> inviteCode;
  int64_t sceneTextureId = -1;
};

// The error code of a share of a page that is shared already.
inline constexpr const char* kPageAlreadyShared = "pageAlreadyShared";

struct PageShareAudioBridge {
  // (session id, target, on/off)
  std::function<QCoro::Task<bool>(std::string, PageShareDeviceTarget, bool)> listening;
  // (session id, target, on/off): the session is named so that its right to talk is checked.
  std::function<QCoro::Task<bool>(std::string, PageShareDeviceTarget, bool)> talk;
  // The shared page's playing cells (a failure: a layout outside the table).
  std::function<page_share::PageShareResult<std::vector<PageShareDeviceTarget>>(const PageShareSource&)>
      resolveTargets;
};

class PageShareSessionService {
 public:
  static constexpr const char* kTypeName = "PageShareSessionService";
  virtual ~PageShareSessionService() = default;
  virtual void registerDeviceAudioBridge(PageShareAudioBridge bridge) = 0;
  // Layout type -> ascending pages shared from that window range.
  virtual std::map<int, std::vector<int>> sharingPagesByLayout(int basePosition, PageShareSourceType type,
                                                               int windowId) const = 0;
  // Whether the session's receiver was granted listening / talk.
  virtual bool sessionMayListen(const std::string& sessionId) const = 0;
  virtual bool sessionMayTalk(const std::string& sessionId) const = 0;
  // Whether a session (preparing, active or stopping) shares the source's page.
  virtual bool isSourcePageSharing(const PageShareSource& source) const = 0;
  virtual int activeSessionCount() const = 0;
  // The share of a page of the main window; the failure kPageAlreadyShared when it is.
  virtual QCoro::Task<core::Result<PageShareSessionSummary>> createMainWindowShare(PageShareCreateOptions options,
                                                                                  int layoutType, int page) = 0;
  // The share of the page an extension window shows now; kPageAlreadyShared when it is.
  virtual QCoro::Task<core::Result<PageShareSessionSummary>> createExtensionWindowShare(
      PageShareCreateOptions options, int windowId) = 0;
  virtual std::optional<PageShareSessionSummary> sessionById(const std::string& sessionId) const = 0;
  // Calls `changed` after every change of the share list while the handle lives (none:
  // the list never changes).
  virtual core::Subscription listenSessions(std::function<void()> changed) {
    (void)changed;
    return {};
  }
};

class NoPageShareSessions : public PageShareSessionService {
 public:
  void registerDeviceAudioBridge(PageShareAudioBridge bridge) override { bridge_ = std::move(bridge); }
  std::map<int, std::vector<int>> sharingPagesByLayout(int, PageShareSourceType, int) const override { return {}; }
  bool sessionMayListen(const std::string&) const override { return false; }
  bool sessionMayTalk(const std::string&) const override { return false; }
  bool isSourcePageSharing(const PageShareSource&) const override { return false; }
  int activeSessionCount() const override { return 0; }
  QCoro::Task<core::Result<PageShareSessionSummary>> createMainWindowShare(PageShareCreateOptions, int, int) override {
    co_return core::Result<PageShareSessionSummary>::failure("unavailable", "page share is not available");
  }
  QCoro::Task<core::Result<PageShareSessionSummary>> createExtensionWindowShare(PageShareCreateOptions, int) override {
    co_return core::Result<PageShareSessionSummary>::failure("unavailable", "page share is not available");
  }
  std::optional<PageShareSessionSummary> sessionById(const std::string&) const override { return std::nullopt; }
  const PageShareAudioBridge& bridge() const { return bridge_; }

 private:
  PageShareAudioBridge bridge_;
};

struct PageSceneKey {
  int mode = 0;
  int layoutType = 0;
  int basePosition = 0;
  int capacity = 64;
  int page = 0;
};

enum class PageSceneConsumerType { extensionWindowView, subRenderWindow };

struct PageSceneLease {
  PageSceneKey key;
  int64_t textureId = -1;
  std::function<void()> release;
};

class PageSceneLeaseService {
 public:
  static constexpr const char* kTypeName = "PageSceneLeaseService";
  virtual ~PageSceneLeaseService() = default;
  virtual QCoro::Task<core::Result<PageSceneLease>> acquire(PageSceneConsumerType consumer, PageSceneKey key) = 0;
};

// The video panel toolbar's hooks of page share and further windows (the live page
// controller's own: sub_window_and_share_hooks.h).
class LivePageShareHooks {
 public:
  static constexpr const char* kTypeName = "LivePageShareHooks";
  virtual ~LivePageShareHooks() = default;
  virtual void openNewWindowByCommand() = 0;
  virtual void createCurrentPageShare() = 0;
  virtual void openPageShareManagement() = 0;
  virtual bool isCurrentPageSharing() const = 0;
  virtual int activePageShareCount() const = 0;
  // Calls `changed` after every change of the shares while the handle lives, so the
  // toolbar shows the count and the shared pages anew.
  virtual core::Subscription listenPageShares(std::function<void()> changed) {
    (void)changed;
    return {};
  }
};

}  // namespace pages
