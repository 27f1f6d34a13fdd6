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
  environment.startPublisher = [](std::string accessToken, std::string receiverId, PageShareSignalSender sendSignal,
                                  PageShareSession session) {
    return PageShareMediaHostService::instance().startPublisher(std::move(accessToken), std::move(receiverId),
                                                                std::move(sendSignal), std::move(session));
  };
  environment.handleAnswer = [](std::string accessToken, std::string receiverId, std::string sdp,
                                std::string sessionId) {
    return PageShareMediaHostService::instance().handleAnswer(std::move(accessToken), std::move(receiverId),
                                                              std::move(sdp), std::move(sessionId));
  };
  environment.handleCandidate = [](std::string accessToken, std::string candidate, std::string receiverId,
                                   int64_t mLineIndex, std::string mid, std::string sessionId) {
    return PageShareMediaHostService::instance().handleCandidate(std::move(accessToken), std::move(candidate),
                                                                 std::move(receiverId), mLineIndex, std::move(mid),
                                                                 std::move(sessionId));
  };
  environment.handleRenegotiationOffer = [](std::string accessToken, std::string receiverId, std::string sdp,
                                            std::string sessionId) {
    return PageShareMediaHostService::instance().handleRenegotiationOffer(std::move(accessToken), std::move(receiverId),
                                                                          std::move(sdp), std::move(sessionId));
  };
  environment.activeTalkTargetFor = [](const std::string& sessionId, const std::string& receiverId) {
    return PageShareSessionService::instance().activeTalkTargetFor(sessionId, receiverId);
  };
  environment.requestAudioControl = [](PageShareAudioControlKind kind, std::string receiverId, std::string requestId,
                                       std::string sessionId, std::string targetId) {
    return PageShareSessionService::instance().requestAudioControl(kind, std::move(receiverId), std::move(requestId),
                                                                   std::move(sessionId), std::move(targetId));
  };
  environment.waitForAudioControlDecision = [](std::string requestId, std::string sessionId) {
    return PageShareSessionService::instance().waitForAudioControlDecision(std::move(requestId), std::move(sessionId));
  };
  environment.stopAudioControl = [](PageShareAudioControlKind kind, std::string receiverId, std::string sessionId) {
    return PageShareSessionService::instance().stopAudioControl(kind, std::move(receiverId), std::move(sessionId));
  };
  environment.reconcileDeviceAudioTargets = [](std::string sessionId) {
    return PageShareSessionService::instance().reconcileDeviceAudioTargets(std::move(sessionId));
  };
  return environment;
}

}  // namespace page_share
