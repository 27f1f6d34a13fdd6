// The thin binding to the native page-share publisher: its methods on the player's
// channel and its events on "app_page_share_native_webrtc_eChannel". Every boolean
// answer is true only when the native side answered exactly true; a native error answer
// reaches the caller as a failure. UI thread only.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/result.h"
#include "core/subscription.h"
#include "page_share/page_share_native_event.h"
#include "page_share/page_share_receiver_records.h"

namespace engine {
class EventStream;
}

namespace page_share {

// What every share is published with.
inline constexpr int64_t kPageSharePublishWidth = 1920;
inline constexpr int64_t kPageSharePublishHeight = 1080;
inline constexpr int64_t kPageSharePublishFramesPerSecond = 15;
inline constexpr int64_t kPageSharePublishBitrate = 2500000;

class PageShareNativeVideoBridge {
 public:
  static PageShareNativeVideoBridge& instance();
  PageShareNativeVideoBridge();
  ~PageShareNativeVideoBridge();
  PageShareNativeVideoBridge(const PageShareNativeVideoBridge&) = delete;
  PageShareNativeVideoBridge& operator=(const PageShareNativeVideoBridge&) = delete;

  QCoro::Task<core::Result<bool>> startNativeWebRtc(std::string sessionId, int64_t textureId);
  QCoro::Task<core::Result<bool>> stopNativeWebRtc(std::string sessionId);
  QCoro::Task<core::Result<bool>> setNativeWebRtcAnswer(std::string sdp, std::string sessionId);
  QCoro::Task<core::Result<bool>> setNativeWebRtcRenegotiationOffer(std::string sdp, std::string sessionId);
  QCoro::Task<core::Result<bool>> addNativeWebRtcCandidate(std::string candidate, int64_t mLineIndex, std::string mid,
                                                           std::string sessionId);
  QCoro::Task<core::Result<bool>> setNativeTalkTarget(std::string sessionId,
                                                      std::optional<PageShareDeviceTarget> target);
  QCoro::Task<core::Result<bool>> setNativeListeningTarget(std::string sessionId,
                                                           std::optional<PageShareDeviceTarget> target);

  // The parsed event stream, shared by every listener; the channel is listened to at the
  // first call and kept. A stream error reaches `onError` as its text.
  core::Subscription listen(std::function<void(const PageShareNativeWebRtcEvent&)> onEvent,
                            std::function<void(const std::string&)> onError);

 private:
  void ensureStream();

  std::unique_ptr<engine::EventStream> stream_;
  core::Subscribers<PageShareNativeWebRtcEvent> events_;
  core::Subscribers<std::string> errors_;
};

}  // namespace page_share
