// What the LAN host reads and calls of the rest of page share: the share session
// service's sessions, receivers and tokens, its join and audio clean-ups, and the media
// host's publishers. The process's environment is built over the singletons; tests give
// their own.
#pragma once

#include <QCoroTask>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/subscription.h"
#include "page_share/page_share_media_publisher.h"
#include "page_share/page_share_receiver_records.h"
#include "page_share/page_share_session_records.h"

namespace page_share {

struct PageShareLanHostEnvironment {
  std::function<std::vector<PageShareSession>()> sessions;
  // Calls back on every change of the sessions list, until the handle goes.
  std::function<core::Subscription(std::function<void()>)> onSessionsChanged;
  std::function<std::string()> senderInstanceId;
  std::function<std::optional<PageShareReceiverIdentity>(const std::string& sessionId)> connectedReceiver;
  // A session's persistent tokens by client instance id.
  std::function<std::map<std::string, std::string>(const std::string& sessionId)> persistentTokens;
  std::function<std::vector<PageShareDeviceTarget>(const PageShareSession&)> deviceTargets;
  std::function<QCoro::Task<void>(std::string receiverId, std::string sessionId)> cancelPendingJoin;
  std::function<QCoro::Task<void>(std::string receiverId, std::string sessionId)> cancelPendingAudioRequests;
  std::function<QCoro::Task<bool>(std::string sessionId, std::string receiverId)> disconnectReceiver;
  std::function<QCoro::Task<void>(std::string sessionId)> stopPublisher;
  std::function<QCoro::Task<void>()> stopAllPublishers;

  // The share messages: the public list, joins and approvals.
  std::function<std::vector<PageShareSession>()> publicActiveSessions;
  std::function<std::optional<std::string>()> senderDisplayName;
  std::function<QCoro::Task<PageShareJoinResult>(PageShareJoinRequest)> requestJoin;
  std::function<QCoro::Task<PageShareJoinResult>(std::string receiverId, std::string sessionId)>
      waitForPendingJoinDecision;

  // The media messages: the publisher of a bound viewer and its signalling.
  std::function<QCoro::Task<PageShareCheck>(std::string accessToken, std::string receiverId,
                                            PageShareSignalSender sendSignal, PageShareSession session)>
      startPublisher;
  std::function<QCoro::Task<PageShareCheck>(std::string accessToken, std::string receiverId, std::string sdp,
                                            std::string sessionId)>
      handleAnswer;
  std::function<QCoro::Task<PageShareCheck>(std::string accessToken, std::string candidate, std::string receiverId,
                                            int64_t mLineIndex, std::string mid, std::string sessionId)>
      handleCandidate;
  std::function<QCoro::Task<PageShareCheck>(std::string accessToken, std::string receiverId, std::string sdp,
                                            std::string sessionId)>
      handleRenegotiationOffer;
  std::function<std::optional<PageShareDeviceTarget>(const std::string& sessionId, const std::string& receiverId)>
      activeTalkTargetFor;
  // Audio control and the device-target reconciliation.
  std::function<QCoro::Task<std::optional<PageSharePendingAudioRequest>>(
      PageShareAudioControlKind kind, std::string receiverId, std::string requestId, std::string sessionId,
      std::string targetId)>
      requestAudioControl;
  std::function<QCoro::Task<PageShareResult<PageShareAudioControlResult>>(std::string requestId, std::string sessionId)>
      waitForAudioControlDecision;
  std::function<QCoro::Task<bool>(PageShareAudioControlKind kind, std::string receiverId, std::string sessionId)>
      stopAudioControl;
  std::function<QCoro::Task<void>(std::string sessionId)> reconcileDeviceAudioTargets;
};

class PageShareSessionService;
class PageShareMediaHostService;

// Over a share session service and a media host.
PageShareLanHostEnvironment pageShareLanHostEnvironment(PageShareSessionService& sessions,
                                                        PageShareMediaHostService& media);
// Over the process's share session service and media host.
PageShareLanHostEnvironment processPageShareLanHostEnvironment();

}  // namespace page_share
