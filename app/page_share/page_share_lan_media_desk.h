// The LAN host's media part: the publisher of each newly bound viewer with its signal
// sender, the viewer's WebRTC answer, candidates and talk offer (one shared window of
// 180 a minute per address, then the binding and its access token checked), audio
// control with its decision wait beside the connection's queue, and the device-target
// pushes every second, sent only when they changed. Owned by the host.
#pragma once

#include <QCoroTask>
#include <QPointer>

#include "page_share/page_share_lan_host_environment.h"
#include "page_share/page_share_lan_host_service.h"

namespace page_share {

class PageShareLanMediaDesk {
 public:
  PageShareLanMediaDesk(PageShareLanHostService& host, PageShareLanHostEnvironment& environment);
  PageShareLanMediaDesk(const PageShareLanMediaDesk&) = delete;
  PageShareLanMediaDesk& operator=(const PageShareLanMediaDesk&) = delete;

  QCoro::Task<void> startMediaPublisher(QWebSocket* connection, PageShareSocketBinding binding);
  QCoro::Task<PageShareCheck> handleAnswer(PageShareLanRequest request);
  QCoro::Task<PageShareCheck> handleCandidate(PageShareLanRequest request);
  QCoro::Task<PageShareCheck> handleRenegotiationOffer(PageShareLanRequest request);
  QCoro::Task<PageShareCheck> handleAudioControl(PageShareLanRequest request);
  QCoro::Task<void> broadcastDeviceTargetUpdates();

 private:
  // The media window, then the binding the message names with its token.
  PageShareResult<PageShareSocketBinding> readAuthorizedMediaBinding(const PageShareLanRequest& request);
  QCoro::Task<void> waitForAudioControlDecision(QPointer<QWebSocket> connection, PageSharePendingAudioRequest pending);
  void sendAudioControlResult(QWebSocket* connection, const std::string& id, PageShareAudioControlKind kind,
                              bool approved, const std::optional<PageShareDeviceTarget>& target,
                              const std::optional<std::string>& code);

  PageShareLanHostService& host_;
  PageShareLanHostEnvironment& environment_;
  bool deviceTargetPassRunning_ = false;
};

}  // namespace page_share
