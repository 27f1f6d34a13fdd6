// The LAN host's share messages: the public list, joins (with their two rate windows
// and the approval wait beside the connection's queue) and leaves. Owned by the host,
// which hands it these message types; the media start of a newly bound connection is
// the host's `startMedia` hook.
#pragma once

#include <QCoroTask>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "page_share/page_share_lan_host_environment.h"
#include "page_share/page_share_lan_host_service.h"

namespace page_share {

class PageShareLanShareDesk {
 public:
  PageShareLanShareDesk(PageShareLanHostService& host, PageShareLanHostEnvironment& environment);
  PageShareLanShareDesk(const PageShareLanShareDesk&) = delete;
  PageShareLanShareDesk& operator=(const PageShareLanShareDesk&) = delete;

  QCoro::Task<PageShareCheck> sendPublicList(PageShareLanRequest request);
  QCoro::Task<PageShareCheck> handleJoin(PageShareLanRequest request);
  QCoro::Task<PageShareCheck> handleLeave(PageShareLanRequest request);

 private:
  QCoro::Task<void> sendPendingDecision(QPointer<QWebSocket> connection, PageShareReceiverIdentity receiver,
                                        std::string requestId, std::string sessionId);
  void sendJoinResult(QWebSocket* connection, const std::string& requestId, const PageShareJoinResult& result,
                      const char* type = "joinResult");

  PageShareLanHostService& host_;
  PageShareLanHostEnvironment& environment_;
  std::set<std::string> pendingDecisionKeys_;
};

}  // namespace page_share
