// One event of the native page-share publisher, as read from its event channel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/encodable_value.h"

namespace page_share {

// One event of the native publisher.
struct PageShareNativeWebRtcEvent {
  std::string sessionId;
  std::string type;  // one of kPageShareNativeEventTypes
  std::optional<std::string> sdp;
  std::optional<std::string> candidate;
  std::optional<std::string> sdpMid;
  std::optional<int64_t> sdpMLineIndex;
  std::optional<std::string> state;
  std::optional<std::string> error;

  // A map with "sessionId" (1 to 128 characters) and a known "type"; the optional fields
  // are taken when they have their type. None for anything else.
  static std::optional<PageShareNativeWebRtcEvent> fromNative(const engine::EncodableValue& raw);
};

inline constexpr const char* kPageShareNativeEventTypes[] = {
    "offer", "candidate",     "connectionState",     "iceState",
    "error", "answerApplied", "renegotiationAnswer", "talkPreempted"};

// "map", "list", "string", "int", "null" …: how the warning of a refused event names it.
std::string nativeValueKind(const engine::EncodableValue& value);

}  // namespace page_share
