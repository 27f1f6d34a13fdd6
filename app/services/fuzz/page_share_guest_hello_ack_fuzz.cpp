// Fuzz target of the receiver's helloAck reader: any bytes as the sender's first frame.
// Nothing may crash; a frame that passes names the expected hello id and sender and
// carries a text nonce, and changing the expected sender refuses it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "page_share/page_share_json.h"
#include "services/page_share_guest/page_share_guest_hello_ack.h"

namespace {

constexpr const char* kHelloId = "hello-id0001";
constexpr const char* kSenderId = "sender-0123456789abcdefghijklmnopqrstuvwxyzAB";

}  // namespace

int page_share_guest_hello_ack_fuzz_input(const uint8_t* data, size_t size) {
  const std::string frame(reinterpret_cast<const char*>(data), size);
  const auto nonce = services::readPageShareGuestHelloAck(frame, kHelloId, kSenderId);
  if (!nonce) {
    fuzzRequire(nonce.error.has_value() && !nonce.error->message.empty());
    return 0;
  }
  const auto map = page_share::parsePageShareJson(frame);
  fuzzRequire(map && map->is_object());
  fuzzRequire(page_share::json_read::stringField(*map, "serverNonce") == *nonce.value);
  fuzzRequire(page_share::json_read::stringField(*map, "id") == std::string(kHelloId));
  fuzzRequire(!services::readPageShareGuestHelloAck(frame, kHelloId, "another-sender").ok());
  return 0;
}

std::vector<std::string> page_share_guest_hello_ack_fuzz_seeds() {
  return {
      R"({"v":1,"type":"helloAck","id":"hello-id0001","senderId":"sender-0123456789abcdefghijklmnopqrstuvwxyzAB","serverNonce":"AAAAAAAAAAAAAAAAAAAAAA"})",
      R"({"v":1,"type":"helloAck","id":"hello-id0001","senderId":"other","serverNonce":"x"})",
      R"({"v":"1","type":"helloAck","id":"hello-id0001","senderId":"sender-0123456789abcdefghijklmnopqrstuvwxyzAB","serverNonce":7})",
      R"({"v":1,"type":"secure","seq":0,"nonce":"AAAA","data":"AAAA"})",
      R"([[[[{"v":1}]]]])",
  };
}

FuzzSmokePlan guestHelloAckSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(page_share_guest_hello_ack_fuzz, guestHelloAckSmokePlan(page_share_guest_hello_ack_fuzz_seeds()))
