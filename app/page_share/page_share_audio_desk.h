// The share service's device audio: a connected receiver's requests to hear or talk to
// a device of the shared page (8 per share, one per receiver and kind), the sender's
// decision, activation in its fixed order, the downlink switch with its rollback, and
// reconciliation with the page's current cells. Every step runs inside the share
// service's queue.
#pragma once

#include <QCoroTask>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/subscription.h"
#include "page_share/page_share_session_runtime.h"

namespace page_share {

inline constexpr std::size_t kPageShareMaxPendingAudioRequests = 8;
inline constexpr std::size_t kPageShareAudioRequestIdMaxLength = 80;

// The native publisher's audio targets of a share; false while the share has no publisher.
class PageShareAudioPublisher {
 public:
  virtual ~PageShareAudioPublisher() = default;
  virtual QCoro::Task<bool> setTalkTarget(std::string sessionId, std::optional<PageShareDeviceTarget> target) = 0;
  virtual QCoro::Task<bool> setListeningTarget(std::string sessionId, std::optional<PageShareDeviceTarget> target) = 0;
};

using PageShareListeningSwitch = std::function<QCoro::Task<bool>(std::string, PageShareDeviceTarget, bool)>;
using PageShareTalkSwitch = std::function<QCoro::Task<bool>(std::string, PageShareDeviceTarget, bool)>;

class PageShareAudioDesk {
 public:
  struct Needs {
    PageShareSessionBook* book = nullptr;
    std::function<std::vector<PageShareDeviceTarget>(const PageShareSession&)> deviceTargets;
    std::function<PageShareAudioPublisher*()> publisher;
    std::function<PageShareListeningSwitch()> listening;
    std::function<PageShareTalkSwitch()> talk;
    core::Subscribers<PageSharePendingApprovalNotice>* notices = nullptr;
    std::function<int64_t()> nextSequence;
  };
  explicit PageShareAudioDesk(Needs needs) : needs_(std::move(needs)) {}

  std::optional<PageSharePendingAudioRequest> requestAudioControl(PageShareAudioControlKind kind,
                                                                  const std::string& receiverId,
                                                                  const std::string& requestId,
                                                                  const std::string& sessionId,
                                                                  const std::string& targetId);
  std::optional<PageShareCompleter<PageShareAudioControlResult>> waiterOf(const std::string& requestId,
                                                                          const std::string& sessionId,
                                                                          PageSharePendingAudioRequest* request);
  void forgetWaiter(const std::string& requestId, const std::string& sessionId,
                    const PageShareCompleter<PageShareAudioControlResult>& waiter);
  QCoro::Task<std::optional<PageShareAudioControlResult>> resolve(bool approved, std::string requestId,
                                                                  std::string sessionId);
  QCoro::Task<bool> stop(PageShareAudioControlKind kind, std::string receiverId, std::string sessionId);
  void cancelPending(const std::string& receiverId, const std::string& sessionId);
  QCoro::Task<void> reconcile(std::string sessionId);
  // Open requests answered "session_closed", then listening and talk ended.
  QCoro::Task<void> clear(std::string sessionId, PageShareRuntime* runtime);
  // Requests of a kind no longer permitted answered "permission_revoked"; that kind ended.
  QCoro::Task<void> revoke(std::string sessionId, PageShareAudioControlKind kind);
  QCoro::Task<void> deactivate(std::string sessionId, PageShareAudioControlKind kind);
  // The native side took the share's talk over.
  QCoro::Task<void> talkPreempted(std::string sessionId);

 private:
  QCoro::Task<bool> activate(std::string sessionId, PageShareAudioControlKind kind, PageShareDeviceTarget target);
  QCoro::Task<bool> syncDownlink(std::string sessionId);
  QCoro::Task<bool> publishListening(std::string sessionId, std::optional<PageShareDeviceTarget> target);
  QCoro::Task<bool> publishTalk(std::string sessionId, std::optional<PageShareDeviceTarget> target);
  void answerAndRemove(PageShareRuntime& runtime, const std::function<bool(const PageSharePendingAudioRequest&)>& which,
                       std::string_view errorCode);

  Needs needs_;
};

}  // namespace page_share
