/*
 * Runs the answering side of one WebRTC session for a shared page. Signals enter through
 * handleSignal, are held until authorize supplies the access token, and then pass one by one
 * through a serial queue that accepts the offer, adds ICE candidates or applies a talk answer.
 * Library callbacks are posted to the UI thread, where Reply objects wake the waiting coroutines.
 * stop raises generation_, and code that resumes or arrives late compares its own number or
 * connection pointer with the current ones before acting. prepare has to come before authorize;
 * stop returns the service to idle, and shutdown also releases the renderer.
 */
#include "services/page_share_guest/page_share_guest_media_service.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <cstdio>
#include <exception>
#include <utility>

#include "core/coro.h"
#include "core/kv_store.h"
#include "logging/kq_log.h"

namespace services {

using page_share::Json;
using page_share::OrderedJson;
using page_share::PageShareCheck;
using page_share::PageShareError;

namespace {

PageShareCheck formatError(std::string message) {
  return PageShareCheck::failure(PageShareError::format(std::move(message)));
}
// A volume of 1.5 gives 1.50. A number too long for the buffer is cut to 31 characters instead of
// running past its end.
std::string twoDecimals(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

}  // namespace

// The switch has no default, so a compiler can warn when the enum gains a value. closed, and a
// number outside the enum, end at the last return.
std::string pageShareConnectionStateName(rtc::PeerConnectionState state) {
  switch (state) {
    case rtc::PeerConnectionState::initial:
      return "new";
    case rtc::PeerConnectionState::connecting:
      return "connecting";
    case rtc::PeerConnectionState::connected:
      return "connected";
    case rtc::PeerConnectionState::disconnected:
      return "disconnected";
    case rtc::PeerConnectionState::failed:
      return "failed";
    case rtc::PeerConnectionState::closed:
      break;
  }
  return "closed";
}

std::string pageShareIceStateName(rtc::IceConnectionState state) {
  switch (state) {
    case rtc::IceConnectionState::initial:
      return "new";
    case rtc::IceConnectionState::checking:
      return "checking";
    case rtc::IceConnectionState::completed:
      return "completed";
    case rtc::IceConnectionState::connected:
      return "connected";
    case rtc::IceConnectionState::failed:
      return "failed";
    case rtc::IceConnectionState::disconnected:
      return "disconnected";
    case rtc::IceConnectionState::closed:
      break;
  }
  return "closed";
}

// One entry of signalQueue_. The generation is taken when the signal is queued, which lets the
// chain recognise a signal that a stop has overtaken. done is shared by the caller that waits and
// the chain that finishes it, so neither depends on the other's lifetime.
struct PageShareGuestMediaService::SignalStep {
  Json message;
  uint64_t generation = 0;
  std::shared_ptr<Reply<PageShareCheck>> done = std::make_shared<Reply<PageShareCheck>>();
};

// The library's events of one connection, brought to the UI thread with the
// connection they came from, so that the service can drop those of an old one.
class PageShareGuestMediaService::PeerEvents final : public rtc::PeerObserver {
 public:
  // The connection is held weakly, so an event still waiting for the UI thread does not keep a
  // released connection alive.
  PeerEvents(PageShareGuestMediaService* service, std::weak_ptr<rtc::PeerConnection> connection, uint64_t generation)
      : service_(service), connection_(std::move(connection)), generation_(generation) {}

  void onConnectionState(rtc::PeerConnectionState state) override {
    // The generation travels with the event because stats_.start needs the number this connection
    // was made under, not whatever generation_ holds when the UI thread gets to it.
    post([state, generation = generation_](PageShareGuestMediaService& s, const auto& pc) {
      s.onConnectionState(pc, state, generation);
    });
  }
  void onIceConnectionState(rtc::IceConnectionState state) override {
    post([state](PageShareGuestMediaService& s, const auto& pc) { s.onIceState(pc, state); });
  }
  void onIceCandidate(const rtc::IceCandidate& candidate) override {
    post([candidate](PageShareGuestMediaService& s, const auto& pc) { s.onLocalCandidate(pc, candidate); });
  }
  void onTrack(std::shared_ptr<rtc::MediaTrack> track) override {
    // The lambda holds the track by shared pointer, which keeps it alive until the UI thread has
    // put it into a stream.
    post([track](PageShareGuestMediaService& s, const auto& pc) {
      KQLog::info("游客分页分享收到远端轨道 session=" + s.sessionText() + " kind=" + track->kind() +
                  " streams=0 id=" + track->id());
      s.attachRemoteTrack(pc, track);
    });
  }
  // Removal is ignored: an audio track stays in remoteAudioTracks_ until stop clears the list.
  void onTrackRemoved(std::shared_ptr<rtc::MediaTrack>) override {}

 private:
  template <typename F>
  void post(F handler) {
    QPointer<PageShareGuestMediaService> service = service_;
    if (!service) return;
    pageShareGuestOnUiThread(service.data(), [service, connection = connection_, handler = std::move(handler)] {
      // Checked at delivery, because the service can be destroyed or the connection released
      // between the library's event and its turn on the UI thread. The event is then dropped. A
      // live connection may still be an old one, so the handlers compare it with peerConnection_
      // themselves.
      const auto pc = connection.lock();
      if (service && pc) handler(*service, pc);
    });
  }

  QPointer<PageShareGuestMediaService> service_;
  std::weak_ptr<rtc::PeerConnection> connection_;
  uint64_t generation_;
};

// devices is copied into devices_ and renderer_ and moved into talk_, and talk_ also reads
// factory_. Members are initialised in the order the class declares them, so talk_ has to stay
// declared after those three or it would receive, or leave behind, empty pointers.
PageShareGuestMediaService::PageShareGuestMediaService(std::shared_ptr<rtc::PeerFactory> factory,
                                                       std::shared_ptr<rtc::AudioDevices> devices, SettingsBox settings,
                                                       rtc::PeerConfig peerConfig)
    : factory_(std::move(factory)),
      devices_(devices),
      settings_(std::move(settings)),
      peerConfig_(std::move(peerConfig)),
      renderer_(devices),
      talk_(this, factory_, std::move(devices),
            {.readyPeer =
                 [this] {
                   // Talk gets a connection from here only when it is authorized and connected;
                   // currentPeer below hands out the pointer in whatever state it is.
                   const bool ready =
                       peerConnection_ && accessToken_ && state.value() == PageShareGuestMediaState::connected;
                   return ready ? peerConnection_ : nullptr;
                 },
             .currentPeer = [this] { return peerConnection_; },
             .send = [this](const std::string& type, OrderedJson fields) { send(type, std::move(fields)); },
             .sessionText = [this] { return sessionText(); }}),
      stats_(this, diagnostics,
             {.isCurrent =
                  [this](const std::shared_ptr<rtc::PeerConnection>& connection, uint64_t generation) {
                    // Both tests are needed. A connection timeout clears peerConnection_ without
                    // raising generation_, so the number alone would still call the old connection
                    // current.
                    return generation == generation_ && connection == peerConnection_;
                  },
              .sessionText = [this] { return sessionText(); },
              .onStalled =
                  [this] {
                    // A stall reported after a failure or a stop is dropped; otherwise it could
                    // turn idle into failed.
                    if (state.value() == PageShareGuestMediaState::connected) markFailed(kPageShareGuestMediaStalled);
                  }}) {}

PageShareGuestMediaService::~PageShareGuestMediaService() {
  // The timer's callback captures a plain this, so it is cancelled before the members go away.
  connectionTimeoutTimer_.cancel();
  if (peerConnection_) peerConnection_->close();
}

// ---- lifecycle -------------------------------------------------------------

QCoro::Task<void> PageShareGuestMediaService::initialize() {
  // prepare calls this for each session. Once the renderer is initialized the call returns at
  // once, so a volume changed in the meantime is not overwritten by the stored one.
  if (renderer_.initialized()) co_return;
  if (core::KvStore* box = settings_ ? settings_() : nullptr) {
    if (const auto stored = box->getDouble(kPageShareGuestVolumeKey)) {
      // A stored value outside the range is pulled in, so 2.0 becomes 1.5. With no settings store
      // or no stored value the volume keeps what it had.
      remoteAudioVolume.set(std::clamp(*stored, 0.0, 1.5));
    }
  }
  renderer_.initialize();
  KQLog::info("游客分页分享视频渲染器初始化完成");
  co_return;
}

// stop clears the ids and both callbacks, so the new context can be stored only after it has
// finished. Signals held from before this call are discarded by the same stop.
QCoro::Task<void> PageShareGuestMediaService::prepare(PageShareGuestMediaContext context) {
  // The service can be destroyed while a coroutine is suspended, so the guard is tested after each
  // wait before a member is touched. The other coroutines here follow the same pattern.
  auto self = core::guard(this);
  co_await stop();
  CORE_GUARD_OR_RETURN(self);
  co_await initialize();
  CORE_GUARD_OR_RETURN(self);
  sessionId_ = context.sessionId;
  receiverId_ = context.receiverId;
  sendSignal_ = std::move(context.sendSignal);
  onConnectionFailure_ = std::move(context.onConnectionFailure);
  failureNotified_ = false;
  state.set(PageShareGuestMediaState::negotiating);
  KQLog::info("游客分页分享媒体协商准备完成 session=" + sessionText() + " receiver=" + receiverId_.value_or(""));
}

// Replays the held signals in arrival order and returns the first failure. With three held and the
// second refused, the third is not handled.
QCoro::Task<PageShareCheck> PageShareGuestMediaService::authorize(std::string accessToken) {
  auto self = core::guard(this);
  if (!sessionId_ || sessionId_->empty() || !receiverId_ || receiverId_->empty() || accessToken.empty()) {
    co_return pageShareGuestStateError("page share guest media context is not prepared");
  }
  // Set before the replay, because handleSignal would put the messages back on the held list while
  // there is no token.
  accessToken_ = std::move(accessToken);
  KQLog::info("游客分页分享媒体授权完成 session=" + sessionText() +
              " pending=" + std::to_string(pendingSignals_.size()));
  // The list is moved out first, so the loop walks its own copy while stop or a new signal may
  // change the member during a wait.
  std::vector<Json> queued = std::exchange(pendingSignals_, {});
  for (Json& message : queued) {
    PageShareCheck check = co_await handleSignal(std::move(message));
    CORE_GUARD_OR_RETURN(self, check);
    if (!check.ok()) co_return check;
  }
  co_return PageShareCheck::success();
}

bool PageShareGuestMediaService::isMediaSignal(const Json& message) const {
  return isPageShareGuestMediaSignal(message);
}

// Success has three meanings here: the message was not a media signal, it was put aside until
// authorization, or the chain has finished with it. In the last case the caller waits for its own
// signal's outcome, including the signals queued before it.
QCoro::Task<PageShareCheck> PageShareGuestMediaService::handleSignal(Json message) {
  if (!isPageShareGuestMediaSignal(message)) co_return PageShareCheck::success();
  ++receivedSignalCount_;
  const std::string type = page_share::json_read::stringField(message, "type").value_or("");
  KQLog::info("游客分页分享收到媒体信令 session=" + sessionText() + " type=" + type +
              " authorized=" + (accessToken_ ? "true" : "false") + " count=" + std::to_string(receivedSignalCount_));
  if (!accessToken_) {
    // Tested before the push, so the held list does not grow past the limit; the signal that would
    // exceed it is refused and the earlier ones stay.
    if (pendingSignals_.size() >= kPageShareGuestMaxPendingSignals) {
      co_return formatError("too many pending WebRTC signals");
    }
    pendingSignals_.push_back(std::move(message));
    co_return PageShareCheck::success();
  }
  auto step = std::make_shared<SignalStep>();
  step->message = std::move(message);
  step->generation = generation_;
  signalQueue_.push_back(step);
  // A running chain picks the new step up by itself, and starting a second one would break the
  // one-at-a-time order. A QCoro task starts at once, so a step that needs no waiting, such as a
  // candidate, can be finished before the awaiter below is made.
  if (!signalChainRunning_) core::launch(runSignalChain(), "page share guest media signals");
  Reply<PageShareCheck>::Awaiter awaiter{step->done.get()};
  PageShareCheck result = co_await awaiter;
  co_return result;
}

// The serial chain: one signal at a time, in arrival order; an error of one does not
// stop the next.
QCoro::Task<void> PageShareGuestMediaService::runSignalChain() {
  auto self = core::guard(this);
  signalChainRunning_ = true;
  while (!signalQueue_.empty()) {
    std::shared_ptr<SignalStep> step = signalQueue_.front();
    signalQueue_.pop_front();
    PageShareCheck result = PageShareCheck::success();
    // stop leaves signalQueue_ as it is. Steps of an earlier generation come through here
    // unhandled and are finished with success, which releases their callers instead of leaving
    // them suspended.
    if (step->generation == generation_) {
      PageShareCheck handled = co_await handleSignalNow(step->message, step->generation);
      CORE_GUARD_OR_RETURN(self);
      if (!handled.ok()) {
        // The generation is compared again because a stop may have happened while the signal was
        // being handled; its failure must not mark the next session as failed.
        if (step->generation == generation_) markFailed(kPageShareGuestMediaNegotiationFailed);
        KQLog::warn("处理游客 WebRTC 信令失败: " + pageShareGuestErrorText(handled), kPageShareGuestMediaLogTag);
      }
      result = std::move(handled);
    }
    // Finishing can resume the waiting caller, whose code may destroy the service, hence the guard
    // straight after it.
    step->done->finish(std::move(result));
    CORE_GUARD_OR_RETURN(self);
  }
  // No suspension lies between the empty test of the loop and this line, so a signal queued on the
  // UI thread either reaches the loop or starts a new chain.
  signalChainRunning_ = false;
}

// Checks the message against the session, the receiver and the token, then acts by type. The check
// is made when the step's turn comes, so the ids in force at that moment count, not those at
// arrival.
QCoro::Task<PageShareCheck> PageShareGuestMediaService::handleSignalNow(Json message, uint64_t generation) {
  auto self = core::guard(this);
  const PageShareGuestMediaKeys keys{sessionId_.value_or(""), receiverId_.value_or(""), accessToken_.value_or("")};
  if (!sessionId_ || !receiverId_ || !accessToken_ || !isAuthorizedPageShareMediaSignal(message, keys)) {
    co_return formatError("unauthorized page share WebRTC signal");
  }
  const std::string type = page_share::json_read::stringField(message, "type").value_or("");
  if (type == kPageShareGuestOfferType) {
    std::optional<std::string> sdp = pageShareOfferSdp(message);
    if (!sdp) {
      // The log gets a summary of the refused description, its kind, length and whether it has
      // video, rather than its text.
      const PageShareRefusedSdp refused = describeRefusedSdp(message);
      KQLog::warn("游客分页分享拒绝 WebRTC offer session=" + sessionText() + " type=" + refused.kind + " length=" +
                      std::to_string(refused.length) + " hasVideo=" + (refused.hasVideo ? "true" : "false"),
                  kPageShareGuestMediaLogTag);
      co_return formatError("invalid page share WebRTC offer");
    }
    PageShareCheck accepted = co_await acceptOffer(std::move(*sdp), generation);
    co_return accepted;
  }
  if (type == kPageShareGuestCandidateType) {
    std::optional<PageShareGuestRemoteCandidate> candidate = pageShareRemoteCandidate(message);
    if (!candidate) co_return formatError("invalid page share ICE candidate");
    co_return addCandidate(std::move(*candidate));
  }
  // "webrtcRenegotiationAnswer"
  std::optional<std::string> sdp = pageShareRenegotiationAnswerSdp(message);
  // Types other than the two above arrive here. An answer has meaning only for an offer sent on an
  // existing connection, so without one it is refused.
  if (!sdp || peerConnection_ == nullptr) co_return formatError("invalid page share talk WebRTC answer");
  // The reply carries the library's error text, with none on success. It is shared because the
  // callbacks and this coroutine can each outlive the other.
  auto applied = std::make_shared<Reply<std::string>>();
  QPointer<PageShareGuestMediaService> context = this;
  peerConnection_->setRemoteDescription(
      *sdp, "answer",
      [context, applied] { pageShareGuestOnUiThread(context.data(), [applied] { applied->finish(""); }); },
      [context, applied](const std::string& error) {
        const std::string text = pageShareGuestLibraryMessage(error, "set talk answer");
        pageShareGuestOnUiThread(context.data(), [applied, text] { applied->finish(text); });
      });
  Reply<std::string>::Awaiter awaiter{applied.get()};
  const std::string error = co_await awaiter;
  CORE_GUARD_OR_RETURN(self, pageShareGuestStateError("page share guest media service is gone"));
  if (!error.empty()) co_return pageShareGuestStateError(error);
  // Talk is told only after the remote description has been applied, so it does not go on with a
  // negotiation the library refused.
  talk_.renegotiationAnswered();
  KQLog::info("游客分页分享对讲音频协商完成 session=" + sessionText());
  co_return PageShareCheck::success();
}

// ---- the offer -------------------------------------------------------------

QCoro::Task<PageShareCheck> PageShareGuestMediaService::acceptOffer(std::string sdp, uint64_t generation) {
  // The steps build on each other: remote description, codec choice, held candidates, answer,
  // local description, send, timeout. One connection takes one offer; a second is refused until
  // stop or a timeout has cleared peerConnection_.
  auto self = core::guard(this);
  if (peerConnection_ != nullptr) co_return pageShareGuestStateError("page share guest already accepted an offer");
  std::shared_ptr<rtc::PeerConnection> connection = factory_ ? factory_->createPeerConnection(peerConfig_) : nullptr;
  if (connection == nullptr) co_return pageShareGuestStateError("page share peer connection could not be created");
  // The new connection is not stored anywhere yet, so stop could not close it and it has to be
  // closed here.
  if (generation != generation_) {
    connection->close();
    co_return PageShareCheck::success();
  }
  // Stored before the observer is registered, because handlers drop events whose connection is not
  // peerConnection_ and would otherwise lose the first ones.
  peerConnection_ = connection;
  KQLog::info("游客分页分享创建 PeerConnection session=" + sessionText() +
              " offerLength=" + std::to_string(pageShareTextLength(sdp)));
  peerEvents_ = std::make_shared<PeerEvents>(this, connection, generation);
  connection->registerObserver(peerEvents_);

  QPointer<PageShareGuestMediaService> context = this;
  auto remoteSet = std::make_shared<Reply<std::string>>();
  connection->setRemoteDescription(
      sdp, "offer",
      [context, remoteSet] { pageShareGuestOnUiThread(context.data(), [remoteSet] { remoteSet->finish(""); }); },
      [context, remoteSet](const std::string& error) {
        const std::string text = pageShareGuestLibraryMessage(error, "set remote offer");
        pageShareGuestOnUiThread(context.data(), [remoteSet, text] { remoteSet->finish(text); });
      });
  Reply<std::string>::Awaiter remoteAwaiter{remoteSet.get()};
  const std::string remoteError = co_await remoteAwaiter;
  CORE_GUARD_OR_RETURN(self, PageShareCheck::success());
  // This test follows each wait. After a stop or a timeout the outcome belongs to no current
  // connection, so it ends as success. It comes before the error test because closing the
  // connection can itself make the library call fail.
  if (generation != generation_ || connection != peerConnection_) co_return PageShareCheck::success();
  if (!remoteError.empty()) co_return pageShareGuestStateError(remoteError);

  // The transceivers come into being when the offer is applied, and the preferences have to be in
  // place before createAnswer to shape the answer. Neither step can move.
  PageShareCheck restricted = applyCodecPreferences(*connection);
  if (!restricted.ok()) co_return restricted;
  // From here addCandidate hands candidates straight to the connection. WebRTC refuses them before
  // a remote description is set, so the flag must not go up earlier.
  remoteDescriptionSet_ = true;
  KQLog::info("游客分页分享接收端远端描述设置完成 session=" + sessionText() +
              " queuedCandidates=" + std::to_string(pendingCandidates_.size()));
  // These are candidates that came ahead of the offer. Those arriving while the offer is handled
  // wait in signalQueue_, so nothing is added to the list during this step.
  for (const PageShareGuestRemoteCandidate& candidate : std::exchange(pendingCandidates_, {})) {
    addCandidateNow(*connection, candidate);
  }

  // The pair holds the answer text first and the error text second; each callback fills one and
  // leaves the other empty.
  auto answered = std::make_shared<Reply<std::pair<std::string, std::string>>>();
  connection->createAnswer(
      [context, answered](const std::string& answer, const std::string&) {
        pageShareGuestOnUiThread(context.data(), [answered, answer] { answered->finish({answer, ""}); });
      },
      [context, answered](const std::string& error) {
        const std::string text = pageShareGuestLibraryMessage(error, "create answer");
        pageShareGuestOnUiThread(context.data(), [answered, text] { answered->finish({"", text}); });
      });
  Reply<std::pair<std::string, std::string>>::Awaiter answerAwaiter{answered.get()};
  const std::pair<std::string, std::string> answer = co_await answerAwaiter;
  CORE_GUARD_OR_RETURN(self, PageShareCheck::success());
  if (generation != generation_ || connection != peerConnection_) co_return PageShareCheck::success();
  if (!answer.second.empty() && answer.first.empty()) co_return pageShareGuestStateError(answer.second);
  // Covers a library that reports success but delivers no text.
  if (answer.first.empty()) co_return pageShareGuestStateError("page share WebRTC answer is empty");
  KQLog::info("游客分页分享接收端 answer 编码摘要 session=" + sessionText() +
              " codecs=" + pageShareAnswerCodecs(answer.first));

  // Setting the local description starts ICE gathering, so onLocalCandidate may send candidates
  // before the answer itself goes out. The answer does not wait for them; they travel as signals
  // of their own.
  auto localSet = std::make_shared<Reply<std::string>>();
  connection->setLocalDescription(
      answer.first, "answer",
      [context, localSet] { pageShareGuestOnUiThread(context.data(), [localSet] { localSet->finish(""); }); },
      [context, localSet](const std::string& error) {
        const std::string text = pageShareGuestLibraryMessage(error, "set local answer");
        pageShareGuestOnUiThread(context.data(), [localSet, text] { localSet->finish(text); });
      });
  Reply<std::string>::Awaiter localAwaiter{localSet.get()};
  const std::string localError = co_await localAwaiter;
  CORE_GUARD_OR_RETURN(self, PageShareCheck::success());
  if (generation != generation_ || connection != peerConnection_) co_return PageShareCheck::success();
  if (!localError.empty()) co_return pageShareGuestStateError(localError);
  OrderedJson fields = OrderedJson::object();
  fields["sdp"] = answer.first;
  send(kPageShareGuestAnswerType, std::move(fields));
  KQLog::info("游客分页分享接收端 answer 已发送 session=" + sessionText() +
              " length=" + std::to_string(pageShareTextLength(answer.first)));
  // The time runs from the sent answer, so the steps before it do not use up the allowance for
  // connecting.
  startConnectionTimeout(connection, generation);
  co_return PageShareCheck::success();
}

// Limits the first video transceiver to VP8 by giving it just the VP8 entries from the receiver's
// capabilities. Missing VP8 support, a refusal by the transceiver or an offer without video ends
// the negotiation with an error.
PageShareCheck PageShareGuestMediaService::applyCodecPreferences(rtc::PeerConnection& connection) {
  std::vector<rtc::RtpCodecCapability> vp8;
  for (const rtc::RtpCodecCapability& codec : factory_->receiverCapabilities(rtc::MediaKind::video)) {
    std::string mime = codec.mimeType;
    // Mime types are compared without regard to case, so video/VP8 matches. The lambda takes
    // unsigned char because tolower is undefined for negative values.
    std::transform(mime.begin(), mime.end(), mime.begin(), [](unsigned char c) { return std::tolower(c); });
    if (mime == "video/vp8") vp8.push_back(codec);
  }
  if (vp8.empty()) return pageShareGuestStateError("page share receiver does not support VP8");
  for (const auto& transceiver : connection.transceivers()) {
    if (transceiver->kind() != rtc::MediaKind::video) continue;
    if (!transceiver->setCodecPreferences(vp8))
      return pageShareGuestStateError("page share receiver does not support VP8");
    KQLog::info("游客分页分享接收端已限定视频编码 session=" + sessionText() + " codec=video/VP8");
    return PageShareCheck::success();
  }
  return pageShareGuestStateError("page share video transceiver was not created");
}

// ---- candidates and sending ------------------------------------------------

void PageShareGuestMediaService::addCandidateNow(rtc::PeerConnection& connection,
                                                 const PageShareGuestRemoteCandidate& candidate) {
  // A refused candidate is logged and nothing more, since other candidates may still bring the
  // connection up.
  KQLog::info("游客分页分享添加接收端 ICE session=" + sessionText());
  if (!connection.addIceCandidate(candidate.sdpMid, candidate.sdpMLineIndex, candidate.candidate)) {
    KQLog::warn("游客分页分享添加接收端 ICE session=" + sessionText() + ": refused", kPageShareGuestMediaLogTag);
  }
}

// Hands the candidate over once the offer is applied and holds it until then. Success means it was
// taken in, not that the library accepted it.
PageShareCheck PageShareGuestMediaService::addCandidate(PageShareGuestRemoteCandidate candidate) {
  if (remoteDescriptionSet_) {
    // After a connection timeout the flag is still set while peerConnection_ is null; a late
    // candidate is then dropped.
    if (peerConnection_) addCandidateNow(*peerConnection_, candidate);
    return PageShareCheck::success();
  }
  if (pendingCandidates_.size() >= kPageShareGuestMaxPendingCandidates) {
    return formatError("too many pending page share ICE candidates");
  }
  pendingCandidates_.push_back(std::move(candidate));
  KQLog::info("游客分页分享暂存接收端 ICE session=" + sessionText() +
              " queued=" + std::to_string(pendingCandidates_.size()));
  return PageShareCheck::success();
}

// Returns silently unless the session, receiver, token and callback are all present, so a late
// candidate or talk message after stop goes nowhere.
void PageShareGuestMediaService::send(const std::string& type, OrderedJson fields) {
  if (!sendSignal_ || !sessionId_ || !receiverId_ || !accessToken_) return;
  // The mask keeps the number within 31 bits, so 2147483647 is followed by 0. It accompanies the
  // time in the message id, since the time alone could repeat for two signals sent back to back.
  signalSequence_ = (signalSequence_ + 1) & 0x7fffffffu;
  OrderedJson typed = OrderedJson::object();
  // OrderedJson keeps insertion order, so type leads the object. A field also named type would
  // replace its value.
  typed["type"] = type;
  for (auto& [key, value] : fields.items()) typed[key] = value;
  const int64_t micros =
      std::chrono::duration_cast<std::chrono::microseconds>(core::Clock::instance().preciseNow().time_since_epoch())
          .count();
  sendSignal_(pageShareMediaMessage(typed, pageShareMediaMessageId(micros, signalSequence_),
                                    {*sessionId_, *receiverId_, *accessToken_}));
}

void PageShareGuestMediaService::onLocalCandidate(const std::shared_ptr<rtc::PeerConnection>& connection,
                                                  const rtc::IceCandidate& candidate) {
  // WebRTC can report an empty candidate at the end of gathering; it carries no address and is not
  // sent.
  if (connection != peerConnection_ || candidate.candidate.empty()) return;
  KQLog::info("游客分页分享发送接收端 ICE session=" + sessionText() +
              " length=" + std::to_string(pageShareTextLength(candidate.candidate)));
  OrderedJson fields = OrderedJson::object();
  fields["candidate"] = candidate.candidate;
  // An empty media id is sent as 0, while the line index goes out unchanged.
  fields["sdpMid"] = candidate.sdpMid.empty() ? std::string("0") : candidate.sdpMid;
  fields["sdpMLineIndex"] = candidate.sdpMLineIndex;
  send(kPageShareGuestCandidateType, std::move(fields));
}

// ---- states ----------------------------------------------------------------

void PageShareGuestMediaService::onConnectionState(const std::shared_ptr<rtc::PeerConnection>& connection,
                                                   rtc::PeerConnectionState value, uint64_t generation) {
  // Events of a connection that stop or the timeout has already let go end here, before they can
  // change the state or the diagnostics.
  if (connection != peerConnection_) return;
  const std::string name = pageShareConnectionStateName(value);
  KQLog::info("游客分页分享 WebRTC 状态 session=" + sessionText() + " state=" + name);
  diagnostics.update([&name](PageShareGuestMediaDiagnostics& d) { d.connectionState = name; });
  if (value == rtc::PeerConnectionState::connected) {
    connectionTimeoutTimer_.cancel();
    state.set(PageShareGuestMediaState::connected);
    stats_.start(connection, generation);
  } else if (value == rtc::PeerConnectionState::failed || value == rtc::PeerConnectionState::disconnected) {
    // WebRTC can recover from disconnected, but here it counts as a failure at once. If connected
    // follows later, the state goes back to connected, while failureNotified_ stays set and the
    // callback does not run again in this session.
    markFailed(kPageShareGuestMediaConnectionFailed);
  }
}

// The ICE state goes to the log and the diagnostics; success and failure are decided by the
// connection state and the timeout.
void PageShareGuestMediaService::onIceState(const std::shared_ptr<rtc::PeerConnection>& connection,
                                            rtc::IceConnectionState value) {
  if (connection != peerConnection_) return;
  const std::string name = pageShareIceStateName(value);
  KQLog::info("游客分页分享 ICE 状态 session=" + sessionText() + " state=" + name);
  diagnostics.update([&name](PageShareGuestMediaDiagnostics& d) { d.iceState = name; });
}

// Session abc gives the label page-share-abc; with no session the ending is guest.
std::shared_ptr<PageShareGuestMediaStream> PageShareGuestMediaService::newLocalStream() const {
  return std::make_shared<PageShareGuestMediaStream>("page-share-" + sessionId_.value_or("guest"));
}

// The library gives a remote track without streams: every track of the session
// goes into one stream, which the renderer shows.
void PageShareGuestMediaService::attachRemoteTrack(const std::shared_ptr<rtc::PeerConnection>& connection,
                                                   std::shared_ptr<rtc::MediaTrack> track) {
  // PeerEvents has shown that the connection is alive, not that it is the one in use. A track of
  // another connection is not bound to the renderer, and a stream made just for it is disposed
  // again.
  const bool current = connection == peerConnection_;
  if (track->kind() == "audio") {
    // The track takes the current switch. stop sets it to false, so a new session is silent until
    // setRemoteAudioEnabled turns sound on.
    track->setEnabled(remoteAudioEnabled_);
    // The search keeps a track reported twice from being listed twice.
    if (current && std::find(remoteAudioTracks_.begin(), remoteAudioTracks_.end(), track) == remoteAudioTracks_.end()) {
      remoteAudioTracks_.push_back(track);
    }
    std::shared_ptr<PageShareGuestMediaStream> stream = remoteStream_ ? remoteStream_ : newLocalStream();
    if (!stream->holds(*track)) stream->addTrack(track);
    if (current) {
      remoteStream_ = stream;
      // The stream may be the same object as before, but it now holds one more track, so the
      // renderer is given it again.
      if (renderer_.initialized()) renderer_.setSourceStream(stream);
      KQLog::info("游客分页分享远端音频轨道已绑定 session=" + sessionText() +
                  " enabled=" + (remoteAudioEnabled_ ? "true" : "false") +
                  " streamTracks=" + std::to_string(stream->audioTracks().size()));
      // Comes after the stream is set, because the output setup reads the renderer's source and
      // gives up when that has no audio.
      if (remoteAudioEnabled_) configureRemoteAudioOutput();
    } else if (stream != remoteStream_) {
      (void)stream->dispose();
    }
    return;
  }
  if (track->kind() != "video") return;
  std::shared_ptr<PageShareGuestMediaStream> stream = remoteStream_ ? remoteStream_ : newLocalStream();
  if (!stream->holds(*track)) stream->addTrack(track);
  // Audio that arrived before the video joins the stream the video goes into; holds skips tracks
  // already there.
  for (const auto& audio : remoteAudioTracks_) {
    if (!stream->holds(*audio)) stream->addTrack(audio);
  }
  if (current) {
    const std::shared_ptr<PageShareGuestMediaStream> previous = remoteStream_;
    remoteStream_ = stream;
    if (renderer_.initialized()) renderer_.setSourceStream(stream);
    KQLog::info("游客分页分享远端视频轨道已绑定渲染器 session=" + sessionText() +
                " hadPreviousStream=" + (previous ? "true" : "false"));
    // An existing stream is reused above, so previous and stream are then one object; the
    // comparison keeps it from being disposed while it is shown.
    if (previous && previous != stream) (void)previous->dispose();
  } else if (stream != remoteStream_) {
    (void)stream->dispose();
  }
}

// Replaces a timer that is already running. The callback holds the connection weakly, so waiting
// does not prolong its life.
void PageShareGuestMediaService::startConnectionTimeout(const std::shared_ptr<rtc::PeerConnection>& connection,
                                                        uint64_t generation) {
  connectionTimeoutTimer_.cancel();
  std::weak_ptr<rtc::PeerConnection> weak = connection;
  connectionTimeoutTimer_ =
      core::Clock::instance().singleShot(kPageShareGuestConnectTimeout, this, [this, weak, generation] {
        if (const auto pc = weak.lock()) handleConnectionTimeout(pc, generation);
      });
}

void PageShareGuestMediaService::handleConnectionTimeout(const std::shared_ptr<rtc::PeerConnection>& connection,
                                                         uint64_t generation) {
  // Acts only on a connection that is still negotiating; one that has connected, failed or been
  // stopped in the meantime is left alone.
  if (generation != generation_ || connection != peerConnection_ ||
      state.value() != PageShareGuestMediaState::negotiating) {
    return;
  }
  connectionTimeoutTimer_ = {};
  markFailed(kPageShareGuestMediaConnectionTimeout);
  KQLog::warn("游客分页分享视频连接超时 session=" + sessionText() +
                  " iceState=" + pageShareIceStateName(connection->iceConnectionState()) +
                  " connectionState=" + pageShareConnectionStateName(connection->connectionState()),
              kPageShareGuestMediaLogTag);
  if (renderer_.initialized()) renderer_.setSourceStream(nullptr);
  // markFailed has just run the failure callback, which may call stop. These exchanges then yield
  // null, which disposeConnectionResources accepts. Clearing peerConnection_ also makes later
  // events of this connection fail the pointer test, as generation_ is not raised here.
  const auto stream = std::exchange(remoteStream_, nullptr);
  const auto pc = std::exchange(peerConnection_, nullptr);
  // Releasing is synchronous here; stop still finds the clean-up done.
  auto cleanup = std::make_shared<Reply<bool>>();
  connectionCleanup_ = cleanup;
  disposeConnectionResources(pc, stream);
  cleanup->finish(true);
  if (connectionCleanup_ == cleanup) connectionCleanup_.reset();
}

// The state is set to failed on each call, but the callback runs once per session, for the first
// code. A stall followed by a failed connection therefore reports just the stall.
void PageShareGuestMediaService::markFailed(const std::string& code) {
  connectionTimeoutTimer_.cancel();
  stats_.pause();
  state.set(PageShareGuestMediaState::failed);
  if (failureNotified_) return;
  // Set before the callback, so a further failure raised from inside it does not notify again.
  failureNotified_ = true;
  if (!onConnectionFailure_) return;
  // An exception from the callback is logged and ends here; otherwise it would break off the
  // signal chain or the timeout clean-up that called.
  try {
    onConnectionFailure_(code);
  } catch (const std::exception& error) {
    KQLog::warn("游客分页分享自动重连回调失败 session=" + sessionText() + ": " + error.what(),
                kPageShareGuestMediaLogTag);
  }
}

// Accepts null for either argument, since a session may end before it has a stream or a
// connection.
void PageShareGuestMediaService::disposeConnectionResources(const std::shared_ptr<rtc::PeerConnection>& connection,
                                                            const std::shared_ptr<PageShareGuestMediaStream>& stream) {
  if (stream && !stream->dispose()) {
    KQLog::warn("游客分页分享远端流已由插件释放 session=" + sessionText(), kPageShareGuestMediaLogTag);
  }
  if (connection) {
    // The observer goes first, so the state changes caused by close are not reported as new
    // events.
    connection->deregisterObserver();
    connection->close();
  }
}

void PageShareGuestMediaService::resetDiagnostics() { diagnostics.set(PageShareGuestMediaDiagnostics{}); }

// The work up to the wait on connectionCleanup_ runs without suspending, so a caller finds ids,
// callbacks and connection cleared as soon as the call returns, even if it does not await.
QCoro::Task<void> PageShareGuestMediaService::stop() {
  auto self = core::guard(this);
  // Kept for the last log line, because the id is cleared long before it.
  const std::optional<std::string> stoppedSession = sessionId_;
  // Raised before anything is torn down, so whatever the steps below set off already counts as
  // old.
  ++generation_;
  talk_.disable(false);
  talk_.forgetSender();
  stats_.stop();
  pendingSignals_.clear();
  pendingCandidates_.clear();
  remoteAudioTracks_.clear();
  remoteAudioEnabled_ = false;
  sessionId_.reset();
  receiverId_.reset();
  accessToken_.reset();
  sendSignal_ = nullptr;
  onConnectionFailure_ = nullptr;
  remoteDescriptionSet_ = false;
  failureNotified_ = false;
  audioOutputConfigurationInFlight_ = false;
  // An output setup that began earlier holds a smaller number and can no longer change the
  // in-flight flag.
  ++audioOutputConfigurationSequence_;
  configuredAudioOutputId_.reset();
  connectionTimeoutTimer_.cancel();
  // The renderer lets go of the stream before it is disposed. The members are then emptied before
  // the connection closes, so late events do not match peerConnection_.
  if (renderer_.initialized()) renderer_.setSourceStream(nullptr);
  const auto pc = std::exchange(peerConnection_, nullptr);
  const auto stream = std::exchange(remoteStream_, nullptr);
  peerEvents_.reset();
  disposeConnectionResources(pc, stream);
  // The local copy keeps the reply alive during the wait, as the awaiter holds a bare pointer and
  // the timeout path resets the member.
  if (const auto cleanup = connectionCleanup_) {
    Reply<bool>::Awaiter awaiter{cleanup.get()};
    (void)co_await awaiter;
    CORE_GUARD_OR_RETURN(self);
  }
  state.set(PageShareGuestMediaState::idle);
  resetDiagnostics();
  if (stoppedSession) KQLog::info("游客分页分享媒体连接已停止 session=" + *stoppedSession);
}

// The first call does the work and later ones wait for the same reply. shutdownDone_ stays set, so
// a call after the end finds it finished.
QCoro::Task<void> PageShareGuestMediaService::shutdown() {
  auto self = core::guard(this);
  if (shutdownDone_) {
    const auto done = shutdownDone_;
    Reply<bool>::Awaiter awaiter{done.get()};
    (void)co_await awaiter;
    co_return;
  }
  const auto done = std::make_shared<Reply<bool>>();
  // Stored before the first wait; a second call made during that wait would otherwise start
  // another shutdown.
  shutdownDone_ = done;
  co_await shutdownRenderer();
  // done is a local shared pointer, so callers that wait are released even if the service was
  // destroyed while the renderer was being shut down.
  done->finish(true);
}

QCoro::Task<void> PageShareGuestMediaService::shutdownRenderer() {
  auto self = core::guard(this);
  co_await stop();
  CORE_GUARD_OR_RETURN(self);
  if (renderer_.initialized()) {
    renderer_.setSourceStream(nullptr);
    renderer_.dispose();
    KQLog::info("游客分页分享视频渲染器已释放");
  }
}

// ---- sound -----------------------------------------------------------------

void PageShareGuestMediaService::setRemoteAudioVolume(double volume, bool persist) {
  // The range is 0.0 to 1.5, so 2.0 becomes 1.5 and -0.3 becomes 0.0. The clamped value is the one
  // stored and applied.
  const double clamped = std::clamp(volume, 0.0, 1.5);
  remoteAudioVolume.set(clamped);
  // Without a source only the value is kept; configureRemoteAudioOutput applies it when sound is
  // set up.
  if (renderer_.initialized() && renderer_.sourceStream()) renderer_.setVolume(clamped);
  if (!persist) return;
  core::KvStore* box = settings_ ? settings_() : nullptr;
  if (box == nullptr || !box->set(kPageShareGuestVolumeKey, clamped)) {
    KQLog::warn("游客分页分享监听音量保存失败 volume=" + twoDecimals(clamped), kPageShareGuestMediaLogTag);
    return;
  }
  KQLog::info("游客分页分享监听音量已保存 volume=" + twoDecimals(clamped));
}

void PageShareGuestMediaService::setRemoteAudioEnabled(bool enabled) {
  const bool changed = enabled != remoteAudioEnabled_;
  remoteAudioEnabled_ = enabled;
  // The tracks are written even when the switch is unchanged; the log line and the output setup
  // follow only on a change.
  for (const auto& track : remoteAudioTracks_) track->setEnabled(enabled);
  if (!changed) return;
  KQLog::info("游客分页分享远端音频播放状态 session=" + sessionText() + " enabled=" + (enabled ? "true" : "false") +
              " tracks=" + std::to_string(remoteAudioTracks_.size()));
  if (enabled) configureRemoteAudioOutput();
}

// Sends the sound to the first audio output listed and applies the volume. It returns quietly
// until sound is on, a remote audio track exists and the renderer shows a stream with audio, and
// is called again as those come about.
void PageShareGuestMediaService::configureRemoteAudioOutput() {
  const auto& source = renderer_.sourceStream();
  if (!remoteAudioEnabled_ || remoteAudioTracks_.empty() || source == nullptr || source->audioTracks().empty() ||
      audioOutputConfigurationInFlight_) {
    return;
  }
  audioOutputConfigurationInFlight_ = true;
  const uint64_t sequence = ++audioOutputConfigurationSequence_;
  // Clears the flag only for the latest run. If this run has number 5 and a stop raises the
  // counter to 6, finishing 5 leaves the flag alone.
  const auto finish = [this, sequence] {
    if (sequence == audioOutputConfigurationSequence_) audioOutputConfigurationInFlight_ = false;
  };
  std::vector<rtc::MediaDeviceInfo> outputs;
  if (devices_) {
    for (rtc::MediaDeviceInfo& device : devices_->listDevices()) {
      if (device.kind == "audiooutput") outputs.push_back(std::move(device));
    }
  }
  if (outputs.empty()) {
    KQLog::warn("游客分页分享未找到可用音频输出设备 session=" + sessionText(), kPageShareGuestMediaLogTag);
    return finish();
  }
  const rtc::MediaDeviceInfo& device = outputs.front();
  // With no id remembered the comparison is unequal, so the first setup of a session selects the
  // device; later ones skip it while the id stays the same.
  if (device.deviceId != configuredAudioOutputId_) {
    if (!renderer_.selectAudioOutput(device.deviceId)) {
      KQLog::warn("配置游客分页分享接收端音频输出失败 session=" + sessionText() + ": select audio output failed",
                  kPageShareGuestMediaLogTag);
      return finish();
    }
    // The id is remembered only if no stop came in between and sound is still on; otherwise the
    // next setup selects the device again.
    if (sequence != audioOutputConfigurationSequence_ || !remoteAudioEnabled_) return finish();
    configuredAudioOutputId_ = device.deviceId;
  }
  // Applied even when the device is unchanged, because the volume may have been changed while the
  // renderer had no source.
  renderer_.setVolume(remoteAudioVolume.value());
  KQLog::info("游客分页分享接收端音频输出已配置 session=" + sessionText() + " device=" + device.label + "[" +
              device.deviceId + "] volume=" + twoDecimals(remoteAudioVolume.value()));
  finish();
}

// ---- talk ------------------------------------------------------------------

QCoro::Task<bool> PageShareGuestMediaService::setTalkMicrophoneEnabled(bool enabled) {
  // The result says whether the request was met, not whether the microphone is on: switching off
  // gives true, and switching on gives what talk_.enable reports.
  if (!enabled) {
    talk_.disable(false);
    co_return true;
  }
  bool on = co_await talk_.enable();
  co_return on;
}

}  // namespace services
