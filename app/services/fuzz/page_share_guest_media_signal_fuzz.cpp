// Fuzz target of the receiver's media signal check: any bytes as a message of the
// sender. Nothing may crash; what passes a check keeps the check's bounds, and the
// codec summary of any text is a list of rtpmap names.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "page_share/page_share_json.h"
#include "services/page_share_guest/page_share_guest_media_signal.h"

namespace {

// The same three values stand in the webrtc seeds that carry a token, so mutations that leave them
// intact can pass the authorization check.
const services::PageShareGuestMediaKeys kKeys{"session-1", "receiver-1", "token-0123456789abcdefgh"};

}  // namespace

// The codec summary runs on the raw text before any parsing, so it is exercised even by input that
// is not JSON. The remaining checks need a parsed message.
int page_share_guest_media_signal_fuzz_input(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string codecs = services::pageShareAnswerCodecs(text);
  // From "a=rtpmap:96 VP8/90000" only "VP8" may remain: a slash would mean the clock rate leaked
  // in, a line feed that a line end was not cut.
  fuzzRequire(codecs.find('\n') == std::string::npos && codecs.find('/') == std::string::npos);
  const auto message = page_share::parsePageShareJson(text);
  if (!message) return 0;
  (void)services::isPageShareGuestMediaSignal(*message);
  if (services::isAuthorizedPageShareMediaSignal(*message, kKeys)) {
    fuzzRequire(page_share::json_read::stringField(*message, "accessToken") == kKeys.accessToken);
  }
  if (const auto sdp = services::pageShareOfferSdp(*message)) {
    // The length is measured with pageShareTextLength, not size(), because the limit is stated in
    // that unit.
    const size_t length = services::pageShareTextLength(*sdp);
    fuzzRequire(length >= 1 && length <= services::kPageShareGuestMaxSdpLength);
    fuzzRequire(sdp->find("m=video") != std::string::npos);
  } else {
    // Whatever pageShareOfferSdp turns down, including messages of other types, must still get a
    // description with a non-empty kind.
    const auto refused = services::describeRefusedSdp(*message);
    fuzzRequire(!refused.kind.empty());
  }
  if (const auto answer = services::pageShareRenegotiationAnswerSdp(*message)) {
    fuzzRequire(answer->find("m=audio") != std::string::npos);
  }
  if (const auto candidate = services::pageShareRemoteCandidate(*message)) {
    // rfind with position 0 tests only for the prefix. The candidate seed lacks "candidate:", so
    // the reader has to add it.
    fuzzRequire(candidate->candidate.rfind("candidate:", 0) == 0);
    // The added prefix "candidate:" is 10 characters long and does not count towards the limit,
    // hence the + 10.
    fuzzRequire(services::pageShareTextLength(candidate->candidate) <=
                services::kPageShareGuestMaxCandidateLength + 10);
    // One seed gives -1.5 as the index; neither a negative nor a fractional value may come out as
    // a negative line.
    fuzzRequire(candidate->sdpMLineIndex >= 0);
  }
  return 0;
}

// The fifth seed is bare SDP for the codec summary, with mixed line ends, a double space and a
// malformed rtpmap line. The fourth has wrong types in several fields.
std::vector<std::string> page_share_guest_media_signal_fuzz_seeds() {
  return {
      R"({"v":1,"type":"webrtcOffer","sessionId":"session-1","receiverId":"receiver-1","accessToken":"token-0123456789abcdefgh","sdp":"v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\na=rtpmap:96 VP8/90000\r\n"})",
      R"({"v":1,"type":"webrtcCandidate","sessionId":"session-1","receiverId":"receiver-1","accessToken":"token-0123456789abcdefgh","candidate":"1 1 UDP 1 127.0.0.1 9 typ host","sdpMid":"0","sdpMLineIndex":0})",
      R"({"v":1,"type":"webrtcRenegotiationAnswer","sessionId":"session-1","receiverId":"receiver-1","accessToken":"token-0123456789abcdefgh","sdp":"v=0\r\nm=audio 9\r\n"})",
      R"({"v":"1","type":"webrtcCandidate","candidate":"","sdpMid":0,"sdpMLineIndex":-1.5})",
      "v=0\r\na=rtpmap:96 VP8/90000\r\na=rtpmap:97  OPUS/48000/2\na=rtpmap:x y\r\n",
      R"([[[[{"v":1}]]]])",
  };
}

// Declared here for the macro below, which takes its plan as an argument.
FuzzSmokePlan guestMediaSignalSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(page_share_guest_media_signal_fuzz,
                    guestMediaSignalSmokePlan(page_share_guest_media_signal_fuzz_seeds()))
