/*
 * Answers the list, join and leave messages that the host passes on. A join goes through the rate
 * limits and the environment's decision; it then either binds the connection and starts media, or
 * is noted as pending while a separate task waits for approval and later sends "joinDecision".
 * Bindings and pending bindings live in the host, so they have to be looked up again after a wait.
 * A refused join is still a success for the caller, because it was answered; failures are kept for
 * messages that cannot be read or come on a connection already in use.
 */
#include "page_share/page_share_lan_share_desk.h"

#include <QWebSocket>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "page_share/page_share_invite_code.h"
#include "page_share/page_share_lan_records.h"
#include "page_share/page_share_lan_messages.h"
#include "page_share/page_share_text.h"

namespace page_share {

namespace {

// Joins are counted per peer address and password checks per address and checked session; a join
// with a password spends from both.
constexpr int kJoinLimit = 20;
constexpr int kPasswordLimit = 6;


// The approval wait's key: one wait per connection, share and receiver.
std::string decisionKey(const QWebSocket* connection, const std::string& sessionId, const std::string& receiverId) {
  // The pointer serves only as an identity inside the text and is never turned back into a
  // connection.
  return std::to_string(reinterpret_cast<std::uintptr_t>(connection)) + ":" + sessionId + ":" + receiverId;
}

// The session whose password a join would have checked, as its password window's key: an
// invite's own session (whatever "sessionId" says), else the named session when it is a
// share's, else "invite" (nothing named) or "unknown" (no such share: nothing is checked).
std::string checkedSessionKey(const PageShareJoinRequest& join, const std::vector<PageShareSession>& sessions) {
  // A blank invite code counts as none. With an invite for session A and a "sessionId" of B, the
  // attempt is counted under A.
  if (join.inviteCode && !trimWhiteSpace(*join.inviteCode).empty()) {
    const std::optional<PageShareInvitePayload> invite = PageShareInviteCodec::tryDecode(*join.inviteCode);
    return invite ? invite->sessionId : "unknown";
  }
  const std::string named = join.sessionId ? trimWhiteSpace(*join.sessionId) : std::string();
  if (named.empty()) return "invite";
  for (const PageShareSession& session : sessions) {
    if (session.sessionId == named) return named;
  }
  // Made-up session ids all share this one window; returning the name itself would open a new
  // window for each.
  return "unknown";
}

}  // namespace

PageShareLanShareDesk::PageShareLanShareDesk(PageShareLanHostService& host, PageShareLanHostEnvironment& environment)
    : host_(host), environment_(environment) {}

QCoro::Task<PageShareCheck> PageShareLanShareDesk::sendPublicList(PageShareLanRequest request) {
  const std::string senderId = environment_.senderInstanceId();
  const std::optional<std::string> displayName = environment_.senderDisplayName();
  OrderedJson shares = OrderedJson::array();
  for (const PageShareSession& session : environment_.publicActiveSessions()) {
    // The endpoint can stay empty because `toJson` does not write it.
    shares.push_back(PageSharePublicSummary::fromSession({}, displayName, senderId, session).toJson());
  }
  OrderedJson answer;
  answer["v"] = 1;
  answer["type"] = "listResult";
  answer["id"] = request.id;
  answer["senderId"] = senderId;
  answer["shares"] = std::move(shares);
  host_.sendJson(request.connection, answer);
  co_return PageShareCheck::success();
}

void PageShareLanShareDesk::sendJoinResult(QWebSocket* connection, const std::string& requestId,
                                           const PageShareJoinResult& result, const char* type) {
  PageShareJoinResult sent = result;
  sent.senderDisplayName = environment_.senderDisplayName();
  OrderedJson answer;
  answer["v"] = 1;
  answer["type"] = type;
  answer["id"] = requestId;
  const OrderedJson fields = sent.toJson();  // named: items() of a temporary outlives it
  // The result's fields are placed beside "v", "type" and "id", not nested under a key of their
  // own.
  for (const auto& [key, value] : fields.items()) answer[key] = value;
  host_.sendJson(connection, answer);
}

QCoro::Task<PageShareCheck> PageShareLanShareDesk::handleJoin(PageShareLanRequest request) {
  // The desk belongs to the host, so the guard on the host also tells whether the desk's own
  // members may still be used after a wait.
  auto self = core::guard(&host_);
  QWebSocket* connection = request.connection;
  const Json& message = request.message;
  // A connection serves one receiver at a time, and a join still waiting for approval already
  // takes that place.
  if (host_.bindingOf(connection) || host_.pendingSocketBindings().count(connection) != 0) {
    co_return pageShareLanFailure("page share socket is already bound");
  }
  PageShareResult<PageShareLanJoinMessage> read = readPageShareLanJoin(message);
  if (!read.ok()) co_return PageShareCheck::failureOf(read);
  // The message was readable but held no usable request: this is answered as a join result, unlike
  // the failure above.
  if (!read.value->request) {
    sendJoinResult(connection, request.id, PageShareJoinResult::invalidIdentity());
    co_return PageShareCheck::success();
  }
  PageShareJoinRequest join = *read.value->request;
  // Copied now, because `join` is moved into the environment below and the receiver is needed
  // again for the binding.
  const PageShareReceiverIdentity receiver = join.receiver;

  bool allowed = host_.allowRequest("join:" + request.peerAddress, kJoinLimit);
  const bool withPassword = join.password.has_value();
  // The order matters: the join window is spent first, and `mayTry` comes before the password
  // window, so a locked-out address uses up none of its password checks.
  if (allowed && withPassword) {
    // Keyed by what is really checked: a new session text or connection starts nothing anew.
    allowed = host_.passwordGuard().mayTry(request.peerAddress) &&
              host_.allowRequest("password:" + request.peerAddress + ":" +
                                     checkedSessionKey(join, environment_.sessions()),
                                 kPasswordLimit);
  }
  if (!allowed) {
    PageShareJoinResult limited{PageShareJoinStatus::rateLimited};
    limited.sessionId = join.sessionId;
    sendJoinResult(connection, request.id, limited);
    co_return PageShareCheck::success();
  }

  // Kept for the log line, in case the result names no session.
  const std::optional<std::string> requestedSession = join.sessionId;
  auto asking = environment_.requestJoin(std::move(join));
  PageShareJoinResult result = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, PageShareCheck::success());
  // Only these two outcomes touch the address's failures, and only when a password was sent; a
  // join that was refused for another reason does not count as a guess.
  if (withPassword && result.status == PageShareJoinStatus::invalidPassword) {
    host_.passwordGuard().recordFailure(request.peerAddress);
  } else if (withPassword && result.status == PageShareJoinStatus::accepted) {
    host_.passwordGuard().recordSuccess(request.peerAddress);
  }
  KQLog::info("分页分享加入判定 session=" + result.sessionId.value_or(requestedSession.value_or("")) +
              " status=" + std::string(pageShareEnumName(result.status)) + " remote=" + request.peerAddress);
  if (!host_.isConnected(connection)) {
    // The viewer went while the join was decided: no receiver stays connected for it.
    if (result.status == PageShareJoinStatus::accepted && result.sessionId) {
      auto undoing = environment_.disconnectReceiver(*result.sessionId, receiver.receiverId);
      co_await std::move(undoing);
    }
    co_return PageShareCheck::success();
  }
  sendJoinResult(connection, request.id, result);
  // An accepted result is bound only if it also carries a session and a token. The answer has
  // already been handed to the host, ahead of the media start.
  if (result.status == PageShareJoinStatus::accepted && result.sessionId && result.accessToken) {
    PageShareSocketBinding binding{*result.sessionId, receiver.receiverId, *result.accessToken};
    host_.replaceSocketBinding(connection, binding);
    auto starting = host_.startMedia(connection, binding);
    co_await std::move(starting);
  } else if (result.status == PageShareJoinStatus::approvalRequired && result.sessionId) {
    // The token is empty because nothing is granted yet. The entry makes a second join on this
    // connection fail, and it must exist before the task below starts, since that task removes it.
    host_.pendingSocketBindings()[connection] = {*result.sessionId, receiver.receiverId, ""};
    // Launched and not awaited, so this message is finished while the approval may take long. The
    // QPointer lets the task notice that the socket was destroyed meanwhile.
    core::launch(sendPendingDecision(QPointer<QWebSocket>(connection), receiver, request.id, *result.sessionId),
                 "page share join approval");
  }
  co_return PageShareCheck::success();
}

QCoro::Task<void> PageShareLanShareDesk::sendPendingDecision(QPointer<QWebSocket> connection,
                                                             PageShareReceiverIdentity receiver, std::string requestId,
                                                             std::string sessionId) {
  auto self = core::guard(&host_);
  // The plain address is kept besides the QPointer, which turns null when the socket is destroyed;
  // the address is still needed to find the pending entry.
  QWebSocket* socket = connection.data();
  const std::string key = decisionKey(socket, sessionId, receiver.receiverId);
  // A second wait for the same connection, share and receiver ends here, so one decision is not
  // sent twice.
  if (!pendingDecisionKeys_.insert(key).second) co_return;
  auto waiting = environment_.waitForPendingJoinDecision(receiver.receiverId, sessionId);
  PageShareJoinResult decision = co_await std::move(waiting);
  CORE_GUARD_OR_RETURN(self);
  // Removed before any of the exits below; a key left behind would turn away a later wait for the
  // same three.
  pendingDecisionKeys_.erase(key);
  auto& pending = host_.pendingSocketBindings();
  // The entry is removed only if it still belongs to this share and receiver, not if another join
  // has taken its place.
  if (auto held = pending.find(socket);
      held != pending.end() && held->second.sessionId == sessionId && held->second.receiverId == receiver.receiverId) {
    pending.erase(held);
  }
  // The QPointer is asked first: a new socket may have been given a destroyed one's address, which
  // `isConnected` alone could not tell. An acceptance nobody can receive is undone.
  if (!connection || !host_.isConnected(socket)) {
    if (decision.status == PageShareJoinStatus::accepted) {
      auto undoing = environment_.disconnectReceiver(sessionId, receiver.receiverId);
      co_await std::move(undoing);
    }
    co_return;
  }
  // Carries the id of the original join, so the viewer can match the late decision to its request.
  sendJoinResult(socket, requestId, decision, "joinDecision");
  if (decision.status == PageShareJoinStatus::accepted && decision.accessToken) {
    PageShareSocketBinding binding{decision.sessionId.value_or(sessionId), receiver.receiverId, *decision.accessToken};
    host_.replaceSocketBinding(socket, binding);
    auto starting = host_.startMedia(socket, binding);
    co_await std::move(starting);
  }
}

QCoro::Task<PageShareCheck> PageShareLanShareDesk::handleLeave(PageShareLanRequest request) {
  auto self = core::guard(&host_);
  PageShareResult<PageShareLanLeaveMessage> read = readPageShareLanLeave(request.message);
  if (!read.ok()) co_return PageShareCheck::failureOf(read);
  const std::optional<PageShareSocketBinding> binding = host_.bindingOf(request.connection);
  bool left = false;
  // A leave has to name the connection's own share and receiver. Otherwise nothing changes and the
  // answer is "success": false, not an error.
  if (binding && read.value->sessionId == binding->sessionId && read.value->receiverId == binding->receiverId) {
    auto leaving = environment_.disconnectReceiver(binding->sessionId, binding->receiverId);
    left = co_await std::move(leaving);
    CORE_GUARD_OR_RETURN(self, PageShareCheck::success());
    // Binding and publisher go only once the environment has confirmed the leave. `binding` is a
    // copy, so it can still be read after the host's entry is removed.
    if (left) {
      host_.removeSocketBinding(request.connection);
      auto stopping = environment_.stopPublisher(binding->sessionId);
      co_await std::move(stopping);
      CORE_GUARD_OR_RETURN(self, PageShareCheck::success());
    }
  }
  OrderedJson answer;
  answer["v"] = 1;
  answer["type"] = "leaveResult";
  answer["id"] = request.id;
  answer["success"] = left;
  host_.sendJson(request.connection, answer);
  co_return PageShareCheck::success();
}

}  // namespace page_share
