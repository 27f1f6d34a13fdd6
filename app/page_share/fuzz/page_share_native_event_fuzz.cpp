// Fuzz target: any bytes as a message of the native player's event channel, decoded by
// the channel's codec and read as a page-share publisher event. Reading never throws or
// crashes; an event that reads has a known type and a session id of 1 to 128 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/codec.h"
#include "fuzz_target.h"
#include "page_share/page_share_native_event.h"
#include "page_share/page_share_text.h"

namespace {

using engine::EncodableMap;
using engine::EncodableValue;

std::string encoded(const EncodableValue& value) {
  const auto bytes = engine::StandardMessageCodec::GetInstance().EncodeMessage(value);
  return std::string(bytes.begin(), bytes.end());
}

EncodableValue S(const char* text) { return EncodableValue(std::string(text)); }

}  // namespace

int page_share_native_event_fuzz_input(const uint8_t* data, size_t size) {
  const auto value = engine::StandardMessageCodec::GetInstance().DecodeMessage(data, size);
  if (!value) return 0;
  (void)page_share::nativeValueKind(*value);
  const auto event = page_share::PageShareNativeWebRtcEvent::fromNative(*value);
  if (!event) return 0;
  const size_t length = page_share::utf16Length(event->sessionId);
  if (length < 1 || length > 128) std::abort();
  bool known = false;
  for (const char* type : page_share::kPageShareNativeEventTypes) known = known || event->type == type;
  if (!known) std::abort();
  return 0;
}

std::vector<std::string> page_share_native_event_fuzz_seeds() {
  return {
      encoded(EncodableMap{{S("sessionId"), S("abc")}, {S("type"), S("offer")}, {S("sdp"), S("v=0\r\n")}}),
      encoded(EncodableMap{{S("sessionId"), S("abc")},
                           {S("type"), S("candidate")},
                           {S("candidate"), S("candidate:1 1 UDP 1 127.0.0.1 9 typ host")},
                           {S("sdpMid"), S("0")},
                           {S("sdpMLineIndex"), EncodableValue(int32_t{1})}}),
      encoded(EncodableMap{{S("sessionId"), S("abc")}, {S("type"), S("iceState")}, {S("state"), S("failed")}}),
      encoded(EncodableMap{{S("sessionId"), EncodableValue(int64_t{7})}, {S("type"), S("error")}}),
      encoded(EncodableValue(engine::EncodableList{S("sessionId"), S("type")})),
      encoded(S("offer")),
  };
}

FuzzSmokePlan pageShareSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(page_share_native_event_fuzz, pageShareSmokePlan(page_share_native_event_fuzz_seeds()))
