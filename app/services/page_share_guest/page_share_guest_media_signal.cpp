/*
 * Checks and takes apart the media messages a sender pushes, and builds the ones the receiver
 * sends back. Nothing here keeps state. A reader returns nothing as soon as one field is absent,
 * of the wrong kind or out of range, so its caller gets either whole values or none. The readers
 * do not look at the session keys; isAuthorizedPageShareMediaSignal has to be asked separately.
 */
#include "services/page_share_guest/page_share_guest_media_signal.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace services {

namespace {

using page_share::Json;

// Shared by the offer and the talk answer, which differ only in the media line they must hold. The
// limit counts UTF-16 units while the text is UTF-8, so 49152 three-byte characters pass with
// 147456 bytes.
std::optional<std::string> sdpField(const Json& message, std::string_view mustHold) {
  const auto sdp = page_share::json_read::stringField(message, "sdp");
  if (!sdp) return std::nullopt;
  const size_t length = pageShareTextLength(*sdp);
  if (length < 1 || length > kPageShareGuestMaxSdpLength || sdp->find(mustHold) == std::string::npos) {
    return std::nullopt;
  }
  return sdp;
}

// An absent member and a JSON null both give "null". The integer test stands before the general
// number test because is_number is true for integers too.
std::string jsonKind(const Json* value) {
  if (value == nullptr || value->is_null()) return "null";
  if (value->is_string()) return "string";
  if (value->is_boolean()) return "bool";
  if (value->is_number_integer() || value->is_number_unsigned()) return "int";
  if (value->is_number()) return "double";
  if (value->is_array()) return "list";
  return "map";
}

}  // namespace

size_t pageShareTextLength(std::string_view utf8) {
  size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // Continuation bytes (10xxxxxx) add nothing. "é" is C3 A9 and counts 1; a four-byte character
    // starting with F0 counts 1 here and 1 below, so 2.
    if ((byte & 0xC0) != 0x80) ++units;  // a lead byte or ASCII
    if (byte >= 0xF0) ++units;           // outside the basic plane: a surrogate pair
  }
  return units;
}

bool isPageShareGuestMediaSignal(const Json& message) {
  const auto type = page_share::json_read::stringField(message, "type");
  return type && (*type == kPageShareGuestOfferType || *type == kPageShareGuestCandidateType ||
                  *type == kPageShareGuestRenegotiationAnswerType);
}

bool pageShareTokensEqual(std::string_view a, std::string_view b) {
  // The loop indexes b by a's size, so the sizes must be equal first. Differences are gathered by
  // OR: "abc" against "abd" ends with 0x63 ^ 0x64 = 0x07, which is not zero.
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
  }
  return difference == 0;
}

bool isAuthorizedPageShareMediaSignal(const Json& message, const PageShareGuestMediaKeys& keys) {
  using page_share::json_read::intField;
  using page_share::json_read::stringField;
  const auto version = intField(message, "v");
  const auto session = stringField(message, "sessionId");
  const auto receiver = stringField(message, "receiverId");
  const auto token = stringField(message, "accessToken");
  // The token is tested for presence before it is dereferenced. The other fields are compared as
  // optionals, and an empty optional never equals a value, so a missing field refuses the message.
  const bool tokenMatches = token && pageShareTokensEqual(*token, keys.accessToken);
  return version == 1 && session == keys.sessionId && receiver == keys.receiverId && tokenMatches;
}

std::optional<std::string> pageShareOfferSdp(const Json& message) { return sdpField(message, "m=video"); }

std::optional<std::string> pageShareRenegotiationAnswerSdp(const Json& message) { return sdpField(message, "m=audio"); }

std::optional<PageShareGuestRemoteCandidate> pageShareRemoteCandidate(const Json& message) {
  const auto candidate = page_share::json_read::stringField(message, "candidate");
  const auto mid = page_share::json_read::stringField(message, "sdpMid");
  const auto index = page_share::json_read::intField(message, "sdpMLineIndex");
  if (!candidate || !mid || !index) return std::nullopt;
  // Measured before the prefix is added, so the returned text can reach 2048 + 10 = 2058
  // characters.
  const size_t length = pageShareTextLength(*candidate);
  if (length < 1 || length > kPageShareGuestMaxCandidateLength) return std::nullopt;
  // Checked before the narrowing cast below: 2147483648 is refused instead of turning into another
  // index.
  if (*index < 0 || *index > std::numeric_limits<int32_t>::max()) return std::nullopt;
  constexpr std::string_view kPrefix = "candidate:";
  std::string text = candidate->starts_with(kPrefix) ? *candidate : std::string(kPrefix) + *candidate;
  return PageShareGuestRemoteCandidate{std::move(text), *mid, static_cast<int32_t>(*index)};
}

PageShareRefusedSdp describeRefusedSdp(const Json& message) {
  const Json* value = core::json::member(message, "sdp");
  PageShareRefusedSdp refused{jsonKind(value), 0, false};
  if (value != nullptr && value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    refused.length = pageShareTextLength(text);
    refused.hasVideo = text.find("m=video") != std::string::npos;
  }
  return refused;
}

std::string pageShareAnswerCodecs(std::string_view sdp) {
  // Line by line: "a=rtpmap:" digits, blanks, then the name up to "/" or the line end.
  std::vector<std::string> names;
  size_t start = 0;
  // Text after the last line break is read as a line as well; start then becomes size + 1, which
  // ends the loop.
  while (start <= sdp.size()) {
    size_t end = sdp.find('\n', start);
    if (end == std::string_view::npos) end = sdp.size();
    std::string_view line = sdp.substr(start, end - start);
    start = end + 1;
    constexpr std::string_view kRtpmap = "a=rtpmap:";
    // A line that lacks the digits, the blanks or the name is skipped without affecting the
    // others.
    if (!line.starts_with(kRtpmap)) continue;
    size_t at = kRtpmap.size();
    const size_t digits = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    if (at == digits) continue;
    const size_t blanks = at;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\f' || line[at] == '\v')) ++at;
    if (at == blanks) continue;
    const size_t nameStart = at;
    while (at < line.size() && line[at] != '/' && line[at] != '\r') ++at;
    if (at == nameStart) continue;
    std::string name(line.substr(nameStart, at - nameStart));
    // "a=rtpmap:96 VP8/90000" gives "VP8", and a second VP8 line adds nothing. The comparison is
    // exact, so "vp8" would be listed beside it.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    if (end == sdp.size()) break;
  }
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += ',';
    joined += name;
  }
  return joined;
}

page_share::OrderedJson pageShareMediaMessage(const page_share::OrderedJson& fields, const std::string& id,
                                              const PageShareGuestMediaKeys& keys) {
  page_share::OrderedJson message = page_share::OrderedJson::object();
  message["v"] = 1;
  for (const auto& [key, value] : fields.items()) message[key] = value;
  // The id and the keys are written after the fields, so a field with one of these names cannot
  // replace them.
  message["id"] = id;
  message["sessionId"] = keys.sessionId;
  message["receiverId"] = keys.receiverId;
  message["accessToken"] = keys.accessToken;
  return message;
}

std::string pageShareMediaMessageId(int64_t epochMicroseconds, uint32_t sequence) {
  return "media-" + std::to_string(epochMicroseconds) + "-" + std::to_string(sequence);
}

}  // namespace services
