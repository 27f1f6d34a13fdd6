// The six event channels of the plugin and the sinks the app logic binds on them.
// A sink's slot is chosen by the listen argument alone, whatever channel it came
// on. UI thread only.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/encodable_value.h"
#include "engine/event_channel.h"

namespace player {

enum class SinkSlot { kLive, kCloud, kRecord, kPip, kPageShareVideo, kPageShareWebRtc };
inline constexpr size_t kSinkSlotCount = 6;

struct EventChannelEntry {
  std::string_view channel;
  std::string_view listenArgument;
  SinkSlot slot;
};

// In the order the channels are set up.
inline constexpr std::array<EventChannelEntry, kSinkSlotCount> kEventChannels{{
    {"app_live_player_eChannel", "create_live_palyer_event", SinkSlot::kLive},
    {"app_cloud_player_eChannel", "create_cloud_palyer_event", SinkSlot::kCloud},
    {"app_record_player_eChannel", "create_record_palyer_event", SinkSlot::kRecord},
    {"app_pip_eChannel", "create_pip_event", SinkSlot::kPip},
    {"app_page_share_video_eChannel", "page_share_h264", SinkSlot::kPageShareVideo},
    {"app_page_share_native_webrtc_eChannel", "page_share_native_webrtc", SinkSlot::kPageShareWebRtc},
}};

class EventSinks {
 public:
  // Binds the sink to the slot its argument names (replacing the one there); the
  // slot, or none for any other argument.
  std::optional<SinkSlot> Listen(const engine::EncodableValue* argument, std::unique_ptr<engine::EventSink> sink);
  // A listen argument drops that slot; another text nothing; anything else (null
  // included) every slot.
  void Cancel(const engine::EncodableValue* argument);
  bool Bound(SinkSlot slot) const { return sinks_[Index(slot)] != nullptr; }
  // False when no sink is bound there.
  bool Send(SinkSlot slot, const engine::EncodableValue& event);
  void Drop(SinkSlot slot) { sinks_[Index(slot)].reset(); }
  void DropAll();

 private:
  static size_t Index(SinkSlot slot) { return static_cast<size_t>(slot); }
  std::array<std::unique_ptr<engine::EventSink>, kSinkSlotCount> sinks_;
};

}  // namespace player
