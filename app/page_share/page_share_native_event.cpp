/*
 * Turns an untyped value from the native event channel into a PageShareNativeWebRtcEvent, or into
 * none. The session id and type are required and checked first; the other fields are read
 * leniently, so one of the wrong type is left empty and the event still counts. nativeValueKind
 * serves the log when a value is refused.
 */
#include "page_share/page_share_native_event.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "page_share/page_share_text.h"

namespace page_share {

namespace {

using engine::EncodableMap;
using engine::EncodableValue;

constexpr size_t kMaxSessionIdLength = 128;

const EncodableValue* field(const EncodableMap& map, const char* key) {
  // The map's keys are EncodableValues, so the name is wrapped as a string to match. The returned
  // pointer refers into the map and is valid only as long as the map is.
  const auto found = map.find(EncodableValue(std::string(key)));
  return found == map.end() ? nullptr : &found->second;
}

std::optional<std::string> textField(const EncodableMap& map, const char* key) {
  const EncodableValue* value = field(map, key);
  if (value == nullptr) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(value)) return *text;
  return std::nullopt;
}

std::optional<int64_t> integerField(const EncodableMap& map, const char* key) {
  const EncodableValue* value = field(map, key);
  if (value == nullptr) return std::nullopt;
  // Both integer widths are accepted and widened to int64_t. A double or a number written as text
  // gives none.
  if (const auto* i32 = std::get_if<int32_t>(value)) return *i32;
  if (const auto* i64 = std::get_if<int64_t>(value)) return *i64;
  return std::nullopt;
}

bool knownType(const std::string& type) {
  // An exact, case-sensitive match: "offer" is known, "Offer" is not. A new event type must be
  // added to the table in the header or its events are refused.
  return std::any_of(std::begin(kPageShareNativeEventTypes), std::end(kPageShareNativeEventTypes),
                     [&](const char* known) { return type == known; });
}

}  // namespace

std::string nativeValueKind(const EncodableValue& value) {
  static constexpr const char* kKinds[] = {"null",   "bool",      "int",        "int",       "double",
                                           "string", "Uint8List", "Int32List",  "Int64List", "Float64List",
                                           "list",   "map",       "Float32List"};
  // The names stand in the order of the value's alternatives, which is why "int" appears twice,
  // for 32 and 64 bits. An index past the table, such as that of a variant without a value, gives
  // "unknown".
  const size_t index = value.index();
  return index < std::size(kKinds) ? kKinds[index] : "unknown";
}

std::optional<PageShareNativeWebRtcEvent> PageShareNativeWebRtcEvent::fromNative(const EncodableValue& raw) {
  const auto* map = std::get_if<EncodableMap>(&raw);
  if (map == nullptr) return std::nullopt;
  std::optional<std::string> sessionId = textField(*map, "sessionId");
  if (!sessionId) return std::nullopt;
  const size_t length = utf16Length(*sessionId);
  // Lengths 1 and 128 pass; 0 and 129 refuse the whole event.
  if (length < 1 || length > kMaxSessionIdLength) return std::nullopt;
  std::optional<std::string> type = textField(*map, "type");
  if (!type || !knownType(*type)) return std::nullopt;
  PageShareNativeWebRtcEvent event;
  event.sessionId = std::move(*sessionId);
  event.type = std::move(*type);
  event.sdp = textField(*map, "sdp");
  event.candidate = textField(*map, "candidate");
  event.sdpMid = textField(*map, "sdpMid");
  event.sdpMLineIndex = integerField(*map, "sdpMLineIndex");
  event.state = textField(*map, "state");
  event.error = textField(*map, "error");
  return event;
}

}  // namespace page_share
