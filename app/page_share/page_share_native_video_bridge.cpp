/*
 * Wraps each native publisher method in a coroutine that builds an argument map, sends it through
 * invokeBoolean and brings the reply down to a Result<bool>. Events take another path: the first
 * listen opens one event stream, whose values are parsed and then passed to every subscriber. The
 * bridge keeps no record of sessions, so each call names its session. Parameters are taken by
 * value because they live in the coroutine's frame and most are still needed for the log line
 * after the await.
 */
#include "page_share/page_share_native_video_bridge.h"

#include <utility>

#include "engine/event_stream.h"
#include "logging/kq_log.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop_platform.h"
#include "player_binding/player_event_channels.h"

namespace page_share {

namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using player_binding::integerItem;
using player_binding::PlayerReply;

std::unique_ptr<EncodableValue> mapOf(EncodableMap map) { return std::make_unique<EncodableValue>(std::move(map)); }

EncodableValue S(std::string text) { return EncodableValue(std::move(text)); }

// The native answer as a boolean: a channel error stays a failure; any answer but
// exactly true is false.
core::Result<bool> booleanAnswer(const PlayerReply& reply) {
  // Failure, true and false stay apart. A null or an integer 1 is a successful call with the value
  // false, not an error.
  if (!reply) return core::Result<bool>::failure(reply.errorCode, reply.errorMessage);
  const bool* value = reply.value->GetIf<bool>();
  return core::Result<bool>::success(value != nullptr && *value);
}

std::string answerText(const core::Result<bool>& result) {
  // Only the error code goes into the log text; the message stays in the result for the caller.
  if (!result) return "error(" + result.errorCode + ")";
  return *result.value ? "true" : "false";
}

EncodableMap targetArguments(const std::string& sessionId, const std::optional<PageShareDeviceTarget>& target) {
  // The same four keys are sent with or without a target. No target becomes enabled=false with
  // clientPtr and channel at -1, which is how a target is cleared.
  return EncodableMap{{S("sessionId"), S(sessionId)},
                      {S("enabled"), EncodableValue(target.has_value())},
                      {S("clientPtr"), integerItem(target ? target->clientPtr : -1)},
                      {S("channel"), integerItem(target ? target->channel : -1)}};
}

std::string targetText(const std::optional<PageShareDeviceTarget>& target) {
  return target ? target->targetId() : std::string("none");
}

QCoro::Task<core::Result<bool>> invokeBoolean(const char* method, EncodableMap arguments) {
  // The method name is kept as a bare pointer, so it must outlive the call; the callers here pass
  // string literals. The arguments are moved to the heap, since invoke is handed a pointer that
  // owns them.
  QCoro::Task<PlayerReply> sent =
      player_binding::AppPlayerDesktopPlatform::instance().invoke(method, mapOf(std::move(arguments)));
  const PlayerReply reply = co_await std::move(sent);
  co_return booleanAnswer(reply);
}

}  // namespace

PageShareNativeVideoBridge& PageShareNativeVideoBridge::instance() {
  // Built at the first call and kept until the program ends. The constructor is public too, so a
  // separate bridge can be made, with its own stream and subscribers.
  static PageShareNativeVideoBridge bridge;
  return bridge;
}

// Defined here and not in the header, because the header only declares EventStream and destroying
// the unique_ptr needs the full type.
PageShareNativeVideoBridge::PageShareNativeVideoBridge() = default;
PageShareNativeVideoBridge::~PageShareNativeVideoBridge() = default;

QCoro::Task<core::Result<bool>> PageShareNativeVideoBridge::startNativeWebRtc(std::string sessionId,
                                                                              int64_t textureId) {
  // Size, frame rate and bitrate are the header's constants, the same for every share; only the
  // session and the texture vary.
  KQLog::info("请求启动分页分享原生 WebRTC session=" + sessionId + " texture=" + std::to_string(textureId) +
              " size=" + std::to_string(kPageSharePublishWidth) + "x" + std::to_string(kPageSharePublishHeight) +
              " fps=" + std::to_string(kPageSharePublishFramesPerSecond) +
              " bitrate=" + std::to_string(kPageSharePublishBitrate));
  // The session id is copied into the map, not moved, because the result line below still prints
  // it.
  EncodableMap arguments{{S("sessionId"), S(sessionId)},
                         {S("textureId"), integerItem(textureId)},
                         {S("width"), integerItem(kPageSharePublishWidth)},
                         {S("height"), integerItem(kPageSharePublishHeight)},
                         {S("framesPerSecond"), integerItem(kPageSharePublishFramesPerSecond)},
                         {S("bitrate"), integerItem(kPageSharePublishBitrate)}};
  QCoro::Task<core::Result<bool>> sent = invokeBoolean("startPageShareNativeWebRtc", std::move(arguments));
  const core::Result<bool> result = co_await std::move(sent);
  KQLog::info("分页分享原生 WebRTC 启动结果 session=" + sessionId + " started=" + answerText(result));
  co_return result;
}

QCoro::Task<core::Result<bool>> PageShareNativeVideoBridge::stopNativeWebRtc(std::string sessionId) {
  QCoro::Task<core::Result<bool>> sent =
      invokeBoolean("stopPageShareNativeWebRtc", EncodableMap{{S("sessionId"), S(std::move(sessionId))}});
  const core::Result<bool> result = co_await std::move(sent);
  co_return result;
}

QCoro::Task<core::Result<bool>> PageShareNativeVideoBridge::setNativeWebRtcAnswer(std::string sdp,
                                                                                  std::string sessionId) {
  // Logged before the call because the SDP is moved into the map below and its length would be
  // lost. The text itself is not logged.
  KQLog::info("请求设置分页分享原生 WebRTC answer session=" + sessionId + " length=" + std::to_string(sdp.size()));
  QCoro::Task<core::Result<bool>> sent = invokeBoolean(
      "setPageShareNativeWebRtcAnswer", EncodableMap{{S("sessionId"), S(sessionId)}, {S("sdp"), S(std::move(sdp))}});
  const core::Result<bool> result = co_await std::move(sent);
  KQLog::info("分页分享原生 WebRTC answer 设置结果 session=" + sessionId + " applied=" + answerText(result));
  co_return result;
}

QCoro::Task<core::Result<bool>> PageShareNativeVideoBridge::setNativeWebRtcRenegotiationOffer(std::string sdp,
                                                                                              std::string sessionId) {
  // Same shape as the answer call, but under its own native method, so an offer from the receiver
  // is not taken for an answer to ours.
  QCoro::Task<core::Result<bool>> sent = invokeBoolean(
      "setPageShareNativeWebRtcOffer", EncodableMap{{S("sessionId"), S(sessionId)}, {S("sdp"), S(std::move(sdp))}});
  const core::Result<bool> result = co_await std::move(sent);
  KQLog::info("分页分享原生对讲 offer 设置结果 session=" + sessionId + " applied=" + answerText(result));
  co_return result;
}

QCoro::Task<core::Result<bool>> PageShareNativeVideoBridge::addNativeWebRtcCandidate(std::string candidate,
                                                                                     int64_t mLineIndex,
                                                                                     std::string mid,
                                                                                     std::string sessionId) {
  // The candidate text is moved and does not appear in the log; mid is copied because the result
  // line prints it.
  EncodableMap arguments{{S("sessionId"), S(sessionId)},
                         {S("candidate"), S(std::move(candidate))},
                         {S("sdpMid"), S(mid)},
                         {S("sdpMLineIndex"), integerItem(mLineIndex)}};
  QCoro::Task<core::Result<bool>> sent = invokeBoolean("addPageShareNativeWebRtcCandidate", std::move(arguments));
  const core::Result<bool> result = co_await std::move(sent);
  KQLog::info("分页分享原生 WebRTC ICE 设置结果 session=" + sessionId + " added=" + answerText(result) + " mid=" + mid +
              " index=" + std::to_string(mLineIndex));
  co_return result;
}

QCoro::Task<core::Result<bool>> PageShareNativeVideoBridge::setNativeTalkTarget(
    std::string sessionId, std::optional<PageShareDeviceTarget> target) {
  // An empty target withdraws the talk target. It is passed on as enabled=false and logged as
  // "none".
  QCoro::Task<core::Result<bool>> sent =
      invokeBoolean("setPageShareNativeTalkTarget", targetArguments(sessionId, target));
  const core::Result<bool> result = co_await std::move(sent);
  KQLog::info("分页分享原生对讲目标设置 session=" + sessionId + " target=" + targetText(target) +
              " applied=" + answerText(result));
  co_return result;
}

QCoro::Task<core::Result<bool>> PageShareNativeVideoBridge::setNativeListeningTarget(
    std::string sessionId, std::optional<PageShareDeviceTarget> target) {
  // Takes the same arguments as the talk target but calls another native method, so setting or
  // clearing one sends nothing about the other.
  QCoro::Task<core::Result<bool>> sent =
      invokeBoolean("setPageShareNativeListeningTarget", targetArguments(sessionId, target));
  const core::Result<bool> result = co_await std::move(sent);
  KQLog::info("分页分享原生监听目标设置 session=" + sessionId + " target=" + targetText(target) +
              " applied=" + answerText(result));
  co_return result;
}

void PageShareNativeVideoBridge::ensureStream() {
  // An existing stream is kept, so further listeners do not open the channel again.
  if (stream_) return;
  engine::BinaryMessenger* messenger = platform::platformMessenger();
  // Without a messenger nothing is opened and no error is raised. stream_ stays empty, so the next
  // listen tries again, and subscribers added meanwhile get events once a stream exists.
  if (messenger == nullptr) return;
  const player_binding::PlayerEventChannel& channel = player_binding::kPageShareWebRtcEvents;
  stream_ = std::make_unique<engine::EventStream>(messenger, channel.name);
  stream_->Listen(
      EncodableValue(std::string(channel.listenArgument)),
      [this](const EncodableValue& raw) {
        std::optional<PageShareNativeWebRtcEvent> event = PageShareNativeWebRtcEvent::fromNative(raw);
        if (!event) {
          // Only the kind of the refused value is logged, not its content. A map with a bad
          // session id or an unknown type shows up as "map".
          KQLog::warn("分页分享原生 WebRTC 小事件校验失败 type=" + nativeValueKind(raw));
          return;
        }
        events_.notify(*event);
      },
      [this](const engine::MethodError& error) { errors_.notify(error.code + ": " + error.message); });
}

core::Subscription PageShareNativeVideoBridge::listen(std::function<void(const PageShareNativeWebRtcEvent&)> onEvent,
                                                      std::function<void(const std::string&)> onError) {
  ensureStream();
  core::Subscription events = events_.listen(std::move(onEvent));
  core::Subscription errors = errors_.listen(std::move(onError));
  // Joins both subscriptions into one, so cancelling it ends events and errors together. The
  // shared pointers keep the lambda copyable although the subscriptions are moved into it.
  // Cancelling does not touch stream_, which stays open for the other listeners and for later
  // ones.
  return core::Subscription([events = std::make_shared<core::Subscription>(std::move(events)),
                             errors = std::make_shared<core::Subscription>(std::move(errors))] {
    events->cancel();
    errors->cancel();
  });
}

}  // namespace page_share
