#include "page_share/page_share_lan_host_environment.h"

#include "page_share/page_share_media_host_service.h"
#include "page_share/page_share_session_service.h"

namespace page_share {

PageShareLanHostEnvironment processPageShareLanHostEnvironment() {
  PageShareLanHostEnvironment environment;
  environment.sessions = [] { return PageShareSessionService::instance().sessions().value(); };
  environment.onSessionsChanged = [](std::function<void()> changed) {
    return PageShareSessionService::instance().sessions().listen(
        [changed = std::move(changed)](const std::vector<PageShareSession>&) { changed(); });
  };
  environment.senderInstanceId = [] { return PageShareSessionService::instance().senderInstanceId(); };
  environment.connectedReceiver = [](const std::string& sessionId) {
    return PageShareSessionService::instance().connectedReceiverFor(sessionId);
  };
  environment.persistentTokens = [](const std::string& sessionId) {
    return PageShareSessionService::instance().persistentTokensOf(sessionId);
  };
  environment.deviceTargets = [](const PageShareSession& session) {
    return PageShareSessionService::instance().deviceTargetsFor(session);
  };
  environment.cancelPendingJoin = [](std::string receiverId, std::string sessionId) {
    return PageShareSessionService::instance().cancelPendingJoin(std::move(receiverId), std::move(sessionId));
  };
  environment.cancelPendingAudioRequests = [](std::string receiverId, std::string sessionId) {
    return PageShareSessionService::instance().cancelPendingAudioRequests(std::move(receiverId),
                                                                          std::move(sessionId));
  };
  environment.disconnectReceiver = [](std::string sessionId, std::string receiverId) {
    return PageShareSessionService::instance().disconnectReceiver(std::move(sessionId), std::move(receiverId));
  };
  environment.stopPublisher = [](std::string sessionId) {
    return PageShareMediaHostService::instance().stopPublisher(std::move(sessionId));
  };
  environment.stopAllPublishers = [] { return PageShareMediaHostService::instance().stopAll(); };
  environment.publicActiveSessions = [] { return PageShareSessionService::instance().publicActiveSessions(); };
  environment.senderDisplayName = [] { return PageShareSessionService::instance().senderDisplayName(); };
  environment.requestJoin = [](PageShareJoinRequest request) {
    return PageShareSessionService::instance().requestJoin(std::move(request));
  };
  environment.waitForPendingJoinDecision = [](std::string receiverId, std::string sessionId) {
    return PageShareSessionService::instance().waitForPendingJoinDecision(std::move(receiverId),
                                                                          std::move(sessionId));
  };
  return environment;
}

}  // namespace page_share
