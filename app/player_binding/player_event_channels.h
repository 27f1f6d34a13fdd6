// The six event channels of the native player and the listen argument that selects
// each one's sink.
//
//   auto stream = subscribePlayerEvents(kLivePlayerEvents, [](const engine::EncodableValue& e) { ... });
//   // events arrive on the UI thread until `stream` is destroyed (which cancels)
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "engine/encodable_value.h"

namespace engine {
class EventStream;
}

namespace player_binding {

struct PlayerEventChannel {
  const char* name;
  const char* listenArgument;
};

inline constexpr PlayerEventChannel kLivePlayerEvents{"app_live_player_eChannel", "create_live_palyer_event"};
inline constexpr PlayerEventChannel kCloudPlayerEvents{"app_cloud_player_eChannel", "create_cloud_palyer_event"};
inline constexpr PlayerEventChannel kRecordPlayerEvents{"app_record_player_eChannel", "create_record_palyer_event"};
inline constexpr PlayerEventChannel kPipEvents{"app_pip_eChannel", "create_pip_event"};
inline constexpr PlayerEventChannel kPageShareVideoEvents{"app_page_share_video_eChannel", "page_share_h264"};
inline constexpr PlayerEventChannel kPageShareWebRtcEvents{"app_page_share_native_webrtc_eChannel",
                                                           "page_share_native_webrtc"};
inline constexpr std::array<PlayerEventChannel, 6> kPlayerEventChannels{
    kLivePlayerEvents, kCloudPlayerEvents, kRecordPlayerEvents, kPipEvents, kPageShareVideoEvents,
    kPageShareWebRtcEvents};

// Listens on `channel` with its argument over the platform messenger; null without one.
std::unique_ptr<engine::EventStream> subscribePlayerEvents(const PlayerEventChannel& channel,
                                                           std::function<void(const engine::EncodableValue&)> onEvent);

}  // namespace player_binding
