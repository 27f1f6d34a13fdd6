/*
 * Builds the two messages a receiver sends about a join and reads what comes back for it. The
 * caller picks the join id, puts it in the request and passes the same id to the reader, which is
 * how a reply is matched to its request. What the reader returns is only parsed; the last function
 * decides whether an acceptance has what the session needs.
 */
#include "services/page_share_guest/page_share_guest_join_answer.h"

#include "page_share/page_share_enums.h"

namespace services {

using page_share::Json;
using page_share::OrderedJson;
using page_share::PageShareJoinResult;
using page_share::PageShareJoinStatus;
namespace json_read = page_share::json_read;

OrderedJson pageShareGuestJoinMessage(std::string_view joinId, const page_share::PageShareReceiverIdentity& receiver,
                                      std::string_view sessionId, const PageShareGuestJoinCredentials& credentials) {
  OrderedJson message;
  message["v"] = 1;
  message["type"] = "join";
  message["id"] = std::string(joinId);
  message["receiver"] = receiver.toJson();
  message["sessionId"] = std::string(sessionId);
  // Pointers into `credentials`, so only a credential that is set gets copied; an unset one leaves
  // no key in the message, not a null.
  const std::pair<const char*, const std::optional<std::string>*> optional[] = {
      {"inviteCode", &credentials.inviteCode},
      {"password", &credentials.password},
      {"accessToken", &credentials.accessToken},
      {"persistentAccessToken", &credentials.persistentAccessToken},
  };
  for (const auto& [key, value] : optional) {
    if (*value) message[key] = **value;
  }
  return message;
}

OrderedJson pageShareGuestLeaveMessage(std::string_view id, std::string_view sessionId, std::string_view receiverId) {
  OrderedJson message;
  message["v"] = 1;
  message["type"] = "leave";
  message["id"] = std::string(id);
  message["sessionId"] = std::string(sessionId);
  message["receiverId"] = std::string(receiverId);
  return message;
}

std::optional<PageShareJoinResult> readPageShareGuestJoinAnswer(const Json& message, std::string_view joinId) {
  if (!message.is_object()) return std::nullopt;
  // A missing "id" reads as an empty optional, which differs from every string, so it fails here
  // even when `joinId` is empty.
  if (json_read::intField(message, "v") != 1 || json_read::stringField(message, "id") != joinId) return std::nullopt;
  const std::optional<std::string> type = json_read::stringField(message, "type");
  if (type == "error") {
    const std::optional<std::string> code = json_read::stringField(message, "code");
    // A missing code and an unknown one both leave `status` empty, which the fallback below turns
    // into an answer.
    const auto status = code ? page_share::pageShareEnumFromName<PageShareJoinStatus>(*code) : std::nullopt;
    PageShareJoinResult answer;
    answer.status = status.value_or(PageShareJoinStatus::rejected);
    return answer;
  }
  if (type == "joinResult" || type == "joinDecision") return PageShareJoinResult::fromJson(message);
  return std::nullopt;
}

bool isUsablePageShareGuestAcceptance(const PageShareJoinResult& answer, std::string_view sessionId) {
  return answer.status == PageShareJoinStatus::accepted && answer.permissions && answer.accessToken &&
         answer.sessionId == sessionId;
}

}  // namespace services
