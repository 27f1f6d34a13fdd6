/*
 * Turns viewers' JSON into typed records and builds the transport's small replies. Each reader
 * checks shape, presence and length, and returns either a record or a format error, keeping no
 * state between calls. Optional texts go through readOptionalLanString, so trimming and limits
 * behave alike for joins, leaves and audio targets. Whether a token, password or session is right
 * is not decided here; that is left to the callers.
 */
#include "page_share/page_share_lan_messages.h"

#include "page_share/page_share_enums.h"
#include "page_share/page_share_text.h"

namespace page_share {

namespace {

// A missing "v" fails just like a wrong number, so there is no default version.
bool isVersionOne(const Json& object) {
  const std::optional<int64_t> version = json_read::intField(object, "v");
  return version && *version == 1;
}

// Counts UTF-16 units, not bytes or visible characters. An emoji outside the basic plane takes two
// units, so 40 of them reach the limit of 80 and a 41st is refused.
bool isRequestId(const std::string& id) {
  const std::size_t length = utf16Length(id);
  return length >= 1 && length <= kMaxLanRequestIdCharacters;
}

}  // namespace

// Key and nonce need only be present as texts; their length and encoding are not examined here, so
// the code that uses them has to do that.
PageShareResult<PageShareLanHello> readPageShareLanHello(std::string_view text) {
  const std::optional<Json> parsed = parsePageShareJson(text);
  if (!parsed || !parsed->is_object()) {
    return PageShareResult<PageShareLanHello>::failure(PageShareError::format("invalid page share handshake"));
  }
  const Json& object = *parsed;
  const auto type = json_read::stringField(object, "type");
  const auto id = json_read::stringField(object, "id");
  const auto key = json_read::stringField(object, "clientKey");
  const auto nonce = json_read::stringField(object, "clientNonce");
  // An absent type is nullopt and so differs from "hello", which makes it fail without a test of
  // its own.
  if (!isVersionOne(object) || type != "hello" || !id || !isRequestId(*id) || !key || !nonce) {
    return PageShareResult<PageShareLanHello>::failure(PageShareError::format("invalid page share handshake fields"));
  }
  return PageShareResult<PageShareLanHello>::success({*id, *key, *nonce});
}

PageShareResult<PageShareLanRequestHeader> readPageShareLanRequestHeader(const Json& object) {
  // Both lookups are skipped for arrays, numbers and other non-objects, which then fail the header
  // check below.
  const auto type = object.is_object() ? json_read::stringField(object, "type") : std::nullopt;
  const auto id = object.is_object() ? json_read::stringField(object, "id") : std::nullopt;
  if (!object.is_object() || !isVersionOne(object) || !type || !id) {
    return PageShareResult<PageShareLanRequestHeader>::failure(
        PageShareError::format("invalid page share message header"));
  }
  if (!isRequestId(*id)) {
    return PageShareResult<PageShareLanRequestHeader>::failure(
        PageShareError::format("invalid page share request id"));
  }
  return PageShareResult<PageShareLanRequestHeader>::success({*type, *id});
}

// Keeps three outcomes apart: a failure for a wrong type or excess length, success holding nullopt
// for an absent value, and success holding text. Callers must test ok() first and the inner
// optional second.
PageShareResult<std::optional<std::string>> readOptionalLanString(const Json& message, const std::string& key,
                                                                  std::size_t limit, bool preserveWhitespace) {
  using Result = PageShareResult<std::optional<std::string>>;
  const auto member = message.find(key);
  if (member == message.end() || member->is_null()) return Result::success(std::nullopt);
  if (!member->is_string()) return Result::failure(PageShareError::format("invalid " + key));
  const std::string text = member->get<std::string>();
  // Measured before trimming, so padding counts. With a limit of 128, 127 letters followed by two
  // spaces make 129 and fail, although the trimmed text would fit.
  if (utf16Length(text) > limit) return Result::failure(PageShareError::format("invalid " + key));
  const std::string trimmed = trimWhiteSpace(text);
  // Applies even when whitespace is preserved: a password of three spaces is treated as none
  // given, while " abc " is returned with both spaces.
  if (trimmed.empty()) return Result::success(std::nullopt);
  return Result::success(preserveWhitespace ? text : trimmed);
}

PageShareResult<PageShareLanJoinMessage> readPageShareLanJoin(const Json& message) {
  using Result = PageShareResult<PageShareLanJoinMessage>;
  const auto receiver = message.is_object() ? message.find("receiver") : message.end();
  if (receiver == message.end() || !receiver->is_object()) {
    return Result::failure(PageShareError::format("missing page share receiver"));
  }
  const std::optional<PageShareReceiverIdentity> identity = PageShareReceiverIdentity::fromJson(*receiver);
  // An invalid identity is a success without a request, not a failure, so the caller can tell it
  // from a malformed message and answer it differently.
  if (!identity) return Result::success({});
  PageShareJoinRequest join{*identity};
  // Pairs each key with its limit and the member it fills, so a new optional text field needs just
  // one more row. The first bad field ends the loop and the partly filled request is discarded.
  const struct {
    const char* key;
    std::size_t limit;
    bool preserve;
    std::optional<std::string> PageShareJoinRequest::*into;
  } fields[] = {
      {"sessionId", 128, false, &PageShareJoinRequest::sessionId},
      {"inviteCode", 2048, false, &PageShareJoinRequest::inviteCode},
      // Verified exactly as typed: the credential was made from the untrimmed password.
      {"password", 64, true, &PageShareJoinRequest::password},
      {"accessToken", 128, false, &PageShareJoinRequest::accessToken},
      {"persistentAccessToken", 128, false, &PageShareJoinRequest::persistentAccessToken},
  };
  for (const auto& field : fields) {
    PageShareResult<std::optional<std::string>> read = readOptionalLanString(message, field.key, field.limit, field.preserve);
    if (!read.ok()) return Result::failureOf(read);
    join.*field.into = *read.value;
  }
  return Result::success({std::move(join)});
}

// Neither id is required. A leave without them succeeds with both empty, and the caller decides
// what that means.
PageShareResult<PageShareLanLeaveMessage> readPageShareLanLeave(const Json& message) {
  using Result = PageShareResult<PageShareLanLeaveMessage>;
  if (!message.is_object()) return Result::failure(PageShareError::format("invalid page share message header"));
  PageShareResult<std::optional<std::string>> sessionId = readOptionalLanString(message, "sessionId", 128);
  if (!sessionId.ok()) return Result::failureOf(sessionId);
  PageShareResult<std::optional<std::string>> receiverId = readOptionalLanString(message, "receiverId", 128);
  if (!receiverId.ok()) return Result::failureOf(receiverId);
  return Result::success({*sessionId.value, *receiverId.value});
}

// The candidate text is kept exactly as sent, with no trimming and no length limit of its own.
PageShareResult<PageShareLanCandidate> readPageShareLanCandidate(const Json& message) {
  using Result = PageShareResult<PageShareLanCandidate>;
  PageShareLanCandidate read;
  const auto candidate = message.is_object() ? message.find("candidate") : message.end();
  if (candidate == message.end() || !candidate->is_string() || candidate->get<std::string>().empty()) {
    return Result::failure(PageShareError::format("missing page share ICE candidate"));
  }
  read.candidate = candidate->get<std::string>();
  read.mid = "0";
  // More lenient than the index below: an "sdpMid" that is a number, null or blank is not an error
  // and leaves the default "0".
  if (const auto mid = message.find("sdpMid"); mid != message.end() && mid->is_string()) {
    const std::string trimmed = trimWhiteSpace(mid->get<std::string>());
    if (!trimmed.empty()) read.mid = trimmed;
  }
  if (const auto index = message.find("sdpMLineIndex"); index != message.end() && !index->is_null()) {
    // The JSON type decides, not the value: 1.0 is a floating-point number and is refused, and so
    // is the text "1".
    if (!index->is_number_integer()) return Result::failure(PageShareError::format("invalid page share ICE m-line index"));
    // Tested while still unsigned, because a value beyond the signed range changes when converted:
    // 18446744073709551615 would become -1.
    if (index->is_number_unsigned() && index->get<uint64_t>() > 16) {
      return Result::failure(PageShareError::format("page share ICE m-line index out of range"));
    }
    read.mLineIndex = index->get<int64_t>();
  }
  // Catches negative numbers, which skip the unsigned test. 0 and 16 both pass; -1 and 17 do not.
  if (read.mLineIndex < 0 || read.mLineIndex > 16) {
    return Result::failure(PageShareError::format("page share ICE m-line index out of range"));
  }
  return Result::success(std::move(read));
}

PageShareResult<PageShareLanAudioControl> readPageShareLanAudioControl(const Json& message) {
  using Result = PageShareResult<PageShareLanAudioControl>;
  const std::optional<std::string> kindText = message.is_object() ? json_read::stringField(message, "kind") : std::nullopt;
  const std::optional<std::string> action = message.is_object() ? json_read::stringField(message, "action") : std::nullopt;
  const std::optional<PageShareAudioControlKind> kind =
      kindText ? pageShareEnumFromName<PageShareAudioControlKind>(*kindText) : std::nullopt;
  // A missing action equals neither word and so fails here. Names are matched exactly, so "Start"
  // is refused.
  if (!kind || (action != "start" && action != "stop")) {
    return Result::failure(PageShareError::format("invalid page share audio control"));
  }
  PageShareLanAudioControl read{*kind, *action == "start", ""};
  // A stop returns before "targetId" is read, so even a malformed one in that message does no
  // harm.
  if (!read.start) return Result::success(std::move(read));
  PageShareResult<std::optional<std::string>> targetId = readOptionalLanString(message, "targetId", 128);
  if (!targetId.ok()) return Result::failureOf(targetId);
  if (!*targetId.value) return Result::failure(PageShareError::format("missing page share audio target"));
  // The outer star opens the result's value and the inner one the optional, which the line above
  // has shown to be filled.
  read.targetId = **targetId.value;
  return Result::success(std::move(read));
}

PageShareCheck pageShareLanFailure(const std::string& text) {
  return PageShareCheck::failure(PageShareError::format(text));
}

OrderedJson pageShareLanHelloAck(const std::string& id, const std::string& senderId, const std::string& serverNonce) {
  OrderedJson ack;
  ack["v"] = 1;
  ack["type"] = "helloAck";
  ack["id"] = id;
  ack["senderId"] = senderId;
  ack["serverNonce"] = serverNonce;
  return ack;
}

// Has no "id", unlike the rate-limit error, so it can also answer a message whose id could not be
// read.
OrderedJson pageShareLanInvalidRequest() {
  OrderedJson error;
  error["v"] = 1;
  error["type"] = "error";
  error["code"] = "invalid_request";
  return error;
}

OrderedJson pageShareLanRateLimited(const std::string& id) {
  OrderedJson error;
  error["v"] = 1;
  error["type"] = "error";
  error["id"] = id;
  error["code"] = "rateLimited";
  return error;
}

OrderedJson pageShareLanPong(const std::string& id) {
  OrderedJson pong;
  pong["v"] = 1;
  pong["type"] = "pong";
  pong["id"] = id;
  return pong;
}

}  // namespace page_share
