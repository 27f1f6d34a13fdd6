/*
 * Turns the share session service and the media host into one table of callables, so the LAN host
 * can work without naming either class. The lambdas do no work of their own: they pass arguments
 * on and give back what the service or the media host returns, including tasks that are not
 * awaited here. Queries about sessions, joins and audio go to the session service, publishers and
 * their signalling to the media host. The table holds plain pointers to both, so they must outlive
 * it and its copies.
 */
#include "page_share/page_share_lan_host_environment.h"

#include "page_share/page_share_media_host_service.h"
#include "page_share/page_share_session_service.h"

namespace page_share {

PageShareLanHostEnvironment processPageShareLanHostEnvironment() {
  return pageShareLanHostEnvironment(PageShareSessionService::instance(), PageShareMediaHostService::instance());
}

// The references become pointers so that the lambdas can capture them by value. Copies of the
// table carry the same pointers; the LAN host's releaseBinding makes such a copy and uses it
// across waits.
PageShareLanHostEnvironment pageShareLanHostEnvironment(PageShareSessionService& sessions,
                                                        PageShareMediaHostService& media) {
  PageShareSessionService* service = &sessions;
  PageShareMediaHostService* host = &media;
  PageShareLanHostEnvironment environment;
  // The list is returned by value, so a caller may keep pointers into its own copy while the
  // service's list moves on.
  environment.sessions = [service] { return service->sessions().value(); };
  // The listener drops the list it is given and only signals. The LAN host reads the list again
  // through sessions when its turn comes, and so acts on the newest state rather than on the one
  // that raised the signal.
  environment.onSessionsChanged = [service](std::function<void()> changed) {
    return service->sessions().listen(
        [changed = std::move(changed)](const std::vector<PageShareSession>&) { changed(); });
  };
  environment.senderInstanceId = [service] { return service->senderInstanceId(); };
  environment.connectedReceiver = [service](const std::string& sessionId) {
    return service->connectedReceiverFor(sessionId);
  };
  environment.persistentTokens = [service](const std::string& sessionId) {
    return service->persistentTokensOf(sessionId);
  };
  environment.deviceTargets = [service](const PageShareSession& session) {
    return service->deviceTargetsFor(session);
  };
  // This lambda is no coroutine: it returns the service's task, and its own parameters end at that
  // return. The strings are therefore moved into the call instead of being lent to it.
  environment.cancelPendingJoin = [service](std::string receiverId, std::string sessionId) {
    return service->cancelPendingJoin(std::move(receiverId), std::move(sessionId));
  };
  environment.cancelPendingAudioRequests = [service](std::string receiverId, std::string sessionId) {
    return service->cancelPendingAudioRequests(std::move(receiverId),
                                                                          std::move(sessionId));
  };
  // The session id comes first here, while the two cancel calls above take the receiver id first.
  // Both are strings, so the compiler does not notice a swap.
  environment.disconnectReceiver = [service](std::string sessionId, std::string receiverId) {
    return service->disconnectReceiver(std::move(sessionId), std::move(receiverId));
  };
  environment.stopPublisher = [host](std::string sessionId) {
    return host->stopPublisher(std::move(sessionId));
  };
  environment.stopAllPublishers = [host] { return host->stopAll(); };
  environment.publicActiveSessions = [service] { return service->publicActiveSessions(); };
  environment.senderDisplayName = [service] { return service->senderDisplayName(); };
  environment.requestJoin = [service](PageShareJoinRequest request) {
    return service->requestJoin(std::move(request));
  };
  environment.waitForPendingJoinDecision = [service](std::string receiverId, std::string sessionId) {
    return service->waitForPendingJoinDecision(std::move(receiverId),
                                                                          std::move(sessionId));
  };
  environment.startPublisher = [host](std::string accessToken, std::string receiverId, PageShareSignalSender sendSignal,
                                  PageShareSession session) {
    return host->startPublisher(std::move(accessToken), std::move(receiverId),
                                                                std::move(sendSignal), std::move(session));
  };
  environment.handleAnswer = [host](std::string accessToken, std::string receiverId, std::string sdp,
                                std::string sessionId) {
    return host->handleAnswer(std::move(accessToken), std::move(receiverId),
                                                              std::move(sdp), std::move(sessionId));
  };
  // Five of the six arguments are strings, so only their order tells them apart: token, candidate,
  // receiver, then the line index, mid and session.
  environment.handleCandidate = [host](std::string accessToken, std::string candidate, std::string receiverId,
                                   int64_t mLineIndex, std::string mid, std::string sessionId) {
    return host->handleCandidate(std::move(accessToken), std::move(candidate),
                                                                 std::move(receiverId), mLineIndex, std::move(mid),
                                                                 std::move(sessionId));
  };
  environment.handleRenegotiationOffer = [host](std::string accessToken, std::string receiverId, std::string sdp,
                                            std::string sessionId) {
    return host->handleRenegotiationOffer(std::move(accessToken), std::move(receiverId),
                                                                          std::move(sdp), std::move(sessionId));
  };
  environment.activeTalkTargetFor = [service](const std::string& sessionId, const std::string& receiverId) {
    return service->activeTalkTargetFor(sessionId, receiverId);
  };
  // Four strings follow the kind, in the order receiver, request, session, target; the declared
  // std::function type has to keep the same order.
  environment.requestAudioControl = [service](PageShareAudioControlKind kind, std::string receiverId, std::string requestId,
                                       std::string sessionId, std::string targetId) {
    return service->requestAudioControl(kind, std::move(receiverId), std::move(requestId),
                                                                   std::move(sessionId), std::move(targetId));
  };
  environment.waitForAudioControlDecision = [service](std::string requestId, std::string sessionId) {
    return service->waitForAudioControlDecision(std::move(requestId), std::move(sessionId));
  };
  environment.stopAudioControl = [service](PageShareAudioControlKind kind, std::string receiverId, std::string sessionId) {
    return service->stopAudioControl(kind, std::move(receiverId), std::move(sessionId));
  };
  environment.reconcileDeviceAudioTargets = [service](std::string sessionId) {
    return service->reconcileDeviceAudioTargets(std::move(sessionId));
  };
  return environment;
}

}  // namespace page_share
