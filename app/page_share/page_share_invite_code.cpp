/*
 * Turns an invite payload into a dotted text code and back. Encoding validates the payload, dumps
 * it as JSON and appends the base64url text to the prefix and version; decoding undoes these steps
 * and ends with the same validation, so both directions share one set of payload rules. A failed
 * encode says which rule was broken, while a failed decode gives just an empty optional. Nothing
 * is stored between calls, but validation reads the clock, so the verdict on a payload can change
 * with time.
 */
#include "page_share/page_share_invite_code.h"

#include "core/clock.h"
#include "page_share/page_share_base64.h"
#include "page_share/page_share_text.h"

namespace page_share {

namespace {

constexpr std::size_t kMinInviteIdLength = 20;
constexpr std::size_t kMinInviteSecretLength = 40;
constexpr std::size_t kMaxInviteTokenLength = 128;

// Rounds towards minus infinity for times before 1970 too, where plain division would round
// towards zero: -1 ms gives -(1000 / 1000) = -1 and -1001 ms gives -(2000 / 1000) = -2.
int64_t floorSecondsOfMs(int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

// "1" as the version part: ASCII digits with an optional sign, worth 1.
bool isVersionOne(std::string_view part) {
  // "+1" and "001" pass, while "-1", a lone "+" and an empty part fail.
  if (!part.empty() && (part[0] == '+' || part[0] == '-')) {
    if (part[0] == '-') return false;
    part.remove_prefix(1);
  }
  if (part.empty()) return false;
  int64_t value = 0;
  for (const char c : part) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // Leaving at the first value above 1 keeps a long run of digits from overflowing; leading
    // zeros hold the value at 0 and the loop goes on.
    if (value > 1) return false;
  }
  return value == 1;
}

}  // namespace

OrderedJson PageShareInvitePayload::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["v"] = kVersion;
  json["sender"] = senderInstanceId;
  json["session"] = sessionId;
  json["secret"] = inviteSecret;
  json["issuedAt"] = issuedAtEpochSeconds;
  json["password"] = requiresPassword;
  return json;
}

PageShareCheck PageShareInviteCodec::validatePayload(const PageShareInvitePayload& payload) {
  if (!isTokenOfLength(payload.senderInstanceId, kMinInviteIdLength, kMaxInviteTokenLength) ||
      !isTokenOfLength(payload.sessionId, kMinInviteIdLength, kMaxInviteTokenLength) ||
      !isTokenOfLength(payload.inviteSecret, kMinInviteSecretLength, kMaxInviteTokenLength)) {
    return PageShareCheck::failure(PageShareError::format("invalid page share invite token"));
  }
  const int64_t nowSeconds = floorSecondsOfMs(core::Clock::instance().nowMsSinceEpoch());
  // The issue time is bounded ahead but not in age: a code issued a year ago passes, one dated
  // 86401 seconds ahead does not.
  if (payload.issuedAtEpochSeconds <= 0 || payload.issuedAtEpochSeconds > nowSeconds + kMaxFutureSeconds) {
    return PageShareCheck::failure(PageShareError::format("invalid page share invite timestamp"));
  }
  return PageShareCheck::success();
}

PageShareResult<std::string> PageShareInviteCodec::encode(const PageShareInvitePayload& payload) {
  const auto valid = validatePayload(payload);
  if (!valid) return PageShareResult<std::string>::failureOf(valid);
  const std::string json = core::json::dump(payload.toJson());
  return PageShareResult<std::string>::success(std::string(kPrefix) + ".1." + encodeBase64Url(json));
}

std::optional<PageShareInvitePayload> PageShareInviteCodec::tryDecode(std::string_view text) {
  const std::string code = trimWhiteSpace(text);
  if (code.empty() || utf16Length(code) > kMaxCodeLength) return std::nullopt;
  const std::size_t firstDot = code.find('.');
  if (firstDot == std::string::npos) return std::nullopt;
  const std::size_t secondDot = code.find('.', firstDot + 1);
  if (secondDot == std::string::npos || code.find('.', secondDot + 1) != std::string::npos) return std::nullopt;
  // A view into `code`, which has to stay alive and unchanged while the parts are cut from it.
  const std::string_view whole(code);
  if (whole.substr(0, firstDot) != kPrefix) return std::nullopt;
  // In "torvik-share.1.abc" the dots are at 12 and 14, so the version part starts at 13 and is 14
  // - 12 - 1 = 1 character long.
  if (!isVersionOne(whole.substr(firstDot + 1, secondDot - firstDot - 1))) return std::nullopt;

  const auto bytes = decodeBase64(whole.substr(secondDot + 1), Base64Alphabet::urlSafe);
  if (!bytes) return std::nullopt;
  const auto json = parsePageShareJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!json || !json->is_object()) return std::nullopt;

  const auto version = json_read::intField(*json, "v");
  const auto sender = json_read::stringField(*json, "sender");
  const auto session = json_read::stringField(*json, "session");
  const auto secret = json_read::stringField(*json, "secret");
  const auto issuedAt = json_read::intField(*json, "issuedAt");
  const auto password = json_read::boolField(*json, "password");
  // An empty optional compares unequal to a value, so a missing "v" fails the version test too.
  if (version != PageShareInvitePayload::kVersion || !sender || !session || !secret || !issuedAt || !password) {
    return std::nullopt;
  }
  // Filled by position, so this order must follow the member order of the struct.
  PageShareInvitePayload payload{*sender, *session, *secret, *issuedAt, *password};
  if (!validatePayload(payload)) return std::nullopt;
  return payload;
}

}  // namespace page_share
