#include "pages/app_video_preview/live_page_share_sessions.h"

#include "page_share/page_share_session_service.h"

namespace pages {

LivePageShareSessions::LivePageShareSessions() : service_(page_share::PageShareSessionService::instance()) {}

void LivePageShareSessions::registerDeviceAudioBridge(PageShareAudioBridge bridge) {
  service_.registerDeviceAudioBridge(page_share::PageShareDeviceAudioBridge{
      std::move(bridge.listening), std::move(bridge.talk), std::move(bridge.resolveTargets)});
}

std::map<int, std::vector<int>> LivePageShareSessions::sharingPagesByLayout(int basePosition, PageShareSourceType type,
                                                                            int windowId) const {
  std::map<int, std::vector<int>> pages;
  for (const auto& [layout, shared] : service_.sharingPagesByLayout(basePosition, type, windowId)) {
    std::vector<int>& list = pages[static_cast<int>(layout)];
    for (const int64_t page : shared) list.push_back(static_cast<int>(page));
  }
  return pages;
}

bool LivePageShareSessions::sessionMayListen(const std::string& sessionId) const {
  return service_.sessionMayListen(sessionId);
}

bool LivePageShareSessions::sessionMayTalk(const std::string& sessionId) const { return service_.sessionMayTalk(sessionId); }

bool LivePageShareSessions::isSourcePageSharing(const PageShareSource& source) const {
  return service_.isSourcePageSharing(source);
}

int LivePageShareSessions::activeSessionCount() const { return service_.activeSessionCount(); }

PageShareSessionSummary LivePageShareSessions::summaryOf(const page_share::PageShareSession& session) const {
  PageShareSessionSummary summary;
  summary.sessionId = session.sessionId;
  summary.source = session.source;
  summary.isPublic = session.isPublic;
  summary.sceneTextureId = session.sceneTextureId;
  if (!session.isPublic) summary.inviteCode = service_.getInviteCode(session.sessionId);
  return summary;
}

QCoro::Task<core::Result<PageShareSessionSummary>> LivePageShareSessions::createMainWindowShare(
    PageShareCreateOptions options, int layoutType, int page) {
  auto creating = service_.createMainWindowShare(std::move(options), layoutType, page);
  page_share::PageShareResult<page_share::PageShareSession> created = co_await std::move(creating);
  if (!created.ok()) co_return core::Result<PageShareSessionSummary>::failure(created.errorCode, created.errorMessage);
  co_return core::Result<PageShareSessionSummary>::success(summaryOf(*created.value));
}

QCoro::Task<core::Result<PageShareSessionSummary>> LivePageShareSessions::createExtensionWindowShare(
    PageShareCreateOptions options, int windowId) {
  auto creating = service_.createExtensionWindowShare(windowId, std::move(options));
  page_share::PageShareResult<page_share::PageShareSession> created = co_await std::move(creating);
  if (!created.ok()) co_return core::Result<PageShareSessionSummary>::failure(created.errorCode, created.errorMessage);
  co_return core::Result<PageShareSessionSummary>::success(summaryOf(*created.value));
}

std::optional<PageShareSessionSummary> LivePageShareSessions::sessionById(const std::string& sessionId) const {
  const page_share::PageShareSession* session = service_.findSession(sessionId);
  if (!session) return std::nullopt;
  return summaryOf(*session);
}

core::Subscription LivePageShareSessions::listenSessions(std::function<void()> changed) {
  return service_.sessions().listen([changed = std::move(changed)](const auto&) {
    if (changed) changed();
  });
}

}  // namespace pages
