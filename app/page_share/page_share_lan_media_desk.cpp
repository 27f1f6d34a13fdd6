/*
 * Connects viewers' sockets to the publisher and audio calls of environment_, with host_ supplying
 * bindings, connection state and sending. A bound socket first gets its publisher; answers,
 * candidates and talk offers then pass through readAuthorizedMediaBinding before they reach the
 * environment. An audio start is answered in two steps, a pending notice and later a result from a
 * separate coroutine, while a stop is answered at once. Since host or socket may go away during a
 * co_await, coroutines that use them afterwards hold a guard on the host, and several test the
 * connection again before sending.
 */
#include "page_share/page_share_lan_media_desk.h"

#include <QWebSocket>

#include "core/clock.h"
#include "core/coro.h"
#include "logging/kq_log.h"
#include "page_share/page_share_enums.h"
#include "page_share/page_share_lan_messages.h"
#include "page_share/page_share_security.h"
#include "page_share/page_share_text.h"

namespace page_share {

namespace {

constexpr int kMediaLimit = 180;


// Makes the ids of messages that answer no viewer request ("media-error-…", "targets-…"). The
// number is the clock's raw tick count, so it serves as a label and not as a time to parse.
std::string nowMicros() { return std::to_string(core::Clock::instance().preciseNow().time_since_epoch().count()); }

// The result points into the vector passed in, so it is valid only while that vector lives
// unchanged; callers keep the vector in a local. An unknown id gives nullptr.
const PageShareSession* findSession(const std::vector<PageShareSession>& sessions, const std::string& sessionId) {
  for (const PageShareSession& session : sessions) {
    if (session.sessionId == sessionId) return &session;
  }
  return nullptr;
}

// A required text of a media message: present and not blank; the text as sent.
std::optional<std::string> requiredText(const Json& message, const char* key) {
  const auto member = message.find(key);
  if (member == message.end() || !member->is_string()) return std::nullopt;
  std::string text = member->get<std::string>();
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

PageShareLanMediaDesk::PageShareLanMediaDesk(PageShareLanHostService& host, PageShareLanHostEnvironment& environment)
    : host_(host), environment_(environment) {}

// Takes the binding by value, so its strings stay valid across the await. A session that is
// missing or not active closes the socket before any publisher is started; a publisher that fails
// to start is reported to the viewer first and the socket closed after.
QCoro::Task<void> PageShareLanMediaDesk::startMediaPublisher(QWebSocket* connection, PageShareSocketBinding binding) {
  auto self = core::guard(&host_);
  QPointer<QWebSocket> socket(connection);
  // This local copy lives in the coroutine frame, so the session pointer taken from it still holds
  // when the publisher start resumes, whatever happens to the session list meanwhile.
  const std::vector<PageShareSession> sessions = environment_.sessions();
  const PageShareSession* session = findSession(sessions, binding.sessionId);
  if (session == nullptr || session->status != PageShareSessionStatus::active) {
    connection->close(QWebSocketProtocol::CloseCodeGoingAway, "page share session unavailable");
    co_return;
  }
  PageShareLanHostService* host = &host_;
  QPointer<PageShareLanHostService> guardedHost(host);
  // The publisher may call this long after the coroutine has ended, so it captures guarded
  // pointers and not `this`. Signals for a vanished host or a disconnected socket are dropped
  // silently. "v" is set first so that it leads the ordered object, then the signal's own fields
  // follow.
  PageShareSignalSender sendSignal = [guardedHost, socket](const Json& message) {
    if (!guardedHost || !socket || !guardedHost->isConnected(socket.data())) return;
    OrderedJson sealed;
    sealed["v"] = 1;
    for (const auto& [key, value] : message.items()) sealed[key] = value;
    guardedHost->sendJson(socket.data(), sealed);
  };
  auto starting = environment_.startPublisher(binding.accessToken, binding.receiverId, std::move(sendSignal), *session);
  PageShareCheck started = co_await std::move(starting);
  CORE_GUARD_OR_RETURN(self);
  if (started.ok()) {
    KQLog::info("分页分享信令层媒体发布器已就绪 session=" + binding.sessionId + " receiver=" + binding.receiverId);
    co_return;
  }
  KQLog::error("启动分页分享媒体发布器失败 session=" + binding.sessionId + ": " + started.errorMessage + "\n");
  // The start can outlast the viewer. With the socket gone there is nobody to tell, and the
  // failure stays in the log alone.
  if (!socket || !host_.isConnected(socket.data())) co_return;
  OrderedJson error;
  error["v"] = 1;
  error["type"] = "mediaError";
  error["id"] = "media-error-" + nowMicros();
  error["sessionId"] = binding.sessionId;
  error["code"] = "publisher_start_failed";
  host_.sendJson(socket.data(), error);
  socket->close(QWebSocketProtocol::CloseCodeAbnormalDisconnection, "page share media unavailable");
}

// Shared gate of the three WebRTC handlers. It returns the binding the host holds for the
// connection, not the values in the message, so later steps work with the host's own record.
PageShareResult<PageShareSocketBinding> PageShareLanMediaDesk::readAuthorizedMediaBinding(
    const PageShareLanRequest& request) {
  using Result = PageShareResult<PageShareSocketBinding>;
  // Asked before any field is read, so malformed and unauthorized messages go through the limit
  // too. The key is built from the address alone: two viewers behind one address draw on the same
  // allowance, whichever of the three message kinds they send.
  if (!host_.allowRequest("media:" + request.peerAddress, kMediaLimit)) {
    return Result::failure(PageShareError::format("page share media signal rate limited"));
  }
  const char* keys[] = {"sessionId", "receiverId", "accessToken"};
  std::optional<std::string> values[3];
  for (int i = 0; i < 3; ++i) {
    PageShareResult<std::optional<std::string>> read = readOptionalLanString(request.message, keys[i], 128);
    if (!read.ok()) return Result::failureOf(read);
    values[i] = *read.value;
  }
  const std::optional<PageShareSocketBinding> binding = host_.bindingOf(request.connection);
  // An absent or blank field arrives here as nullopt, which never equals a string, so a missing
  // session or receiver id fails the comparison by itself. The token needs its own presence test
  // because it is dereferenced next. constantTimeEquals replaces ==, whose duration can depend on
  // where two texts first differ.
  if (!binding || values[0] != binding->sessionId || values[1] != binding->receiverId || !values[2] ||
      !constantTimeEquals(*values[2], binding->accessToken)) {
    return Result::failure(PageShareError::format("unauthorized page share media signal"));
  }
  return Result::success(*binding);
}

// Order matters for the error a viewer causes: authorization is decided before the SDP is looked
// at. A failure of the environment is passed on unchanged, and success is logged with the SDP's
// length instead of its text.
QCoro::Task<PageShareCheck> PageShareLanMediaDesk::handleAnswer(PageShareLanRequest request) {
  PageShareResult<PageShareSocketBinding> binding = readAuthorizedMediaBinding(request);
  if (!binding.ok()) co_return PageShareCheck::failureOf(binding);
  const std::optional<std::string> sdp = requiredText(request.message, "sdp");
  if (!sdp) co_return pageShareLanFailure("missing page share WebRTC answer");
  const PageShareSocketBinding bound = *binding.value;
  auto handling = environment_.handleAnswer(bound.accessToken, bound.receiverId, *sdp, bound.sessionId);
  PageShareCheck handled = co_await std::move(handling);
  if (!handled.ok()) co_return handled;
  KQLog::info("分页分享信令层已处理接收端 answer session=" + bound.sessionId + " receiver=" + bound.receiverId +
              " length=" + std::to_string(utf16Length(*sdp)));
  co_return PageShareCheck::success();
}

// Follows the same path as the answer, but readPageShareLanCandidate has already filled in
// defaults, so a message with just a candidate is forwarded with mid "0" and line index 0.
QCoro::Task<PageShareCheck> PageShareLanMediaDesk::handleCandidate(PageShareLanRequest request) {
  PageShareResult<PageShareSocketBinding> binding = readAuthorizedMediaBinding(request);
  if (!binding.ok()) co_return PageShareCheck::failureOf(binding);
  PageShareResult<PageShareLanCandidate> read = readPageShareLanCandidate(request.message);
  if (!read.ok()) co_return PageShareCheck::failureOf(read);
  const PageShareLanCandidate fields = *read.value;
  const PageShareSocketBinding bound = *binding.value;
  auto handling = environment_.handleCandidate(bound.accessToken, fields.candidate, bound.receiverId,
                                               fields.mLineIndex, fields.mid, bound.sessionId);
  PageShareCheck handled = co_await std::move(handling);
  if (!handled.ok()) co_return handled;
  KQLog::info("分页分享信令层已处理接收端 ICE session=" + bound.sessionId + " receiver=" + bound.receiverId +
              " length=" + std::to_string(utf16Length(fields.candidate)));
  co_return PageShareCheck::success();
}

// Lets a viewer add its microphone to a running connection, which needs an active talk target for
// exactly this session and receiver. That is checked before the SDP is read, so an unapproved
// viewer gets the approval error even when its offer is malformed.
QCoro::Task<PageShareCheck> PageShareLanMediaDesk::handleRenegotiationOffer(PageShareLanRequest request) {
  PageShareResult<PageShareSocketBinding> binding = readAuthorizedMediaBinding(request);
  if (!binding.ok()) co_return PageShareCheck::failureOf(binding);
  const PageShareSocketBinding bound = *binding.value;
  if (!environment_.activeTalkTargetFor(bound.sessionId, bound.receiverId)) {
    co_return pageShareLanFailure("page share talk was not approved");
  }
  const std::optional<std::string> sdp = requiredText(request.message, "sdp");
  // A talk offer has to contain an audio section. One with just "m=video" fails with the same text
  // as an offer that is missing.
  if (!sdp || sdp->find("m=audio") == std::string::npos) co_return pageShareLanFailure("missing page share WebRTC talk offer");
  auto handling = environment_.handleRenegotiationOffer(bound.accessToken, bound.receiverId, *sdp, bound.sessionId);
  PageShareCheck handled = co_await std::move(handling);
  co_return handled;
}

// Leaves "target" and "code" out entirely when they have no value, rather than sending null. It
// does not test the connection itself.
void PageShareLanMediaDesk::sendAudioControlResult(QWebSocket* connection, const std::string& id,
                                                   PageShareAudioControlKind kind, bool approved,
                                                   const std::optional<PageShareDeviceTarget>& target,
                                                   const std::optional<std::string>& code) {
  OrderedJson result;
  result["v"] = 1;
  result["type"] = "audioControlResult";
  result["id"] = id;
  result["kind"] = std::string(pageShareEnumName(kind));
  result["approved"] = approved;
  if (target) result["target"] = target->toJson();
  if (code) result["code"] = *code;
  host_.sendJson(connection, result);
}

// Identifies the viewer by the connection's binding, not by ids in the message. Malformed input
// returns a failure, which ends the connection, whereas a refused or unavailable request is
// answered with a result and returns success, so the viewer stays connected.
QCoro::Task<PageShareCheck> PageShareLanMediaDesk::handleAudioControl(PageShareLanRequest request) {
  auto self = core::guard(&host_);
  const std::optional<PageShareSocketBinding> binding = host_.bindingOf(request.connection);
  if (!binding) co_return pageShareLanFailure("invalid page share audio control");
  PageShareResult<PageShareLanAudioControl> read = readPageShareLanAudioControl(request.message);
  if (!read.ok()) co_return PageShareCheck::failureOf(read);
  const PageShareLanAudioControl control = *read.value;
  const PageShareAudioControlKind* kind = &control.kind;
  if (!control.start) {
    auto stopping = environment_.stopAudioControl(*kind, binding->receiverId, binding->sessionId);
    const bool stopped = co_await std::move(stopping);
    CORE_GUARD_OR_RETURN(self, PageShareCheck::success());
    // For a stop, "approved" means that something was really stopped. Stopping when nothing runs
    // sends approved false with code "not_active".
    sendAudioControlResult(request.connection, request.id, *kind, stopped, std::nullopt,
                           stopped ? std::nullopt : std::optional<std::string>("not_active"));
    co_return PageShareCheck::success();
  }
  auto asking = environment_.requestAudioControl(*kind, binding->receiverId, request.id, binding->sessionId,
                                                 control.targetId);
  std::optional<PageSharePendingAudioRequest> pending = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, PageShareCheck::success());
  if (!pending) {
    sendAudioControlResult(request.connection, request.id, *kind, false, std::nullopt,
                           std::string(audio_control_code::requestUnavailable));
    co_return PageShareCheck::success();
  }
  // Sent before the decision wait is launched, so the viewer learns that its request is pending
  // before any result can arrive.
  OrderedJson notice;
  notice["v"] = 1;
  notice["type"] = "audioControlPending";
  notice["id"] = request.id;
  notice["kind"] = std::string(pageShareEnumName(*kind));
  notice["target"] = pending->target.toJson();
  host_.sendJson(request.connection, notice);
  // Launched and not awaited: a person may take long to decide, and awaiting here would hold up
  // this handler until then. The socket travels as a QPointer, which turns null if it is deleted
  // meanwhile.
  core::launch(waitForAudioControlDecision(QPointer<QWebSocket>(request.connection), *pending),
               "page share audio decision");
  co_return PageShareCheck::success();
}

QCoro::Task<void> PageShareLanMediaDesk::waitForAudioControlDecision(QPointer<QWebSocket> connection,
                                                                     PageSharePendingAudioRequest pending) {
  auto self = core::guard(&host_);
  auto waiting = environment_.waitForAudioControlDecision(pending.requestId, pending.sessionId);
  PageShareResult<PageShareAudioControlResult> decided = co_await std::move(waiting);
  CORE_GUARD_OR_RETURN(self);
  // A wait that fails becomes a refusal carrying the kind and target of the pending request, so a
  // viewer still connected gets an answer either way.
  PageShareAudioControlResult result =
      decided.ok() ? *decided.value
                   : PageShareAudioControlResult{false, pending.kind, pending.target,
                                                 std::string(audio_control_code::requestUnavailable)};
  if (!connection || !host_.isConnected(connection.data())) co_return;
  // The socket may have been bound anew while the decision was open. If it asked in session A and
  // now belongs to session B, the decision for A is dropped instead of reaching the wrong session.
  const std::optional<PageShareSocketBinding> binding = host_.bindingOf(connection.data());
  if (!binding || binding->sessionId != pending.sessionId || binding->receiverId != pending.receiver.receiverId) {
    co_return;
  }
  sendAudioControlResult(connection.data(), pending.requestId, result.kind, result.approved, result.target,
                         result.errorCode);
}

// One pass over the bound sockets. A call made while a pass is suspended in an await returns at
// once and is not queued, so passes never overlap; the next call picks up whatever changed.
QCoro::Task<void> PageShareLanMediaDesk::broadcastDeviceTargetUpdates() {
  if (deviceTargetPassRunning_) co_return;
  deviceTargetPassRunning_ = true;
  auto self = core::guard(&host_);
  // Iterates over a copy because sockets can come and go during the awaits, which would invalidate
  // iterators into the host's own map.
  const std::map<QWebSocket*, PageShareSocketBinding> snapshot = host_.socketBindings();
  for (const auto& [connection, binding] : snapshot) {
    // Read again for each socket, since the previous round's await may have let a session end or
    // change.
    std::vector<PageShareSession> sessions = environment_.sessions();
    const PageShareSession* found = findSession(sessions, binding.sessionId);
    if (found == nullptr || found->status != PageShareSessionStatus::active) continue;
    const PageShareSession session = *found;
    auto reconciling = environment_.reconcileDeviceAudioTargets(session.sessionId);
    co_await std::move(reconciling);
    CORE_GUARD_OR_RETURN(self);
    // The key is a raw pointer from the snapshot and may dangle after the await. Until the host
    // confirms it, it must not be dereferenced.
    if (!host_.isConnected(connection)) continue;
    const std::vector<PageShareDeviceTarget> targets = environment_.deviceTargets(session);
    OrderedJson list = OrderedJson::array();
    for (const PageShareDeviceTarget& target : targets) list.push_back(target.toJson());
    // Compared in place of the full update, whose id is new each time and would make every pass
    // look like a change. Any field added to the update that should trigger a push has to be added
    // here as well.
    OrderedJson payload;
    payload["layoutType"] = session.source.layoutType;
    payload["deviceTargets"] = list;
    const std::string text = payload.dump();
    std::map<QWebSocket*, std::string>& sent = host_.lastDeviceTargetPayloads();
    if (auto last = sent.find(connection); last != sent.end() && last->second == text) continue;
    sent[connection] = text;
    OrderedJson update;
    update["v"] = 1;
    update["type"] = "deviceTargetsUpdated";
    update["id"] = "targets-" + nowMicros();
    update["sessionId"] = session.sessionId;
    update["layoutType"] = session.source.layoutType;
    update["deviceTargets"] = std::move(list);
    host_.sendJson(connection, update);
    KQLog::info("分页分享设备格子已同步 session=" + session.sessionId +
                " layout=" + std::to_string(session.source.layoutType) + " targets=" + std::to_string(targets.size()));
  }
  // Reached only while the host is alive. The guarded return above leaves the flag alone on
  // purpose, because this object belongs to the host and is gone with it.
  deviceTargetPassRunning_ = false;
}

}  // namespace page_share
