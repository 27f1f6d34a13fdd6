// Page share as the live page reaches it: the session service (the device sound bridge
// and the pages each layout shares), the page-scene leases, and the toolbar's page
// share and window hooks. Until page share exists the page runs on the `No...` classes:
// the bridge handlers are kept, no page is shared (and no session may listen or talk), no
// scene can be leased, and the toolbar hooks do nothing.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/result.h"

namespace pages {

enum class PageShareSourceType { mainWindow, extensionWindow };

// One device cell of a shared page.
struct PageShareDeviceTarget {
  int cellIndex = 0;
  std::string deviceId;
  std::string title;
  int channel = 0;
  bool isNvr = false;
  int64_t clientPtr = 0;
};

struct PageShareSource {
  PageShareSourceType type = PageShareSourceType::mainWindow;
  int sourceWindowId = 0;
  int basePosition = 0;
  int capacity = 64;
  int layoutType = 0;
  int page = 0;
};

struct PageShareAudioBridge {
  // (session id, target, on/off)
  std::function<QCoro::Task<bool>(std::string, PageShareDeviceTarget, bool)> listening;
  // (session id, target, on/off): the session is named so that its right to talk is checked.
  std::function<QCoro::Task<bool>(std::string, PageShareDeviceTarget, bool)> talk;
  std::function<std::vector<PageShareDeviceTarget>(const PageShareSource&)> resolveTargets;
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
};

class NoPageShareSessions final : public PageShareSessionService {
 public:
  void registerDeviceAudioBridge(PageShareAudioBridge bridge) override { bridge_ = std::move(bridge); }
  std::map<int, std::vector<int>> sharingPagesByLayout(int, PageShareSourceType, int) const override { return {}; }
  bool sessionMayListen(const std::string&) const override { return false; }
  bool sessionMayTalk(const std::string&) const override { return false; }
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

class NoPageSceneLeases final : public PageSceneLeaseService {
 public:
  QCoro::Task<core::Result<PageSceneLease>> acquire(PageSceneConsumerType, PageSceneKey) override {
    co_return core::Result<PageSceneLease>::failure("unavailable", "page scenes are not available");
  }
};

// The video panel toolbar's hooks of page share and further windows.
class LivePageShareHooks {
 public:
  static constexpr const char* kTypeName = "LivePageShareHooks";
  virtual ~LivePageShareHooks() = default;
  virtual void openNewWindowByCommand() = 0;
  virtual void createCurrentPageShare() = 0;
  virtual void openPageShareManagement() = 0;
  virtual bool isCurrentPageSharing() const = 0;
  virtual int activePageShareCount() const = 0;
};

class NoLivePageShareHooks final : public LivePageShareHooks {
 public:
  void openNewWindowByCommand() override {}
  void createCurrentPageShare() override {}
  void openPageShareManagement() override {}
  bool isCurrentPageSharing() const override { return false; }
  int activePageShareCount() const override { return 0; }
};

}  // namespace pages
