// One command of an outside AI agent: the caller's request id, the skill's action and
// its payload, read from one request line. Readers of payload values accept what an
// agent is likely to send (numbers as text, "yes" for true).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ai_command {

using OrderedJson = nlohmann::ordered_json;

// The request line is not a usable command.
class AiCommandFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr size_t kMaxRequestBytes = 1048576;
inline constexpr int kMaxRequestDepth = 32;

struct AiCommandRequest {
  std::string requestId;
  std::string action;          // trimmed, never empty
  OrderedJson payload = OrderedJson::object();

  // Throws AiCommandFormatError. Text over kMaxRequestBytes or nesting deeper than
  // kMaxRequestDepth is refused before it is parsed.
  static AiCommandRequest fromJsonText(std::string_view text);

  std::optional<int64_t> intValue(const std::string& key) const;
  bool boolValue(const std::string& key, bool defaultValue = false) const;
  std::optional<std::string> stringValue(const std::string& key) const;
};

// A value's text: a string as it is, null as "", anything else as compact JSON.
std::string stringForm(const OrderedJson& value);
std::string trimmed(std::string_view text);
// An integer literal: optional sign, then decimal digits or "0x" and hex digits; none
// when it does not parse or leaves the 64-bit range.
std::optional<int64_t> parseIntLiteral(std::string_view text);
// "ai-" (or another prefix) and the wall time in microseconds since 1970.
std::string generatedId(const char* prefix);

}  // namespace ai_command
