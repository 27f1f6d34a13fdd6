// The LAN host over a share service, started and running, with the media start
// answering at once (no native publisher in these tests).
#pragma once

#include <QTest>
#include <memory>

#include "page_share/page_share_lan_host_environment.h"
#include "page_share/page_share_lan_host_service.h"
#include "page_share/page_share_media_host_service.h"
#include "page_share/page_share_session_service.h"

namespace page_share_test {

// Null when the host did not start within 15 s.
inline std::unique_ptr<page_share::PageShareLanHostService> startLanHostWithoutMedia(
    page_share::PageShareSessionService& sessions) {
  using namespace page_share;
  PageShareLanHostEnvironment environment =
      pageShareLanHostEnvironment(sessions, PageShareMediaHostService::instance());
  environment.startPublisher = [](std::string, std::string, PageShareSignalSender,
                                  PageShareSession) -> QCoro::Task<PageShareCheck> {
    co_return PageShareCheck::success();
  };
  auto host = std::make_unique<PageShareLanHostService>(std::move(environment));
  host->initialize();
  for (int i = 0; i < 750 && !host->isRunning(); ++i) QTest::qWait(20);
  if (!host->isRunning()) return nullptr;
  return host;
}

}  // namespace page_share_test
