#include "ai_command/ai_command_request.h"

#include <cmath>
#include <limits>

#include "core/clock.h"
#include "core/json_util.h"

namespace ai_command {
namespace {

const OrderedJson* member(const OrderedJson& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// A member that is present and not null.
const OrderedJson* given(const OrderedJson& object, const char* key) {
  const OrderedJson* value = member(object, key);
  return value && !value->is_null() ? value : nullptr;
}

std::string lowered(std::string text) {
  for (char& ch : text) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::string stringForm(const OrderedJson& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return core::json::dump(value);
}

std::string trimmed(std::string_view text) {
  const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v'; };
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::optional<int64_t> parseIntLiteral(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  // Magnitude up to 2^63 (the negative end of the range).
  const uint64_t limit = uint64_t{1} << 63;
  uint64_t magnitude = 0;
  for (const char ch : text) {
    unsigned digit = 0;
    if (ch >= '0' && ch <= '9') {
      digit = static_cast<unsigned>(ch - '0');
    } else if (base == 16 && ch >= 'a' && ch <= 'f') {
      digit = static_cast<unsigned>(ch - 'a' + 10);
    } else if (base == 16 && ch >= 'A' && ch <= 'F') {
      digit = static_cast<unsigned>(ch - 'A' + 10);
    } else {
      return std::nullopt;
    }
    if (magnitude > (limit - digit) / base) return std::nullopt;
    magnitude = magnitude * base + digit;
  }
  if (negative) return magnitude == limit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
  if (magnitude == limit) return std::nullopt;
  return static_cast<int64_t>(magnitude);
}

std::string generatedId(const char* prefix) {
  return prefix + std::to_string(core::Clock::instance().preciseNow().time_since_epoch().count());
}

AiCommandRequest AiCommandRequest::fromJsonText(std::string_view text) {
  if (text.size() > kMaxRequestBytes) {
    throw AiCommandFormatError("AI command is larger than " + std::to_string(kMaxRequestBytes) + " bytes");
  }
  if (!core::json::depthWithin(text, kMaxRequestDepth)) {
    throw AiCommandFormatError("AI command nests deeper than " + std::to_string(kMaxRequestDepth) + " levels");
  }
  std::string error;
  std::optional<OrderedJson> parsed = core::json::parseOrdered(text, &error);
  if (!parsed) throw AiCommandFormatError(error.empty() ? "AI command is not JSON" : error);
  if (!parsed->is_object()) throw AiCommandFormatError("AI command must be a JSON object");
  const OrderedJson& root = *parsed;

  AiCommandRequest request;
  const OrderedJson* action = given(root, "action");
  if (!action) action = given(root, "skill");
  request.action = trimmed(action ? stringForm(*action) : std::string());
  if (request.action.empty()) throw AiCommandFormatError("AI command action is required");

  const OrderedJson* id = given(root, "requestId");
  if (!id) id = given(root, "request_id");
  request.requestId = id ? stringForm(*id) : generatedId("ai-");

  const OrderedJson* payload = member(root, "payload");
  request.payload = payload && payload->is_object() ? *payload : root;
  for (const char* key : {"requestId", "request_id", "action", "skill"}) request.payload.erase(key);
  return request;
}

std::optional<int64_t> AiCommandRequest::intValue(const std::string& key) const {
  const OrderedJson* value = given(payload, key.c_str());
  if (!value) return std::nullopt;
  if (value->is_number_unsigned()) {
    const auto number = value->get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(number);
  }
  if (value->is_number_integer()) return value->get<int64_t>();
  if (value->is_number_float()) {
    const double number = std::trunc(value->get<double>());
    // 2^63 is the first value past the range; NaN fails both comparisons.
    if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) return std::nullopt;
    return static_cast<int64_t>(number);
  }
  return parseIntLiteral(trimmed(stringForm(*value)));
}

bool AiCommandRequest::boolValue(const std::string& key, bool defaultValue) const {
  const OrderedJson* value = given(payload, key.c_str());
  if (!value) return defaultValue;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0.0;
  const std::string text = lowered(trimmed(stringForm(*value)));
  if (text == "true" || text == "1" || text == "yes") return true;
  if (text == "false" || text == "0" || text == "no") return false;
  return defaultValue;
}

std::optional<std::string> AiCommandRequest::stringValue(const std::string& key) const {
  const OrderedJson* value = given(payload, key.c_str());
  if (!value) return std::nullopt;
  std::string text = trimmed(stringForm(*value));
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace ai_command
