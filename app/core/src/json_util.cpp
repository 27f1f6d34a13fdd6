#include "core/json_util.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace core::json {

namespace {

template <typename J>
std::optional<J> parseAs(std::string_view text, std::string* error) {
  try {
    return J::parse(text.begin(), text.end());
  } catch (const typename J::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::optional<int64_t> intFromText(const std::string& raw) {
  const std::string text = trimmed(raw);
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE || end != text.c_str() + text.size()) return std::nullopt;
  return static_cast<int64_t>(parsed);
}

std::optional<double> doubleFromText(const std::string& raw) {
  const std::string text = trimmed(raw);
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (errno == ERANGE || end != text.c_str() + text.size() || !std::isfinite(parsed)) return std::nullopt;
  return parsed;
}

}  // namespace

std::optional<Json> parse(std::string_view text, std::string* error) { return parseAs<Json>(text, error); }

bool depthWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (inString) {
      if (c == '\\')
        ++at;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

std::optional<Json> parseBounded(std::string_view text, int maxDepth) {
  if (!depthWithin(text, maxDepth)) return std::nullopt;
  return parse(text);
}

std::optional<OrderedJson> parseOrdered(std::string_view text, std::string* error) {
  return parseAs<OrderedJson>(text, error);
}

std::string dump(const Json& value, int indent) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string dump(const OrderedJson& value, int indent) {
  return value.dump(indent, ' ', false, OrderedJson::error_handler_t::replace);
}

const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<int64_t> exactInt(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  return std::nullopt;
}

std::optional<int64_t> toInt(const Json& value) {
  if (value.is_number_integer()) return exactInt(value);
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
      return std::nullopt;
    }
    return static_cast<int64_t>(d);
  }
  if (value.is_string()) return intFromText(value.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<double> toDouble(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return doubleFromText(value.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<bool> toBool(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_integer() || value.is_number_float()) {
    const auto n = toInt(value);
    if (n == 0) return false;
    if (n == 1) return true;
    return std::nullopt;
  }
  if (value.is_string()) {
    const std::string text = trimmed(value.get_ref<const std::string&>());
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
  }
  return std::nullopt;
}

std::optional<std::string> toString(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number() || value.is_boolean()) return value.dump();
  return std::nullopt;
}

int64_t intOr(const Json& object, std::string_view key, int64_t fallback) {
  const Json* value = member(object, key);
  return value ? toInt(*value).value_or(fallback) : fallback;
}

double doubleOr(const Json& object, std::string_view key, double fallback) {
  const Json* value = member(object, key);
  return value ? toDouble(*value).value_or(fallback) : fallback;
}

bool boolOr(const Json& object, std::string_view key, bool fallback) {
  const Json* value = member(object, key);
  return value ? toBool(*value).value_or(fallback) : fallback;
}

std::string stringOr(const Json& object, std::string_view key, std::string fallback) {
  const Json* value = member(object, key);
  if (!value) return fallback;
  auto text = toString(*value);
  return text ? std::move(*text) : std::move(fallback);
}

}  // namespace core::json
