/*
 * Decides what happens to a receiver that asks to join a share: accepted at once, refused with a
 * status, or put on a waiting list until the sender answers. The state lives in the session book:
 * a runtime holds the connected receiver, the pending list, the waiters and the tokens, and the
 * session record mirrors part of it through change(). A join request and a sender's approval both
 * end in acceptNow, the one place that connects a receiver. A share has one connected receiver at
 * a time, so both paths check that the place is free before they call it.
 */
#include "page_share/page_share_join_desk.h"

#include "page_share/page_share_invite_code.h"
#include "page_share/page_share_text.h"

namespace page_share {

namespace {

bool presented(const std::optional<std::string>& text) { return text && !text->empty(); }

// The session's side of an acceptance: permissions, title and switches.
PageShareJoinResult acceptedFor(const PageShareSession& session, std::string accessToken,
                                std::optional<std::string> persistentToken) {
  PageShareJoinResult result;
  result.status = PageShareJoinStatus::accepted;
  result.sessionId = session.sessionId;
  result.permissions = session.permissions;
  result.accessToken = std::move(accessToken);
  result.persistentAccessToken = std::move(persistentToken);
  result.title = session.title;
  result.requiresPassword = session.requiresPassword;
  result.isPublic = session.isPublic;
  result.allowPersistentAuthorization = session.allowPersistentAuthorization;
  return result;
}

// Persistent tokens are keyed by the client instance and not by the receiver id, so a client that
// returns under another receiver id still finds its token.
std::optional<std::string> tokenOf(const PageShareRuntime& runtime, const std::string& clientInstanceId) {
  const auto found = runtime.persistentAccessTokens.find(clientInstanceId);
  if (found == runtime.persistentAccessTokens.end()) return std::nullopt;
  return found->second;
}

}  // namespace

PageShareJoinResult pageShareJoinRefusal(PageShareJoinStatus status, std::optional<std::string> sessionId) {
  PageShareJoinResult result;
  result.status = status;
  result.sessionId = std::move(sessionId);
  return result;
}

void PageShareJoinDesk::rejectPendingReceivers(PageShareRuntime& runtime, const std::string& sessionId) {
  runtime.answerAllJoinWaiters(pageShareJoinRefusal(PageShareJoinStatus::rejected, sessionId));
}

// The count is taken from the list itself, so call this after the list has changed, not before.
void PageShareJoinDesk::updatePendingCount(const std::string& sessionId, const PageShareRuntime& runtime) {
  PageShareSession::Changes changes;
  changes.pendingReceiverCount = static_cast<int64_t>(runtime.pendingReceivers.size());
  (void)needs_.book->change(sessionId, changes);
}

QCoro::Task<PageShareJoinResult> PageShareJoinDesk::requestJoin(PageShareJoinRequest request) {
  using Status = PageShareJoinStatus;
  if (!request.receiver.validate().ok()) co_return PageShareJoinResult::invalidIdentity();
  std::optional<std::string> sessionId;
  if (request.sessionId) sessionId = trimWhiteSpace(*request.sessionId);
  std::optional<PageShareInvitePayload> invite;
  // An invite code of nothing but white space counts as no invite, and the plain session id is
  // used instead. A code that is present but does not decode ends the request, even when a session
  // id was given as well.
  if (request.inviteCode && !trimWhiteSpace(*request.inviteCode).empty()) {
    invite = PageShareInviteCodec::tryDecode(*request.inviteCode);
    if (!invite) co_return PageShareJoinResult::invalidInvite();
    // The session named in the invite replaces the one in the request.
    sessionId = invite->sessionId;
  }
  if (!sessionId || sessionId->empty()) co_return PageShareJoinResult::invalidInvite();
  const std::string id = *sessionId;
  if (!needs_.book->activeRuntime(id)) co_return pageShareJoinRefusal(Status::sessionUnavailable, id);
  // A copy, so the rules below are judged against the share as it was when the request came in,
  // even across the password wait.
  const PageShareSession session = *needs_.book->find(id);
  const PageShareReceiverIdentity& receiver = request.receiver;

  bool tokenMatches = false;
  {
    // The reference is kept inside this block on purpose: the password check further down
    // suspends, and the runtime may be gone when it resumes. Code after the wait looks it up
    // again.
    const PageShareRuntime& runtime = *needs_.book->runtimeOf(id);
    const std::optional<std::string> held = tokenOf(runtime, receiver.clientInstanceId);
    // A held token counts only while the share allows persistent authorization; switching that off
    // disables tokens already handed out without deleting them.
    tokenMatches = session.allowPersistentAuthorization && request.persistentAccessToken && held &&
                   constantTimeEquals(*request.persistentAccessToken, *held);
    // The connected receiver coming back (a media reconnection) shows its access token
    // and no invite: it passes the invite rule and is answered below.
    const bool connectedReturning = runtime.connectedReceiver && runtime.connectedReceiverAccessToken &&
                                    runtime.connectedReceiver->receiverId == receiver.receiverId &&
                                    runtime.connectedReceiver->clientInstanceId == receiver.clientInstanceId &&
                                    request.accessToken &&
                                    constantTimeEquals(*request.accessToken, *runtime.connectedReceiverAccessToken);
    if (connectedReturning) {
      // answered as the connected receiver below
    } else if (invite && !tokenMatches) {
      // The invite must come from this sender, carry the runtime's present secret and agree with
      // the share on whether a password is needed. A code made before the password setting was
      // changed therefore no longer holds.
      const bool inviteHolds = invite->senderInstanceId == needs_.senderInstanceId() &&
                               constantTimeEquals(invite->inviteSecret, runtime.inviteSecret) &&
                               invite->requiresPassword == session.requiresPassword;
      if (!inviteHolds) co_return pageShareJoinRefusal(Status::invalidInvite, id);
    } else if (!invite && !session.isPublic && !tokenMatches) {
      co_return pageShareJoinRefusal(Status::invalidInvite, id);
    }
  }

  if (!needs_.book->runtimeOf(id)->connectedReceiver) {
    // The persistent token stands in for the password as well; an invite does not, so an invited
    // receiver still has to give it.
    if (session.requiresPassword && !tokenMatches) {
      if (!presented(request.password)) co_return pageShareJoinRefusal(Status::passwordRequired, id);
      // Copied out of the runtime, because verification suspends and the runtime may be removed
      // meanwhile. When the share asks for a password but holds no credential, `verified` stays
      // false and the join is refused.
      const std::optional<PageSharePasswordCredential> credential = needs_.book->runtimeOf(id)->passwordCredential;
      bool verified = false;
      if (credential) {
        auto verifying = credential->verify(*request.password);
        verified = co_await std::move(verifying);
      }
      if (!verified) co_return pageShareJoinRefusal(Status::invalidPassword, id);
      // The share may have stopped or taken a receiver while the key was derived.
      if (!needs_.book->activeRuntime(id)) co_return pageShareJoinRefusal(Status::sessionUnavailable, id);
      if (needs_.book->runtimeOf(id)->connectedReceiver) co_return pageShareJoinRefusal(Status::receiverLimitReached, id);
    }
    // Looked up afresh, since the wait may have replaced or altered both the runtime and the
    // session record.
    PageShareRuntime& runtime = *needs_.book->runtimeOf(id);
    const PageShareSession current = *needs_.book->find(id);
    // An invite, a verified password or a matching token is enough to be let in. What remains is a
    // public share without a password, joined without an invite, and there the sender is asked.
    if (invite || session.requiresPassword || tokenMatches) co_return acceptNow(current, runtime, receiver);
    co_return askForApproval(current, runtime, receiver);
  }

  const PageShareRuntime& runtime = *needs_.book->runtimeOf(id);
  const PageShareReceiverIdentity& connected = *runtime.connectedReceiver;
  // The same test as `connectedReturning` above. The returning receiver gets its present access
  // token back instead of a new one, so connections already using that token are not cut off;
  // another receiver is told the place is taken, even with a valid invite.
  if (connected.receiverId == receiver.receiverId && connected.clientInstanceId == receiver.clientInstanceId &&
      request.accessToken && runtime.connectedReceiverAccessToken &&
      constantTimeEquals(*request.accessToken, *runtime.connectedReceiverAccessToken)) {
    co_return acceptedFor(session, *runtime.connectedReceiverAccessToken, tokenOf(runtime, receiver.clientInstanceId));
  }
  co_return pageShareJoinRefusal(Status::receiverLimitReached, id);
}

PageShareJoinResult PageShareJoinDesk::askForApproval(const PageShareSession& session, PageShareRuntime& runtime,
                                                      const PageShareReceiverIdentity& identity) {
  // Asking again while pending is not a new request: the stored identity is refreshed in place,
  // the limit is not applied and no second notice is sent. With 8 receivers waiting, a ninth is
  // refused but one of the 8 may still repeat its request.
  const bool wasPending = runtime.isPending(identity.receiverId);
  if (!wasPending && runtime.pendingReceivers.size() >= kPageShareMaxPendingReceivers) {
    return pageShareJoinRefusal(PageShareJoinStatus::receiverLimitReached, session.sessionId);
  }
  if (wasPending) {
    for (PageShareReceiverIdentity& pending : runtime.pendingReceivers) {
      if (pending.receiverId == identity.receiverId) pending = identity;
    }
  } else {
    runtime.pendingReceivers.push_back(identity);
  }
  const auto waiter = runtime.pendingJoinWaiters.find(identity.receiverId);
  // An open waiter is kept, because an earlier request may still be waiting on it and would miss
  // the answer if it were replaced. A completed one has given its single answer, so a new round
  // needs a new waiter.
  if (waiter == runtime.pendingJoinWaiters.end() || waiter->second.isCompleted()) {
    runtime.pendingJoinWaiters[identity.receiverId] = PageShareJoinWaiter();
  }
  // The new count is stored before the notice goes out, so a listener that reads the share finds
  // the receiver counted.
  updatePendingCount(session.sessionId, runtime);
  if (!wasPending) {
    PageSharePendingApprovalNotice notice;
    notice.sessionId = session.sessionId;
    notice.receiverId = identity.receiverId;
    notice.sequence = needs_.nextSequence();
    needs_.notices->notify(notice);
  }
  return pageShareJoinRefusal(PageShareJoinStatus::approvalRequired, session.sessionId);
}

PageShareJoinResult PageShareJoinDesk::acceptNow(const PageShareSession& session, PageShareRuntime& runtime,
                                                 const PageShareReceiverIdentity& identity) {
  // Both tokens are made before the receiver is connected. If the random source fails, the join is
  // refused and the runtime is left as it was.
  const PageShareResult<std::string> access = _createSecureToken(kAccessTokenBytes);
  if (!access.ok()) return pageShareJoinRefusal(PageShareJoinStatus::rejected, session.sessionId);
  std::optional<std::string> persistent;
  if (session.allowPersistentAuthorization) {
    // A client that already has a persistent token gets the same one again, so the copy it stored
    // earlier keeps working.
    persistent = tokenOf(runtime, identity.clientInstanceId);
    if (!persistent) {
      const PageShareResult<std::string> made = _createSecureToken(kPersistentAccessTokenBytes);
      if (!made.ok()) return pageShareJoinRefusal(PageShareJoinStatus::rejected, session.sessionId);
      persistent = *made.value;
      runtime.persistentAccessTokens[identity.clientInstanceId] = *persistent;
    }
    // Refreshes the copy held for a restart of the share, so that it includes a token added just
    // above.
    needs_.book->restartConfigs[session.sessionId] =
        PageShareRestartConfig{runtime.passwordCredential, runtime.persistentAccessTokens};
  }
  runtime.connectedReceiver = identity;
  runtime.connectedReceiverAccessToken = *access.value;
  // A receiver can be on the waiting list and then get in directly, for example with an invite, so
  // its entry is dropped here too. The count below has to be read after this.
  runtime.removePending(identity.receiverId);
  PageShareSession::Changes changes;
  changes.receiverId = identity.receiverId;
  changes.receiverName = identity.displayName;
  changes.pendingReceiverCount = static_cast<int64_t>(runtime.pendingReceivers.size());
  // Prefers the record as changed; if the book returns none, the session passed in is used for the
  // answer.
  const PageShareSession accepted = needs_.book->change(session.sessionId, changes).value_or(session);
  PageShareJoinResult result = acceptedFor(accepted, *access.value, persistent);
  result.layoutType = accepted.source.layoutType;
  if (needs_.deviceTargets) result.deviceTargets = needs_.deviceTargets(accepted);
  return result;
}

std::optional<PageShareJoinWaiter> PageShareJoinDesk::waiterOf(const std::string& receiverId,
                                                              const std::string& sessionId) {
  PageShareRuntime* runtime = needs_.book->activeRuntime(sessionId);
  if (!runtime) return std::nullopt;
  const auto found = runtime->pendingJoinWaiters.find(receiverId);
  if (found == runtime->pendingJoinWaiters.end()) return std::nullopt;
  return found->second;
}

// Uses runtimeOf and not activeRuntime, so the clean-up also works on a share that is no longer
// active.
void PageShareJoinDesk::forgetWaiter(const std::string& receiverId, const std::string& sessionId,
                                     const PageShareJoinWaiter& waiter) {
  PageShareRuntime* runtime = needs_.book->runtimeOf(sessionId);
  if (!runtime) return;
  const auto found = runtime->pendingJoinWaiters.find(receiverId);
  // The receiver may have asked again during the wait and got a new waiter. Without this
  // comparison the older wait would erase the newer request.
  if (found == runtime->pendingJoinWaiters.end() || !found->second.sameAs(waiter)) return;
  runtime->pendingJoinWaiters.erase(found);
  runtime->removePending(receiverId);
  if (needs_.book->find(sessionId)) updatePendingCount(sessionId, *runtime);
}

PageShareJoinResult PageShareJoinDesk::resolvePendingReceiver(bool approved, const std::string& receiverId,
                                                              const std::string& sessionId) {
  using Status = PageShareJoinStatus;
  PageShareRuntime* runtime = needs_.book->activeRuntime(sessionId);
  if (!runtime) return pageShareJoinRefusal(Status::sessionUnavailable, sessionId);
  std::optional<PageShareReceiverIdentity> identity;
  for (const PageShareReceiverIdentity& pending : runtime->pendingReceivers) {
    // Copied, because the list entry is removed before the identity is used.
    if (pending.receiverId == receiverId) identity = pending;
  }
  // A second answer for the same receiver ends here, since the first one took it off the list; the
  // earlier result stays as it is.
  if (!identity) return pageShareJoinRefusal(Status::rejected, sessionId);
  runtime->removePending(receiverId);
  updatePendingCount(sessionId, *runtime);
  PageShareJoinResult result = pageShareJoinRefusal(Status::rejected, sessionId);
  // Another receiver may have connected while this one was waiting, so approval alone does not let
  // it in.
  if (approved && !runtime->connectedReceiver) {
    result = acceptNow(*needs_.book->find(sessionId), *runtime, *identity);
  } else if (approved) {
    result = pageShareJoinRefusal(Status::receiverLimitReached, sessionId);
  }
  // Whoever waits gets the same result as the sender's side. The entry stays in the map until
  // forgetWaiter removes it or a new request replaces it.
  const auto waiter = runtime->pendingJoinWaiters.find(receiverId);
  if (waiter != runtime->pendingJoinWaiters.end()) (void)waiter->second.complete(result);
  return result;
}

void PageShareJoinDesk::cancelPendingJoin(const std::string& receiverId, const std::string& sessionId) {
  PageShareRuntime* runtime = needs_.book->runtimeOf(sessionId);
  // removePending comes last in the condition, so nothing is taken off the list when the session
  // is missing. A receiver that was already answered is no longer pending, and its waiter is left
  // alone.
  if (!runtime || !needs_.book->find(sessionId) || !runtime->removePending(receiverId)) return;
  if (const auto waiter = runtime->pendingJoinWaiters.find(receiverId); waiter != runtime->pendingJoinWaiters.end()) {
    (void)waiter->second.complete(pageShareJoinRefusal(PageShareJoinStatus::rejected, sessionId));
  }
  updatePendingCount(sessionId, *runtime);
}

bool PageShareJoinDesk::disconnectReceiver(const std::string& sessionId, const std::string& receiverId,
                                           const std::function<void(PageShareRuntime&)>& clearAudio) {
  PageShareRuntime* runtime = needs_.book->activeRuntime(sessionId);
  // The id must match the connected receiver, so a late call for an earlier receiver cannot end
  // the access of the present one.
  if (!runtime || !runtime->connectedReceiver || runtime->connectedReceiver->receiverId != receiverId) return false;
  // Runs while the connected receiver is still set, so the callback can see whose audio it ends.
  // Persistent tokens are not touched: the client may join again with its own.
  if (clearAudio) clearAudio(*runtime);
  runtime->connectedReceiver.reset();
  runtime->connectedReceiverAccessToken.reset();
  PageShareSession::Changes changes;
  changes.receiverId = PageShareOptionalChange<std::string>::clear();
  changes.receiverName = PageShareOptionalChange<std::string>::clear();
  (void)needs_.book->change(sessionId, changes);
  return true;
}

}  // namespace page_share
