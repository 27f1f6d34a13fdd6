// The receiver's side of the join on the wire: the "join" request it sends and its
// reading of the sender's answers ("joinResult", "joinDecision", "error") to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "page_share/page_share_json.h"
#include "page_share/page_share_receiver_records.h"

namespace services {

// What a join sends besides the receiver and the session; each only when given.
struct PageShareGuestJoinCredentials {
  std::optional<std::string> inviteCode;
  std::optional<std::string> password;
  std::optional<std::string> accessToken;
  std::optional<std::string> persistentAccessToken;
};

// {"v": 1, "type": "join", "id", "receiver", "sessionId", then the given credentials}.
page_share::OrderedJson pageShareGuestJoinMessage(std::string_view joinId, const page_share::PageShareReceiverIdentity& receiver,
                                                  std::string_view sessionId, const PageShareGuestJoinCredentials& credentials);

// {"v": 1, "type": "leave", "id", "sessionId", "receiverId"}.
page_share::OrderedJson pageShareGuestLeaveMessage(std::string_view id, std::string_view sessionId,
                                                   std::string_view receiverId);

// The answer `message` gives to the join `joinId`: only a map with "v" 1 and that "id"
// counts. An "error" is the status its "code" names, else rejected, with nothing more; a
// "joinResult" or "joinDecision" needs one of the ten status names. Anything else: none.
std::optional<page_share::PageShareJoinResult> readPageShareGuestJoinAnswer(const page_share::Json& message,
                                                                            std::string_view joinId);

// Whether an acceptance can be used: accepted, with permissions and an access token, for
// the session asked for.
bool isUsablePageShareGuestAcceptance(const page_share::PageShareJoinResult& answer, std::string_view sessionId);

}  // namespace services
