// The media messages of a page share on the receiver's side: which messages are media
// signals, whether one belongs to the authorised session (the access token compared in
// constant time), the checks of each kind's fields, the messages the receiver sends,
// and the codec summary of an answer for the log. Every message here comes from the
// sender and is checked before any of it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "page_share/page_share_json.h"

namespace services {

inline constexpr size_t kPageShareGuestMaxSdpLength = 49152;
inline constexpr size_t kPageShareGuestMaxCandidateLength = 2048;
inline constexpr size_t kPageShareGuestMaxPendingSignals = 64;
inline constexpr size_t kPageShareGuestMaxPendingCandidates = 32;

inline constexpr const char* kPageShareGuestOfferType = "webrtcOffer";
inline constexpr const char* kPageShareGuestAnswerType = "webrtcAnswer";
inline constexpr const char* kPageShareGuestCandidateType = "webrtcCandidate";
inline constexpr const char* kPageShareGuestRenegotiationOfferType = "webrtcRenegotiationOffer";
inline constexpr const char* kPageShareGuestRenegotiationAnswerType = "webrtcRenegotiationAnswer";

// The session a media message must name.
struct PageShareGuestMediaKeys {
  std::string sessionId;
  std::string receiverId;
  std::string accessToken;
};

struct PageShareGuestRemoteCandidate {
  std::string candidate;  // with the "candidate:" prefix
  std::string sdpMid;
  int32_t sdpMLineIndex = 0;
};

// The length of UTF-8 text as the sender counts characters (UTF-16 units).
size_t pageShareTextLength(std::string_view utf8);

// "type" is "webrtcOffer", "webrtcCandidate" or "webrtcRenegotiationAnswer".
bool isPageShareGuestMediaSignal(const page_share::Json& message);

// Equal lengths, then every character compared with no early exit.
bool pageShareTokensEqual(std::string_view a, std::string_view b);

// "v" is the integer 1 and "sessionId", "receiverId" and "accessToken" are the keys'.
bool isAuthorizedPageShareMediaSignal(const page_share::Json& message, const PageShareGuestMediaKeys& keys);

// The offer's SDP: text of 1 to 49152 characters holding "m=video".
std::optional<std::string> pageShareOfferSdp(const page_share::Json& message);
// The candidate: text of 1 to 2048 characters, "sdpMid" text, "sdpMLineIndex" an
// integer from 0; "candidate:" is put in front when missing.
std::optional<PageShareGuestRemoteCandidate> pageShareRemoteCandidate(const page_share::Json& message);
// The talk answer's SDP: text of 1 to 49152 characters holding "m=audio".
std::optional<std::string> pageShareRenegotiationAnswerSdp(const page_share::Json& message);

// What the offer check logs of a refused "sdp": the JSON kind of the value, its length
// (0 when it is no text) and whether it holds "m=video".
struct PageShareRefusedSdp {
  std::string kind;
  size_t length = 0;
  bool hasVideo = false;
};
PageShareRefusedSdp describeRefusedSdp(const page_share::Json& message);

// The names of the "a=rtpmap:" lines, without repeats, in order, joined by ",".
std::string pageShareAnswerCodecs(std::string_view sdp);

// One sent media message: "v" = 1, the fields in their order, "id", then the keys.
page_share::OrderedJson pageShareMediaMessage(const page_share::OrderedJson& fields, const std::string& id,
                                              const PageShareGuestMediaKeys& keys);
// "media-" + microseconds since the epoch + "-" + sequence.
std::string pageShareMediaMessageId(int64_t epochMicroseconds, uint32_t sequence);

}  // namespace services
