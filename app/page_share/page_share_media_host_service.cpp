/*
 * Keeps the running publishers by share id and connects them to the native bridge. Starting one
 * first stops the share's old publisher, then makes sure native events are listened to, registers
 * the new publisher and starts it; a failed start is taken back. Receiver messages reach a
 * publisher through the token check, audio targets through the check that it is running. The map
 * may change whenever a method waits, so methods hold their own shared pointers to host and
 * publisher and take a publisher out of the map before waiting for its stop.
 */
#include "page_share/page_share_media_host_service.h"

#include <utility>
#include <vector>

#include "core/clock.h"
#include "logging/kq_log.h"

namespace page_share {

namespace {

constexpr uint32_t kSignalSequenceMask = 0x7fffffff;

}  // namespace

PageShareMediaHostService& PageShareMediaHostService::instance() {
  // Built on the first call and held by a shared pointer for the rest of the process, as
  // `shared_from_this` in the methods below requires.
  static std::shared_ptr<PageShareMediaHostService> host = create(PageShareNativeVideoBridge::instance());
  return *host;
}

std::shared_ptr<PageShareMediaHostService> PageShareMediaHostService::create(PageShareNativeVideoBridge& bridge) {
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<PageShareMediaHostService>(new PageShareMediaHostService(bridge));
}

std::string PageShareMediaHostService::nextSignalId() {
  // The mask wraps the counter: 1 is the first number handed out, and 2147483647 is followed by 0.
  // The sequence tells apart ids made within the same microsecond.
  signalSequence_ = (signalSequence_ + 1) & kSignalSequenceMask;
  const int64_t micros = core::Clock::instance().preciseNow().time_since_epoch().count();
  return "media-" + std::to_string(micros) + "-" + std::to_string(signalSequence_);
}

QCoro::Task<PageShareCheck> PageShareMediaHostService::startPublisher(std::string accessToken, std::string receiverId,
                                                                      PageShareSignalSender sendSignal,
                                                                      PageShareSession session) {
  // Keeps the host alive until the coroutine ends, even if the caller lets go of it during a wait.
  const std::shared_ptr<PageShareMediaHostService> self = shared_from_this();
  const std::string sessionId = session.sessionId;
  QCoro::Task<void> stopping = stopPublisher(sessionId);
  co_await std::move(stopping);
  // Checked only after the old publisher has stopped, since stopping the last one cancels the
  // subscription.
  if (!eventSubscription_) {
    eventSubscription_ =
        bridge_.listen([this](const PageShareNativeWebRtcEvent& event) { routeNativeEvent(event); },
                       [](const std::string& error) { KQLog::error("分页分享原生 WebRTC 事件异常: " + error); });
  }
  PageShareMediaPublisher::Hooks hooks;
  hooks.sendSignal = std::move(sendSignal);
  hooks.nextSignalId = [this] { return nextSignalId(); };
  // The handler is looked up when the talk is lost, so one set after the publisher started is
  // still called.
  hooks.talkPreempted = [this](const std::string& id) {
    if (talkPreemptedHandler_) talkPreemptedHandler_(id);
  };
  // Read now for the log line, because the session is moved into the publisher next.
  const int64_t textureId = session.sceneTextureId;
  auto publisher = std::make_shared<PageShareMediaPublisher>(bridge_, std::move(session), receiverId,
                                                             std::move(accessToken), std::move(hooks));
  // Registered before it starts, so native events that arrive during the start already find their
  // publisher.
  publishers_[sessionId] = publisher;
  QCoro::Task<PageShareCheck> starting = publisher->start();
  const PageShareCheck started = co_await std::move(starting);
  if (started.ok()) {
    KQLog::info("分页分享原生 WebRTC 发布器启动完成 session=" + sessionId + " receiver=" + receiverId +
                " texture=" + std::to_string(textureId));
    co_return started;
  }
  // Only this start's publisher: a newer start of the share may have replaced it meanwhile.
  if (const auto found = publishers_.find(sessionId); found != publishers_.end() && found->second == publisher) {
    publishers_.erase(found);
  }
  // A failed start is stopped as well, to release what it had set up. The subscription then ends
  // only if no other publisher is left, which includes a newer one of the same share.
  QCoro::Task<void> stopped = publisher->stop();
  co_await std::move(stopped);
  cancelEventSubscriptionIfIdle();
  co_return started;
}

QCoro::Task<void> PageShareMediaHostService::stopPublisher(std::string sessionId) {
  const std::shared_ptr<PageShareMediaHostService> self = shared_from_this();
  const auto found = publishers_.find(sessionId);
  if (found == publishers_.end()) co_return;
  // This copy keeps the publisher alive once the map has let go of it.
  const Publisher publisher = found->second;
  // Erased before the wait: from here on events and receiver messages no longer find it, and a
  // second stop of the share returns at once.
  publishers_.erase(found);
  QCoro::Task<void> stopped = publisher->stop();
  co_await std::move(stopped);
  cancelEventSubscriptionIfIdle();
}

QCoro::Task<void> PageShareMediaHostService::stopAll() {
  const std::shared_ptr<PageShareMediaHostService> self = shared_from_this();
  std::vector<Publisher> all;
  // The publishers are copied out and the map emptied first, because a start or stop during one of
  // the waits would change the map under a running loop. A publisher started meanwhile is not
  // stopped here and keeps the subscription.
  for (auto& [id, publisher] : publishers_) all.push_back(publisher);
  publishers_.clear();
  for (const Publisher& publisher : all) {
    QCoro::Task<void> stopped = publisher->stop();
    co_await std::move(stopped);
  }
  cancelEventSubscriptionIfIdle();
}

void PageShareMediaHostService::cancelEventSubscriptionIfIdle() {
  if (!publishers_.empty()) return;
  // The member is emptied before cancelling, so `listeningToEvents` already says no while the
  // cancel runs.
  std::optional<core::Subscription> ending = std::exchange(eventSubscription_, std::nullopt);
  if (ending) ending->cancel();
}

PageShareMediaHostService::Publisher PageShareMediaHostService::authorizedPublisher(
    const std::string& sessionId, const std::string& receiverId, const std::string& accessToken) const {
  const auto found = publishers_.find(sessionId);
  // An unknown share and a wrong receiver or token give the same null, so the callers answer both
  // with the same error.
  if (found == publishers_.end() || !found->second->admits(receiverId, accessToken)) return nullptr;
  return found->second;
}

PageShareMediaHostService::Publisher PageShareMediaHostService::runningPublisher(const std::string& sessionId) const {
  const auto found = publishers_.find(sessionId);
  // Asks for no token, unlike `authorizedPublisher`; a publisher that is still in the map but has
  // stopped counts as absent.
  if (found == publishers_.end() || found->second->stopped()) return nullptr;
  return found->second;
}

QCoro::Task<PageShareCheck> PageShareMediaHostService::handleAnswer(std::string accessToken, std::string receiverId,
                                                                    std::string sdp, std::string sessionId) {
  const std::shared_ptr<PageShareMediaHostService> self = shared_from_this();
  const Publisher publisher = authorizedPublisher(sessionId, receiverId, accessToken);
  if (!publisher) co_return PageShareCheck::failure(PageShareError::format("unauthorized page share WebRTC answer"));
  // The local shared pointer keeps the publisher alive through the wait, even if the share is
  // stopped meanwhile.
  QCoro::Task<PageShareCheck> applied = publisher->applyAnswer(std::move(sdp));
  const PageShareCheck result = co_await std::move(applied);
  co_return result;
}

QCoro::Task<PageShareCheck> PageShareMediaHostService::handleCandidate(std::string accessToken, std::string candidate,
                                                                       std::string receiverId, int64_t mLineIndex,
                                                                       std::string mid, std::string sessionId) {
  const std::shared_ptr<PageShareMediaHostService> self = shared_from_this();
  const Publisher publisher = authorizedPublisher(sessionId, receiverId, accessToken);
  if (!publisher) co_return PageShareCheck::failure(PageShareError::format("unauthorized page share ICE candidate"));
  QCoro::Task<PageShareCheck> added = publisher->addCandidate(std::move(candidate), mLineIndex, std::move(mid));
  const PageShareCheck result = co_await std::move(added);
  co_return result;
}

QCoro::Task<PageShareCheck> PageShareMediaHostService::handleRenegotiationOffer(std::string accessToken,
                                                                                std::string receiverId, std::string sdp,
                                                                                std::string sessionId) {
  const std::shared_ptr<PageShareMediaHostService> self = shared_from_this();
  const Publisher publisher = authorizedPublisher(sessionId, receiverId, accessToken);
  if (!publisher) co_return PageShareCheck::failure(PageShareError::format("unauthorized page share WebRTC offer"));
  QCoro::Task<PageShareCheck> applied = publisher->applyRenegotiationOffer(std::move(sdp));
  const PageShareCheck result = co_await std::move(applied);
  co_return result;
}

QCoro::Task<bool> PageShareMediaHostService::setTalkTarget(std::string sessionId,
                                                           std::optional<PageShareDeviceTarget> target) {
  const std::shared_ptr<PageShareMediaHostService> self = shared_from_this();
  const Publisher publisher = runningPublisher(sessionId);
  if (!publisher) co_return false;
  std::optional<std::string> targetId;
  // Taken before `target` is moved to the bridge. No target means the talk is being cleared, and
  // the id stays empty.
  if (target) targetId = target->targetId();
  QCoro::Task<core::Result<bool>> sent = bridge_.setNativeTalkTarget(sessionId, std::move(target));
  const core::Result<bool> answer = co_await std::move(sent);
  // `ok` is tested before the value is read; a channel error and a native "no" both count as
  // refused.
  const bool applied = answer.ok() && *answer.value;
  // A refused target leaves none on the native side.
  publisher->rememberTalkTarget(applied ? targetId : std::nullopt);
  co_return applied;
}

QCoro::Task<bool> PageShareMediaHostService::setListeningTarget(std::string sessionId,
                                                                std::optional<PageShareDeviceTarget> target) {
  const std::shared_ptr<PageShareMediaHostService> self = shared_from_this();
  // Only the check is needed here: unlike the talk target, the listening target is not remembered
  // in the publisher.
  if (!runningPublisher(sessionId)) co_return false;
  QCoro::Task<core::Result<bool>> sent = bridge_.setNativeListeningTarget(sessionId, std::move(target));
  const core::Result<bool> answer = co_await std::move(sent);
  co_return answer.ok() && *answer.value;
}

void PageShareMediaHostService::routeNativeEvent(const PageShareNativeWebRtcEvent& event) {
  const auto found = publishers_.find(event.sessionId);
  // Events can still arrive for a share that was just stopped; they are dropped.
  if (found == publishers_.end()) return;
  const Publisher publisher = found->second;  // kept while it handles the event
  publisher->handle(event);
}

}  // namespace page_share
