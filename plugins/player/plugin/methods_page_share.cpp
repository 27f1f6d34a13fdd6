// Page-share methods: WebRTC publishers by session id, and H.264 capture of a
// scene. Every argument is a map.
#include <array>

#include "plugin/method_arguments.h"
#include "plugin/method_dispatcher.h"

namespace player {

namespace page_share_methods {

using engine::EncodableValue;

const EncodableValue kFalse(false);
constexpr size_t kMaxSessionIdBytes = 128;

struct CaptureSettings {
  std::string sessionId;
  int64_t textureId = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t framesPerSecond = 0;
  int32_t bitrate = 0;
};

// "sessionId" and the five numbers; none when a key is missing or of another type.
std::optional<CaptureSettings> ReadCaptureSettings(const MapReader& map) {
  const std::string* session = map.String("sessionId");
  const auto texture = map.IntOrInt64("textureId");
  const auto width = map.IntOrInt64("width");
  const auto height = map.IntOrInt64("height");
  const auto fps = map.IntOrInt64("framesPerSecond");
  const auto bitrate = map.IntOrInt64("bitrate");
  if (session == nullptr || !texture || !width || !height || !fps || !bitrate) return std::nullopt;
  return CaptureSettings{*session,
                         *texture,
                         static_cast<int32_t>(*width),
                         static_cast<int32_t>(*height),
                         static_cast<int32_t>(*fps),
                         static_cast<int32_t>(*bitrate)};
}

void StartNativeWebRtc(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  const MapReader map(arguments);
  const std::optional<CaptureSettings> s = ReadCaptureSettings(map);
  if (!s || s->sessionId.empty() || s->sessionId.size() > kMaxSessionIdBytes) return reply->Success(kFalse);
  if (!plugin.EnsureWebRtcFactory()) return reply->Success(kFalse);
  plugin.StopPageSharePublisher(s->sessionId);
  std::shared_ptr<PageSharePublisher> publisher = plugin.pageShare()->MakePublisher(
      PublisherSettings{s->sessionId, s->textureId, s->width, s->height, s->framesPerSecond, s->bitrate},
      plugin.PageShareEvents());
  if (!publisher) return reply->Success(kFalse);
  plugin.StorePublisher(s->sessionId, publisher);
  const bool started = publisher->Start();
  if (!started) plugin.StopPageSharePublisher(s->sessionId);
  reply->Success(EncodableValue(started));
}

void StopNativeWebRtc(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  const std::string* session = MapReader(arguments).String("sessionId");
  reply->Success(EncodableValue(session != nullptr && plugin.StopPageSharePublisher(*session)));
}

// The publisher of the map's "sessionId", when the map has one that is running.
std::shared_ptr<PageSharePublisher> SessionOf(DeskPlayerPlugin& plugin, const MapReader& map) {
  const std::string* session = map.String("sessionId");
  return session != nullptr ? plugin.FindPublisher(*session) : nullptr;
}

template <bool (PageSharePublisher::*Apply)(const std::string&)>
void SetRemoteSdp(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  const MapReader map(arguments);
  const std::string* sdp = map.String("sdp");
  const std::shared_ptr<PageSharePublisher> publisher = SessionOf(plugin, map);
  reply->Success(EncodableValue(publisher != nullptr && sdp != nullptr && ((*publisher).*Apply)(*sdp)));
}

void AddCandidate(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  const MapReader map(arguments);
  const std::string* candidate = map.String("candidate");
  const std::string* mid = map.String("sdpMid");
  const int32_t index = static_cast<int32_t>(map.IntOrInt64("sdpMLineIndex").value_or(0));
  const std::shared_ptr<PageSharePublisher> publisher = SessionOf(plugin, map);
  reply->Success(EncodableValue(publisher != nullptr && candidate != nullptr && mid != nullptr &&
                                publisher->AddRemoteCandidate(*candidate, *mid, index)));
}

template <bool Listening>
void SetTarget(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  const MapReader map(arguments);
  const std::shared_ptr<PageSharePublisher> publisher = SessionOf(plugin, map);
  const bool* enabled = map.Bool("enabled");
  if (publisher == nullptr || enabled == nullptr) return reply->Success(kFalse);
  const int64_t handle = map.IntOrInt64("clientPtr").value_or(-1);
  const int32_t channel = static_cast<int32_t>(map.IntOrInt64("channel").value_or(-1));
  std::shared_ptr<DevicePlayer> device;
  if (*enabled) {
    device = handle >= 0 ? plugin.FindDevice(handle) : nullptr;
    if (device == nullptr) return reply->Success(kFalse);
  }
  const bool result = Listening ? publisher->SetListeningTarget(device, handle, channel)
                                : publisher->SetTalkTarget(device, handle, channel);
  reply->Success(EncodableValue(result));
}

void StartH264(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  const std::optional<CaptureSettings> s = ReadCaptureSettings(MapReader(arguments));
  Compositor* compositor = plugin.compositor();
  reply->Success(EncodableValue(s && compositor != nullptr &&
                                compositor->StartPageShareH264(s->textureId, s->sessionId, s->width, s->height,
                                                               s->framesPerSecond, s->bitrate,
                                                               plugin.PageSharePackets())));
}

void StopH264(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  const MapReader map(arguments);
  const std::string* session = map.String("sessionId");
  const int64_t texture = map.IntOrInt64("textureId").value_or(-1);
  Compositor* compositor = plugin.compositor();
  reply->Success(EncodableValue(session != nullptr && compositor != nullptr &&
                                compositor->StopPageShareCapture(texture, *session)));
}

constexpr std::array<MethodEntry, 9> kPageShareMethods{{
    {"startPageShareNativeWebRtc", StartNativeWebRtc},
    {"stopPageShareNativeWebRtc", StopNativeWebRtc},
    {"setPageShareNativeWebRtcAnswer", SetRemoteSdp<&PageSharePublisher::SetRemoteAnswer>},
    {"setPageShareNativeWebRtcOffer", SetRemoteSdp<&PageSharePublisher::SetRemoteOffer>},
    {"addPageShareNativeWebRtcCandidate", AddCandidate},
    {"setPageShareNativeTalkTarget", SetTarget<false>},
    {"setPageShareNativeListeningTarget", SetTarget<true>},
    {"startPageShareH264", StartH264},
    {"stopPageShareH264", StopH264},
}};

}  // namespace page_share_methods

std::span<const MethodEntry> PageShareMethods() { return page_share_methods::kPageShareMethods; }

}  // namespace player
