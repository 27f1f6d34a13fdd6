/*
 * Joins one receiver to the native WebRTC publisher of a share, in both directions. The receiver's
 * answer, candidates and offers are checked against the stopped flag and a size limit, go to the
 * bridge, and come back as a PageShareCheck. Native events enter through handle, which turns them
 * into JSON signals for the sendSignal hook. stop sets the flag that both directions read, so from
 * its first step on events are dropped and receiver input is refused. The remembered talk target
 * and the candidate counts are the other state shared between calls.
 */
#include "page_share/page_share_media_publisher.h"

#include <string_view>
#include <utility>

#include "logging/kq_log.h"
#include "page_share/page_share_security.h"
#include "page_share/page_share_text.h"

namespace page_share {

namespace {

bool nonEmptyWithin(const std::string& text, size_t maxLength) {
  // The limit counts what utf16Length returns, not bytes, so a text with non-ASCII characters can
  // have a size() above maxLength and still pass. A text of exactly maxLength passes.
  return !text.empty() && utf16Length(text) <= maxLength;
}

std::string failureText(const core::Result<bool>& answer) { return answer.errorCode + ": " + answer.errorMessage; }

// A native error for the log: a refused description's error quotes the bad line
// (": line=<text>", before its ", description=" part), which may hold the description's
// ICE password, fingerprint or a candidate; that part stays out.
std::string loggedNativeError(const std::string& code) {
  // Cuts from the line mark up to the description mark: "bad: line=a=mid:0, description=offer" is
  // logged as "bad, description=offer". A text without the line mark is returned whole.
  constexpr std::string_view kLine = ": line=";
  constexpr std::string_view kDescription = ", description=";
  const size_t line = code.find(kLine);
  if (line == std::string::npos) return code;
  // The last match is taken because the quoted line could itself contain this mark; cutting at the
  // first one would let the rest of that line into the log.
  const size_t description = code.rfind(kDescription);
  std::string kept = code.substr(0, line);
  // With no description mark after the line mark, everything from the line mark on is dropped.
  if (description != std::string::npos && description > line) kept += code.substr(description);
  return kept;
}

// A channel error stays the caller's failure (its text); a false answer is `rejected`.
PageShareCheck nativeCheck(const core::Result<bool>& answer, const char* rejected) {
  // The failure test comes first because the value is read only for a successful answer. The error
  // text is "code: message", while a plain false carries the fixed text of the calling method.
  if (!answer) return PageShareCheck::failure(PageShareError::state(failureText(answer)));
  if (!*answer.value) return PageShareCheck::failure(PageShareError::state(rejected));
  return PageShareCheck::success();
}

}  // namespace

PageShareMediaPublisher::PageShareMediaPublisher(PageShareNativeVideoBridge& bridge, PageShareSession session,
                                                 std::string receiverId, std::string accessToken, Hooks hooks)
    : bridge_(bridge),
      session_(std::move(session)),
      receiverId_(std::move(receiverId)),
      accessToken_(std::move(accessToken)),
      hooks_(std::move(hooks)) {}

bool PageShareMediaPublisher::admits(const std::string& receiverId, const std::string& accessToken) const {
  // An id that differs ends the check before the tokens are compared.
  return receiverId == receiverId_ && constantTimeEquals(accessToken, accessToken_);
}

QCoro::Task<PageShareCheck> PageShareMediaPublisher::start() {
  // The scene texture named in the session record is what gets published. The offer does not come
  // back as this call's answer but later, as an "offer" event through handle.
  QCoro::Task<core::Result<bool>> sent = bridge_.startNativeWebRtc(session_.sessionId, session_.sceneTextureId);
  const core::Result<bool> answer = co_await std::move(sent);
  co_return nativeCheck(answer, "native page share WebRTC publisher failed to start");
}

QCoro::Task<void> PageShareMediaPublisher::stop() {
  // The flag is set before the first await, so a second call made while the native stop is still
  // running returns at once, without waiting for it. A failed native stop is only logged; the flag
  // stays set and no later call tries again.
  if (std::exchange(stopped_, true)) co_return;
  const std::string sessionId = session_.sessionId;
  QCoro::Task<core::Result<bool>> sent = bridge_.stopNativeWebRtc(sessionId);
  const core::Result<bool> answer = co_await std::move(sent);
  if (!answer) KQLog::warn("停止分页分享原生 WebRTC 失败 session=" + sessionId + ": " + failureText(answer));
  // The counts are members read after the await, so the publisher must stay alive until this
  // coroutine has finished.
  KQLog::info("分页分享原生 WebRTC 已停止 session=" + sessionId + " localCandidates=" +
              std::to_string(localCandidateCount_) + " remoteCandidates=" + std::to_string(remoteCandidateCount_));
}

QCoro::Task<PageShareCheck> PageShareMediaPublisher::applyAnswer(std::string sdp) {
  // A stopped publisher and a bad text give the same format error, so the caller cannot tell the
  // two apart from it.
  if (stopped_ || !nonEmptyWithin(sdp, kPageShareMaxSdpLength)) {
    co_return PageShareCheck::failure(PageShareError::format("invalid page share WebRTC answer"));
  }
  // Only the length is logged, never the SDP text; it is in bytes, so it can exceed the limit
  // checked above. It must be read before the text is moved into the bridge call.
  KQLog::info("分页分享准备应用接收端 answer session=" + session_.sessionId + " length=" + std::to_string(sdp.size()));
  QCoro::Task<core::Result<bool>> sent = bridge_.setNativeWebRtcAnswer(std::move(sdp), session_.sessionId);
  const core::Result<bool> answer = co_await std::move(sent);
  co_return nativeCheck(answer, "native page share WebRTC answer was rejected");
}

QCoro::Task<PageShareCheck> PageShareMediaPublisher::addCandidate(std::string candidate, int64_t mLineIndex,
                                                                  std::string mid) {
  if (stopped_ || !nonEmptyWithin(candidate, kPageShareMaxCandidateLength)) {
    co_return PageShareCheck::failure(PageShareError::format("invalid page share ICE candidate"));
  }
  // Counted before the native side answers, so candidates it then rejects are included; those
  // refused by the check above are not.
  ++remoteCandidateCount_;
  KQLog::info("分页分享准备添加接收端 ICE session=" + session_.sessionId + " count=" +
              std::to_string(remoteCandidateCount_) + " mid=" + mid + " index=" + std::to_string(mLineIndex));
  QCoro::Task<core::Result<bool>> sent =
      bridge_.addNativeWebRtcCandidate(std::move(candidate), mLineIndex, std::move(mid), session_.sessionId);
  const core::Result<bool> answer = co_await std::move(sent);
  co_return nativeCheck(answer, "native page share ICE candidate was rejected");
}

QCoro::Task<PageShareCheck> PageShareMediaPublisher::applyRenegotiationOffer(std::string sdp) {
  // A renegotiation is accepted only when the offer has an audio section: one with video alone is
  // refused here and never reaches the native side.
  if (stopped_ || !nonEmptyWithin(sdp, kPageShareMaxSdpLength) || sdp.find("m=audio") == std::string::npos) {
    co_return PageShareCheck::failure(PageShareError::format("invalid page share WebRTC offer"));
  }
  // Success means only that the native side took the offer. Its reply to the receiver comes later
  // as a "renegotiationAnswer" event.
  QCoro::Task<core::Result<bool>> sent = bridge_.setNativeWebRtcRenegotiationOffer(std::move(sdp), session_.sessionId);
  const core::Result<bool> answer = co_await std::move(sent);
  co_return nativeCheck(answer, "native page share WebRTC offer was rejected");
}

Json PageShareMediaPublisher::message(const char* type) const {
  // Each message draws a new id from nextSignalId. That hook and sendSignal are called without an
  // emptiness test, so both must be set.
  return Json{{"type", type}, {"id", hooks_.nextSignalId()}, {"sessionId", session_.sessionId}};
}

Json PageShareMediaPublisher::receiverMessage(const char* type) const {
  // Adds the receiver's id and token to the common fields. Offers, answers and candidates are
  // built this way; "mediaError" and "talkPreempted" use the plain message.
  Json out = message(type);
  out["receiverId"] = receiverId_;
  out["accessToken"] = accessToken_;
  return out;
}

void PageShareMediaPublisher::signalMediaFailure(const std::string& code) {
  // One breakdown can be reported several ways, for example connection state "failed" followed by
  // ICE state "failed"; the first sets the flag and the second sends nothing. The flag is never
  // reset, so a publisher signals one failure in its life.
  if (stopped_ || std::exchange(failureSignaled_, true)) return;
  Json out = message("mediaError");
  out["code"] = code;
  hooks_.sendSignal(out);
}

void PageShareMediaPublisher::handle(const PageShareNativeWebRtcEvent& event) {
  // The event's own session id is not compared here, so the caller has to pass only events of this
  // session.
  if (stopped_) return;
  const std::string& id = session_.sessionId;
  const std::string& type = event.type;
  const std::string state = event.state.value_or("");
  if (type == "offer" || type == "renegotiationAnswer") {
    // An event without SDP is dropped with no log and no signal, so the receiver never gets an
    // empty description.
    if (!event.sdp || event.sdp->empty()) return;
    const bool offer = type == "offer";
    KQLog::info(std::string(offer ? "分页分享原生 offer 已发送 session=" : "分页分享原生对讲 answer 已发送 session=") +
                id + " length=" + std::to_string(event.sdp->size()));
    Json out = receiverMessage(offer ? "webrtcOffer" : "webrtcRenegotiationAnswer");
    out["sdp"] = *event.sdp;
    hooks_.sendSignal(out);
  } else if (type == "candidate") {
    // An empty candidate is neither counted nor forwarded.
    if (!event.candidate || event.candidate->empty()) return;
    ++localCandidateCount_;
    Json out = receiverMessage("webrtcCandidate");
    out["candidate"] = *event.candidate;
    // A missing mid or index falls back to the first media section, "0" and 0, so both keys are
    // present in every candidate message.
    out["sdpMid"] = event.sdpMid.value_or("0");
    out["sdpMLineIndex"] = event.sdpMLineIndex.value_or(0);
    hooks_.sendSignal(out);
  } else if (type == "connectionState") {
    KQLog::info("分页分享原生 WebRTC 状态 session=" + id + " state=" + state);
    // Only "failed" is signalled; any other state is just logged.
    if (state == "failed") signalMediaFailure("native_connection_failed");
  } else if (type == "iceState") {
    KQLog::info("分页分享原生 ICE 状态 session=" + id + " state=" + state);
    if (state == "failed") signalMediaFailure("native_ice_failed");
  } else if (type == "error") {
    // An absent or empty error text still yields a code, so the "mediaError" message always has
    // something in it.
    const std::string code = event.error && !event.error->empty() ? *event.error : "native_webrtc_failed";
    KQLog::error("分页分享原生 WebRTC 异常 session=" + id + ": " + loggedNativeError(code));
    signalMediaFailure(code);
  } else if (type == "answerApplied") {
    KQLog::info("分页分享原生 answer 已应用 session=" + id);
  } else if (type == "talkPreempted") {
    // The device's talk went to another user: the native side has already let go.
    const std::string targetId = std::exchange(talkTargetId_, std::nullopt).value_or("");
    if (hooks_.talkPreempted) hooks_.talkPreempted(id);
    Json out = message("talkPreempted");
    out["targetId"] = targetId;
    hooks_.sendSignal(out);
  }
}

}  // namespace page_share
