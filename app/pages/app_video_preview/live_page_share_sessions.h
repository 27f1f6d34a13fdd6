// The live page's road to the sender's share service (page_share::PageShareSessionService,
// one per process): its device sound bridge, the pages it shares, share creation of the
// main window's current page and the shares it asks about.
#pragma once

#include "pages/app_video_preview/standins/page_share_services.h"

namespace page_share {
class PageShareSessionService;
struct PageShareSession;
}

namespace pages {

class LivePageShareSessions final : public PageShareSessionService {
 public:
  // The process-wide share service.
  LivePageShareSessions();
  explicit LivePageShareSessions(page_share::PageShareSessionService& service) : service_(service) {}

  void registerDeviceAudioBridge(PageShareAudioBridge bridge) override;
  std::map<int, std::vector<int>> sharingPagesByLayout(int basePosition, PageShareSourceType type,
                                                       int windowId) const override;
  bool sessionMayListen(const std::string& sessionId) const override;
  bool sessionMayTalk(const std::string& sessionId) const override;
  bool isSourcePageSharing(const PageShareSource& source) const override;
  core::Subscription listenSessions(std::function<void()> changed) override;
  int activeSessionCount() const override;
  QCoro::Task<core::Result<PageShareSessionSummary>> createMainWindowShare(PageShareCreateOptions options,
                                                                          int layoutType, int page) override;
  QCoro::Task<core::Result<PageShareSessionSummary>> createExtensionWindowShare(PageShareCreateOptions options,
                                                                               int windowId) override;
  std::optional<PageShareSessionSummary> sessionById(const std::string& sessionId) const override;

 private:
  PageShareSessionSummary summaryOf(const page_share::PageShareSession& session) const;

  page_share::PageShareSessionService& service_;
};

}  // namespace pages
