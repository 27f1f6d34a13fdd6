/*
 * Takes a receiver's wish to hear a device or talk to it from request through approval to switched
 * audio, and ends it when the receiver, the target, the permission or the session goes away. The
 * session's runtime holds the pending requests, their waiters by request id, one listening target,
 * one talk target and the single downlink target. activate and deactivate change the listening or
 * talk target, then syncDownlink brings the downlink into line, with talk ahead of listening.
 * Switches and publisher are fetched through needs_ when used and may be absent.
 */
#include "page_share/page_share_audio_desk.h"

#include <algorithm>
#include <set>

#include "logging/kq_log.h"

namespace page_share {

namespace {

using Kind = PageShareAudioControlKind;

PageShareAudioControlResult refusal(const PageSharePendingAudioRequest& request, std::string_view code) {
  return PageShareAudioControlResult{false, request.kind, request.target, std::string(code)};
}

bool permits(const PageShareSession& session, Kind kind) {
  return kind == Kind::listening ? session.permissions.listenDeviceAudio : session.permissions.requestTalkToDevice;
}

// Two empty targets match, and an empty one never matches a set one. Otherwise audioControlKey
// decides, so different cells with the same key count as the same audio.
bool sameAudio(const std::optional<PageShareDeviceTarget>& a, const std::optional<PageShareDeviceTarget>& b) {
  if (!a || !b) return !a && !b;
  return a->audioControlKey() == b->audioControlKey();
}

}  // namespace

void PageShareAudioDesk::answerAndRemove(PageShareRuntime& runtime,
                                         const std::function<bool(const PageSharePendingAudioRequest&)>& which,
                                         std::string_view errorCode) {
  std::vector<PageSharePendingAudioRequest> kept;
  for (const PageSharePendingAudioRequest& request : runtime.pendingAudioRequests) {
    if (!which(request)) {
      kept.push_back(request);
      continue;
    }
    const auto waiter = runtime.pendingAudioWaiters.find(request.requestId);
    if (waiter != runtime.pendingAudioWaiters.end()) {
      const auto answer = waiter->second;
      // The waiter leaves the map before it is answered. If the answer leads to forgetWaiter, that
      // call finds no entry and returns without touching the request list this loop is still
      // walking.
      runtime.pendingAudioWaiters.erase(waiter);
      (void)answer.complete(refusal(request, errorCode));
    }
  }
  runtime.pendingAudioRequests = std::move(kept);
}

std::optional<PageSharePendingAudioRequest> PageShareAudioDesk::requestAudioControl(Kind kind,
                                                                                    const std::string& receiverId,
                                                                                    const std::string& requestId,
                                                                                    const std::string& sessionId,
                                                                                    const std::string& targetId) {
  // Each refusal below returns an empty value before anything is stored or notified.
  PageShareRuntime* runtime = needs_.book->activeRuntime(sessionId);
  if (!runtime || !runtime->connectedReceiver || runtime->connectedReceiver->receiverId != receiverId) return std::nullopt;
  if (requestId.empty() || requestId.size() > kPageShareAudioRequestIdMaxLength) return std::nullopt;
  const PageShareSession& session = *needs_.book->find(sessionId);
  if (!permits(session, kind)) return std::nullopt;
  std::optional<PageShareDeviceTarget> target;
  for (const PageShareDeviceTarget& cell : needs_.deviceTargets(session)) {
    if (cell.targetId() == targetId) target = cell;
  }
  if (!target) return std::nullopt;
  // A repeated request id gets the pending request back as first made, with no second notice. This
  // must come before the limits below, or a repeat would be refused because its own first request
  // is pending.
  for (const PageSharePendingAudioRequest& pending : runtime->pendingAudioRequests) {
    if (pending.requestId == requestId) return pending;
  }
  const bool sameKindPending =
      std::any_of(runtime->pendingAudioRequests.begin(), runtime->pendingAudioRequests.end(),
                  [&](const PageSharePendingAudioRequest& p) { return p.receiver.receiverId == receiverId && p.kind == kind; });
  // A receiver may have one listening and one talk request waiting at a time, within the session's
  // overall limit.
  if (sameKindPending || runtime->pendingAudioRequests.size() >= kPageShareMaxPendingAudioRequests) return std::nullopt;
  PageSharePendingAudioRequest request{requestId, sessionId, *runtime->connectedReceiver, kind, *target};
  // Request and waiter are both stored before the notice goes out, so whoever reacts to it can
  // already find them by id.
  runtime->pendingAudioRequests.push_back(request);
  runtime->pendingAudioWaiters[requestId] = PageShareCompleter<PageShareAudioControlResult>();
  PageSharePendingApprovalNotice notice;
  notice.sessionId = sessionId;
  notice.receiverId = receiverId;
  notice.sequence = needs_.nextSequence();
  notice.audioRequestId = requestId;
  needs_.notices->notify(notice);
  needs_.book->sessions.refresh();
  return request;
}

// Needs both the waiter and its pending request. Only then is *request written, so the pointer
// must not be null and its content is unchanged when the result is empty.
std::optional<PageShareCompleter<PageShareAudioControlResult>> PageShareAudioDesk::waiterOf(
    const std::string& requestId, const std::string& sessionId, PageSharePendingAudioRequest* request) {
  PageShareRuntime* runtime = needs_.book->runtimeOf(sessionId);
  if (!runtime) return std::nullopt;
  const auto waiter = runtime->pendingAudioWaiters.find(requestId);
  if (waiter == runtime->pendingAudioWaiters.end()) return std::nullopt;
  for (const PageSharePendingAudioRequest& pending : runtime->pendingAudioRequests) {
    if (pending.requestId != requestId) continue;
    *request = pending;
    return waiter->second;
  }
  return std::nullopt;
}

void PageShareAudioDesk::forgetWaiter(const std::string& requestId, const std::string& sessionId,
                                      const PageShareCompleter<PageShareAudioControlResult>& waiter) {
  PageShareRuntime* runtime = needs_.book->runtimeOf(sessionId);
  if (!runtime) return;
  const auto found = runtime->pendingAudioWaiters.find(requestId);
  // sameAs guards against a late caller: if another waiter has since been stored under the same
  // id, that one and its request stay.
  if (found == runtime->pendingAudioWaiters.end() || !found->second.sameAs(waiter)) return;
  runtime->pendingAudioWaiters.erase(found);
  std::erase_if(runtime->pendingAudioRequests, [&](const auto& r) { return r.requestId == requestId; });
  needs_.book->sessions.refresh();
}

QCoro::Task<std::optional<PageShareAudioControlResult>> PageShareAudioDesk::resolve(bool approved, std::string requestId,
                                                                                    std::string sessionId) {
  PageShareRuntime* runtime = needs_.book->runtimeOf(sessionId);
  std::optional<PageSharePendingAudioRequest> request;
  if (runtime) {
    for (const PageSharePendingAudioRequest& pending : runtime->pendingAudioRequests) {
      if (pending.requestId == requestId) request = pending;
    }
    // The request is taken off the list before any await, so a second resolve of the same id finds
    // nothing, and cancelPending or reconcile cannot answer it while activation is under way.
    std::erase_if(runtime->pendingAudioRequests, [&](const auto& r) { return r.requestId == requestId; });
  }
  if (!request || !needs_.book->activeRuntime(sessionId)) co_return std::nullopt;
  // Starts from the refusal that holds if nothing below replaces it: "rejected" without approval,
  // "target_unavailable" when the approved target is no longer among the cells. A target that is
  // found but fails to switch on gives "device_audio_unavailable".
  PageShareAudioControlResult result = refusal(*request, approved ? "target_unavailable" : "rejected");
  if (approved) {
    std::optional<PageShareDeviceTarget> current;
    // The target is looked up again by id, so activation uses the cell as it is now and not the
    // copy stored with the request.
    for (const PageShareDeviceTarget& cell : needs_.deviceTargets(*needs_.book->find(sessionId))) {
      if (cell.targetId() == request->target.targetId()) current = cell;
    }
    if (current) {
      auto activating = activate(sessionId, request->kind, *current);
      const bool on = co_await std::move(activating);
      result = PageShareAudioControlResult{on, request->kind, *current,
                                           on ? std::nullopt : std::optional<std::string>("device_audio_unavailable")};
    }
  }
  if (PageShareRuntime* still = needs_.book->runtimeOf(sessionId)) {
    // The waiter is answered but left in the map; forgetWaiter takes it out.
    if (const auto waiter = still->pendingAudioWaiters.find(requestId); waiter != still->pendingAudioWaiters.end()) {
      (void)waiter->second.complete(result);
    }
  }
  needs_.book->sessions.refresh();
  co_return result;
}

// An empty target withdraws the published one. Having no publisher counts as failure, which
// callers ignore when withdrawing but not when publishing.
QCoro::Task<bool> PageShareAudioDesk::publishListening(std::string sessionId, std::optional<PageShareDeviceTarget> target) {
  PageShareAudioPublisher* publisher = needs_.publisher ? needs_.publisher() : nullptr;
  if (!publisher) co_return false;
  auto setting = publisher->setListeningTarget(sessionId, target);
  const bool done = co_await std::move(setting);
  co_return done;
}

QCoro::Task<bool> PageShareAudioDesk::publishTalk(std::string sessionId, std::optional<PageShareDeviceTarget> target) {
  PageShareAudioPublisher* publisher = needs_.publisher ? needs_.publisher() : nullptr;
  if (!publisher) co_return false;
  auto setting = publisher->setTalkTarget(sessionId, target);
  const bool done = co_await std::move(setting);
  co_return done;
}

QCoro::Task<bool> PageShareAudioDesk::activate(std::string sessionId, Kind kind, PageShareDeviceTarget target) {
  // Ends the session's current audio of this kind first, so there is at most one target per kind.
  // If the new target then fails, the old one of that kind does not come back.
  auto ending = deactivate(sessionId, kind);
  co_await std::move(ending);
  PageShareRuntime* runtime = needs_.book->runtimeOf(sessionId);
  if (!runtime) co_return false;
  if (kind == Kind::listening) {
    // While talk is active the downlink follows the talk target, so this sync may have nothing to
    // switch. The listening target is then only remembered, and takes the downlink when talk ends.
    runtime->activeListeningTarget = target;
    auto syncing = syncDownlink(sessionId);
    const bool synced = co_await std::move(syncing);
    if (!synced) {
      // Clearing the target before the second sync lets the downlink settle on whatever is still
      // active, or on nothing.
      if (PageShareRuntime* still = needs_.book->runtimeOf(sessionId)) still->activeListeningTarget.reset();
      auto back = syncDownlink(sessionId);
      (void)co_await std::move(back);
    }
    co_return synced;
  }
  const PageShareTalkSwitch talk = needs_.talk ? needs_.talk() : nullptr;
  if (!talk) co_return false;
  // The talk target is published before the switch opens, and withdrawn again if the switch
  // refuses.
  auto targeting = publishTalk(sessionId, target);
  if (!co_await std::move(targeting)) co_return false;
  runtime->activatingTalk = true;
  auto opening = talk(sessionId, target, true);
  const bool opened = co_await std::move(opening);
  if (PageShareRuntime* still = needs_.book->runtimeOf(sessionId)) still->activatingTalk = false;
  if (!opened) {
    auto untarget = publishTalk(sessionId, std::nullopt);
    (void)co_await std::move(untarget);
    co_return false;
  }
  runtime = needs_.book->runtimeOf(sessionId);
  if (!runtime) co_return false;
  // Set only once the switch is open, because syncDownlink prefers this field. Talk counts as
  // active only if the device's downlink follows too.
  runtime->activeTalkTarget = target;
  auto syncing = syncDownlink(sessionId);
  if (co_await std::move(syncing)) co_return true;
  // Undoes the whole talk: the field is cleared first so that the last sync returns the downlink
  // to the listening target, if there is one.
  if (PageShareRuntime* still = needs_.book->runtimeOf(sessionId)) still->activeTalkTarget.reset();
  auto closing = talk(sessionId, target, false);
  (void)co_await std::move(closing);
  auto untarget = publishTalk(sessionId, std::nullopt);
  (void)co_await std::move(untarget);
  auto back = syncDownlink(sessionId);
  (void)co_await std::move(back);
  co_return false;
}

QCoro::Task<void> PageShareAudioDesk::deactivate(std::string sessionId, Kind kind) {
  PageShareRuntime* runtime = needs_.book->runtimeOf(sessionId);
  if (!runtime) co_return;
  if (kind == Kind::listening) {
    if (!runtime->activeListeningTarget) co_return;
    runtime->activeListeningTarget.reset();
  } else {
    if (!runtime->activeTalkTarget) co_return;
    // Copied because the field is cleared before the switch is closed, and the switch needs the
    // old target.
    const PageShareDeviceTarget old = *runtime->activeTalkTarget;
    auto untarget = publishTalk(sessionId, std::nullopt);
    (void)co_await std::move(untarget);
    if (PageShareRuntime* still = needs_.book->runtimeOf(sessionId)) still->activeTalkTarget.reset();
    if (const PageShareTalkSwitch talk = needs_.talk ? needs_.talk() : nullptr) {
      auto closing = talk(sessionId, old, false);
      (void)co_await std::move(closing);
    }
  }
  // Ending talk can move the downlink back to a remembered listening target; ending listening
  // during talk leaves it where it is.
  auto syncing = syncDownlink(sessionId);
  (void)co_await std::move(syncing);
}

QCoro::Task<bool> PageShareAudioDesk::syncDownlink(std::string sessionId) {
  PageShareRuntime* runtime = needs_.book->runtimeOf(sessionId);
  if (!runtime) co_return false;
  const std::optional<PageShareDeviceTarget> wanted =
      runtime->activeTalkTarget ? runtime->activeTalkTarget : runtime->activeListeningTarget;
  const std::optional<PageShareDeviceTarget> previous = runtime->activeAudioDownlinkTarget;
  // Same audio needs no switching. The stored target is still replaced, since the cell may differ
  // although its key is equal.
  if (sameAudio(wanted, previous)) {
    runtime->activeAudioDownlinkTarget = wanted;
    co_return true;
  }
  const PageShareListeningSwitch listening = needs_.listening ? needs_.listening() : nullptr;
  // Turning audio on needs the switch; turning it off goes ahead without one and still withdraws
  // the published target.
  if (wanted && !listening) co_return false;
  if (previous) {
    auto unpublish = publishListening(sessionId, std::nullopt);
    (void)co_await std::move(unpublish);
    if (listening) {
      auto off = listening(sessionId, *previous, false);
      (void)co_await std::move(off);
    }
    if (PageShareRuntime* still = needs_.book->runtimeOf(sessionId)) still->activeAudioDownlinkTarget.reset();
  }
  if (!wanted) co_return true;
  // The device is switched on before its audio is published, and switched off again if publishing
  // fails.
  auto on = listening(sessionId, *wanted, true);
  if (co_await std::move(on)) {
    auto publish = publishListening(sessionId, wanted);
    if (co_await std::move(publish)) {
      if (PageShareRuntime* still = needs_.book->runtimeOf(sessionId)) still->activeAudioDownlinkTarget = wanted;
      co_return true;
    }
    auto off = listening(sessionId, *wanted, false);
    (void)co_await std::move(off);
  }
  // Tries to put the old downlink back, yet still reports failure. Example: listening runs on A
  // and talk on B fails to sync. A is restored here, activate clears the talk target, and its next
  // sync wants A, finds A and switches nothing.
  if (previous) {
    auto again = listening(sessionId, *previous, true);
    if (co_await std::move(again)) {
      auto republish = publishListening(sessionId, previous);
      if (co_await std::move(republish)) {
        if (PageShareRuntime* still = needs_.book->runtimeOf(sessionId)) still->activeAudioDownlinkTarget = previous;
      }
    }
  }
  KQLog::warn("分页分享设备下行音频切换失败 session=" + sessionId + " target=" + wanted->targetId());
  co_return false;
}

QCoro::Task<bool> PageShareAudioDesk::stop(Kind kind, std::string receiverId, std::string sessionId) {
  PageShareRuntime* runtime = needs_.book->runtimeOf(sessionId);
  // Only the receiver connected to the session can stop its audio. For that receiver the answer is
  // true even when nothing of this kind was active.
  if (!runtime || !runtime->connectedReceiver || runtime->connectedReceiver->receiverId != receiverId) co_return false;
  auto ending = deactivate(sessionId, kind);
  co_await std::move(ending);
  needs_.book->sessions.refresh();
  co_return true;
}

// Answers this receiver's waiting requests only; audio that is already active goes on until stop,
// revoke or clear ends it.
void PageShareAudioDesk::cancelPending(const std::string& receiverId, const std::string& sessionId) {
  PageShareRuntime* runtime = needs_.book->runtimeOf(sessionId);
  if (!runtime) return;
  const size_t before = runtime->pendingAudioRequests.size();
  answerAndRemove(*runtime, [&](const auto& r) { return r.receiver.receiverId == receiverId; }, "connection_closed");
  if (runtime->pendingAudioRequests.size() != before) needs_.book->sessions.refresh();
}

QCoro::Task<void> PageShareAudioDesk::reconcile(std::string sessionId) {
  PageShareRuntime* runtime = needs_.book->runtimeOf(sessionId);
  const PageShareSession* session = needs_.book->find(sessionId);
  if (!runtime || !session) co_return;
  std::set<std::string> current;
  // The set is built once, before the awaits, and serves all three checks below: active listening,
  // active talk and pending requests.
  for (const PageShareDeviceTarget& cell : needs_.deviceTargets(*session)) current.insert(cell.targetId());
  if (runtime->activeListeningTarget && !current.count(runtime->activeListeningTarget->targetId())) {
    auto ending = deactivate(sessionId, Kind::listening);
    co_await std::move(ending);
  }
  // The session may have left the book during the await, so the runtime is looked up afresh before
  // use, here and again before the pending requests.
  runtime = needs_.book->runtimeOf(sessionId);
  if (runtime && runtime->activeTalkTarget && !current.count(runtime->activeTalkTarget->targetId())) {
    auto ending = deactivate(sessionId, Kind::talk);
    co_await std::move(ending);
  }
  runtime = needs_.book->runtimeOf(sessionId);
  if (!runtime) co_return;
  const size_t before = runtime->pendingAudioRequests.size();
  answerAndRemove(*runtime, [&](const auto& r) { return !current.count(r.target.targetId()); }, "target_unavailable");
  if (runtime->pendingAudioRequests.size() != before) needs_.book->sessions.refresh();
}

QCoro::Task<void> PageShareAudioDesk::talkPreempted(std::string sessionId) {
  PageShareRuntime* runtime = needs_.book->runtimeOf(sessionId);
  if (!runtime || !runtime->activeTalkTarget) co_return;
  // The native side moved the talk already: no native call and no talk switch.
  runtime->activeTalkTarget.reset();
  // With the talk target gone, the downlink returns to the listening target or is switched off.
  auto syncing = syncDownlink(sessionId);
  (void)co_await std::move(syncing);
  needs_.book->sessions.refresh();
}

QCoro::Task<void> PageShareAudioDesk::revoke(std::string sessionId, Kind kind) {
  // Active audio ends before the waiting requests of this kind are answered; the other kind is
  // left alone.
  auto ending = deactivate(sessionId, kind);
  co_await std::move(ending);
  if (PageShareRuntime* runtime = needs_.book->runtimeOf(sessionId)) {
    answerAndRemove(*runtime, [&](const auto& r) { return r.kind == kind; }, "permission_revoked");
  }
}

QCoro::Task<void> PageShareAudioDesk::clear(std::string sessionId, PageShareRuntime* runtime) {
  if (!runtime) co_return;
  answerAndRemove(*runtime, [](const auto&) { return true; }, "session_closed");
  // The stopping share's runtime may already be out of the book: end its audio here.
  if (needs_.book->runtimeOf(sessionId) == runtime) {
    auto listening = deactivate(sessionId, Kind::listening);
    co_await std::move(listening);
    auto talking = deactivate(sessionId, Kind::talk);
    co_await std::move(talking);
    co_return;
  }
  const PageShareListeningSwitch listen = needs_.listening ? needs_.listening() : nullptr;
  const PageShareTalkSwitch talk = needs_.talk ? needs_.talk() : nullptr;
  // Both targets are moved into locals before the first await, and the runtime is not touched
  // after that, so the rest works even if its owner drops it meanwhile.
  const std::optional<PageShareDeviceTarget> talkTarget = std::exchange(runtime->activeTalkTarget, std::nullopt);
  const std::optional<PageShareDeviceTarget> downlink = std::exchange(runtime->activeAudioDownlinkTarget, std::nullopt);
  runtime->activeListeningTarget.reset();
  if (talkTarget) {
    auto untarget = publishTalk(sessionId, std::nullopt);
    (void)co_await std::move(untarget);
    if (talk) {
      auto closing = talk(sessionId, *talkTarget, false);
      (void)co_await std::move(closing);
    }
  }
  // The downlink field, not the listening target, names the device that was switched on; during
  // talk that is the talk target.
  if (downlink) {
    auto unpublish = publishListening(sessionId, std::nullopt);
    (void)co_await std::move(unpublish);
    if (listen) {
      auto off = listen(sessionId, *downlink, false);
      (void)co_await std::move(off);
    }
  }
}

}  // namespace page_share
