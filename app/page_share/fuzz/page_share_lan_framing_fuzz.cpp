// Fuzz target: any bytes as the HTTP request head a LAN peer sends before the upgrade,
// as its plain hello, and as an opened message's header, join, leave, ICE candidate and
// audio control. Nothing throws or crashes;
// a head is read only from within its cap, and an accepted hello keeps the id bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_target.h"
#include "page_share/page_share_lan_admission.h"
#include "page_share/page_share_lan_messages.h"
#include "page_share/page_share_text.h"

int page_share_lan_framing_fuzz_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The head reader takes a byte array, so the input is copied with its explicit length; zero
  // bytes inside it do not cut it short.
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const page_share::HttpRequestHead head = page_share::readHttpRequestHead(bytes);
  // The first blank line ends the head, and its four bytes count towards the cap. A complete head
  // whose end lies beyond the cap would mean that the reader accepted too much.
  if (head.state == page_share::HttpRequestHead::State::complete &&
      bytes.indexOf("\r\n\r\n") + 4 > static_cast<qsizetype>(page_share::kMaxHttpRequestHeadBytes)) {
    std::abort();
  }
  const auto hello = page_share::readPageShareLanHello(text);
  if (hello.ok()) {
    // Id lengths are counted in UTF-16 units, not bytes, so a text with non-ASCII characters can
    // be longer in bytes than the limit.
    const std::size_t length = page_share::utf16Length(hello.value->id);
    if (length < 1 || length > page_share::kMaxLanRequestIdCharacters) std::abort();
  }
  // The message readers take parsed JSON, so other input ends here; the seeds matter because
  // random bytes rarely get past this point.
  if (const auto parsed = page_share::parsePageShareJson(text)) {
    (void)page_share::readPageShareLanRequestHeader(*parsed);
    const auto join = page_share::readPageShareLanJoin(*parsed);
    // Both the request and its password may be absent from an accepted join; the limit of 64 units
    // applies only when a password is there.
    if (join.ok() && join.value->request && join.value->request->password &&
        page_share::utf16Length(*join.value->request->password) > 64) {
      std::abort();
    }
    (void)page_share::readPageShareLanLeave(*parsed);
    const auto candidate = page_share::readPageShareLanCandidate(*parsed);
    // Both ends of 0 to 16 are allowed, and the candidate seed uses 16 to start right at the upper
    // edge.
    if (candidate.ok() && (candidate.value->mLineIndex < 0 || candidate.value->mLineIndex > 16)) std::abort();
    const auto control = page_share::readPageShareLanAudioControl(*parsed);
    // Starting audio needs a target; a stop may come without one.
    if (control.ok() && control.value->start && control.value->targetId.empty()) std::abort();
  }
  return 0;
}

// Two request heads, then one message for each reader. The password and sdpMid seeds carry outer
// spaces to exercise how those are handled.
std::vector<std::string> page_share_lan_framing_fuzz_seeds() {
  return {
      "GET /page-share/v1 HTTP/1.1\r\nHost: 10.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n",
      "GET / HTTP/1.0\r\n\r\n",
      R"({"v":1,"type":"hello","id":"h1","clientKey":"BAAA","clientNonce":"AAAA"})",
      R"({"v":1,"type":"list","id":"l1"})",
      R"({"v":1,"type":"join","id":"j","sessionId":"s","password":" pw ","receiver":{"receiverId":)"
      R"("receiver-one-0123456789","clientInstanceId":"client-instance-0123456789","displayName":"V"}})",
      R"({"v":1,"type":"leave","id":"l","sessionId":"s","receiverId":"r"})",
      R"({"v":1,"type":"webrtcCandidate","id":"c","candidate":"candidate:1","sdpMid":" 0 ","sdpMLineIndex":16})",
      R"({"v":1,"type":"audioControl","id":"a","kind":"talk","action":"start","targetId":"2:CAM:0"})",
  };
}

FuzzSmokePlan pageShareSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(page_share_lan_framing_fuzz, pageShareSmokePlan(page_share_lan_framing_fuzz_seeds()))
