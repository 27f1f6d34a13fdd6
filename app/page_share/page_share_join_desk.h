// The share service's receivers: the join decision in its fixed order, receivers
// waiting for the sender's approval (at most 8 per share) and their one-shot answers,
// the approval notices, acceptance with its tokens, and disconnection. Every step runs
// inside the share service's queue; none of them waits for the queue itself.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/subscription.h"
#include "page_share/page_share_session_runtime.h"

namespace page_share {

inline constexpr std::size_t kPageShareMaxPendingReceivers = 8;

class PageShareJoinDesk {
 public:
  struct Needs {
    PageShareSessionBook* book = nullptr;
    // The sender of this process's invite codes.
    std::function<std::string()> senderInstanceId;
    // The device cells the accepted receiver is offered.
    std::function<std::vector<PageShareDeviceTarget>(const PageShareSession&)> deviceTargets;
    // The approval notices, shared with the audio requests; `nextSequence` counts both.
    core::Subscribers<PageSharePendingApprovalNotice>* notices = nullptr;
    std::function<int64_t()> nextSequence;
  };
  explicit PageShareJoinDesk(Needs needs) : needs_(std::move(needs)) {}

  QCoro::Task<PageShareJoinResult> requestJoin(PageShareJoinRequest request);
  // The waiter of a pending receiver of an active share, or none.
  std::optional<PageShareJoinWaiter> waiterOf(const std::string& receiverId, const std::string& sessionId);
  // After a wait: forgets the receiver when `waiter` is still its waiter.
  void forgetWaiter(const std::string& receiverId, const std::string& sessionId, const PageShareJoinWaiter& waiter);
  PageShareJoinResult resolvePendingReceiver(bool approved, const std::string& receiverId, const std::string& sessionId);
  void cancelPendingJoin(const std::string& receiverId, const std::string& sessionId);
  // Ends the connected receiver's access; `clearAudio` ends its listening and talk first.
  bool disconnectReceiver(const std::string& sessionId, const std::string& receiverId,
                          const std::function<void(PageShareRuntime&)>& clearAudio);
  // Answers every waiting receiver rejected and forgets them (the caller updates the share).
  static void rejectPendingReceivers(PageShareRuntime& runtime, const std::string& sessionId);

 private:
  PageShareJoinResult acceptNow(const PageShareSession& session, PageShareRuntime& runtime,
                                const PageShareReceiverIdentity& identity);
  PageShareJoinResult askForApproval(const PageShareSession& session, PageShareRuntime& runtime,
                                     const PageShareReceiverIdentity& identity);
  void updatePendingCount(const std::string& sessionId, const PageShareRuntime& runtime);

  Needs needs_;
};

// A refusal: the status, the session where known, no device targets.
PageShareJoinResult pageShareJoinRefusal(PageShareJoinStatus status, std::optional<std::string> sessionId);

}  // namespace page_share
