// The LAN protocol's framing as the host reads it: the plain "hello" that opens a
// connection, the header every sealed message carries, and the host's own plain and
// sealed answers of the transport (helloAck, the errors, pong).
#pragma once

#include <string>
#include <string_view>

#include "page_share/page_share_error.h"
#include "page_share/page_share_json.h"
#include "page_share/page_share_receiver_records.h"

namespace page_share {

// The largest text message a connection accepts, in UTF-8 bytes.
inline constexpr std::size_t kMaxLanMessageBytes = 65536;
inline constexpr std::size_t kMaxLanRequestIdCharacters = 80;

struct PageShareLanHello {
  std::string id;
  std::string clientKey;
  std::string clientNonce;
};

// {"v": 1, "type": "hello", "id" (1 to 80 characters), "clientKey", "clientNonce"}:
// "invalid page share handshake" when the text is no JSON object, "invalid page share
// handshake fields" for anything else wrong.
PageShareResult<PageShareLanHello> readPageShareLanHello(std::string_view text);

struct PageShareLanRequestHeader {
  std::string type;
  std::string id;
};

// "v" 1, "type" and "id" texts ("invalid page share message header"), then an id of 1
// to 80 characters ("invalid page share request id").
PageShareResult<PageShareLanRequestHeader> readPageShareLanRequestHeader(const Json& object);

// A text field of a viewer's message: absent when missing, null or blank; "invalid " +
// key when it is not text or longer than `limit` characters before trimming. Trimmed
// unless `preserveWhitespace`.
PageShareResult<std::optional<std::string>> readOptionalLanString(const Json& message, const std::string& key,
                                                                  std::size_t limit, bool preserveWhitespace = false);

// A "join": "missing page share receiver" without a "receiver" object; no request when
// the receiver's identity is invalid (its optional fields are then not read); else the
// request with "sessionId", "inviteCode" (2048), "password" (64, kept as typed),
// "accessToken" and "persistentAccessToken" (128 each).
struct PageShareLanJoinMessage {
  std::optional<PageShareJoinRequest> request;
};
PageShareResult<PageShareLanJoinMessage> readPageShareLanJoin(const Json& message);

// A "leave": "sessionId" and "receiverId" (128 each).
struct PageShareLanLeaveMessage {
  std::optional<std::string> sessionId;
  std::optional<std::string> receiverId;
};
PageShareResult<PageShareLanLeaveMessage> readPageShareLanLeave(const Json& message);

// A "webrtcCandidate"'s own fields: "candidate" not empty ("missing page share ICE
// candidate"), "sdpMid" trimmed or "0", "sdpMLineIndex" an integer ("invalid page share ICE
// m-line index"; absent or null 0) from 0 to 16 ("page share ICE m-line index out of range").
struct PageShareLanCandidate {
  std::string candidate;
  std::string mid;
  int64_t mLineIndex = 0;
};
PageShareResult<PageShareLanCandidate> readPageShareLanCandidate(const Json& message);

// An "audioControl": "kind" a member of PageShareAudioControlKind and "action" "start" or
// "stop" ("invalid page share audio control"); with "start" a "targetId" (128; "missing
// page share audio target").
struct PageShareLanAudioControl {
  PageShareAudioControlKind kind = PageShareAudioControlKind::listening;
  bool start = false;
  std::string targetId;  // empty for "stop"
};
PageShareResult<PageShareLanAudioControl> readPageShareLanAudioControl(const Json& message);

// A message that fails with `text` (which ends its connection).
PageShareCheck pageShareLanFailure(const std::string& text);

OrderedJson pageShareLanHelloAck(const std::string& id, const std::string& senderId, const std::string& serverNonce);
OrderedJson pageShareLanInvalidRequest();
OrderedJson pageShareLanRateLimited(const std::string& id);
OrderedJson pageShareLanPong(const std::string& id);

}  // namespace page_share
