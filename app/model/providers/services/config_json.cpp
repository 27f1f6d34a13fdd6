/*
 * Reads loosely typed JSON without throwing on a missing or mistyped member: lookups yield null,
 * none or an empty text, and the other readers build on member().
 */
#include "model/providers/services/config_json.h"

#include <charconv>

#include "core/json_util.h"

namespace model::services::config_json {

std::optional<Json> parseStoredObject(const std::optional<std::string>& text, std::string* problem) {
  if (!text || text->empty()) return std::nullopt;
  // Measured on the raw text, before a parsed value with deep nesting can exist.
  if (!core::json::depthWithin(*text, 64)) {
    if (problem) *problem = "nests too deep";
    return std::nullopt;
  }
  Json parsed = Json::parse(*text, nullptr, false);
  if (parsed.is_discarded()) {
    if (problem) *problem = "is not JSON";
    return std::nullopt;
  }
  // An empty object or another JSON type gives none without setting `problem`, so cachedObject
  // logs nothing for it.
  if (!parsed.is_object() || parsed.empty()) return std::nullopt;
  return parsed;
}

const Json* member(const Json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  // Points into `value` and is valid only while that object lives unchanged.
  return found != value.end() ? &*found : nullptr;
}

std::optional<int64_t> integerOf(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_number_integer()) return value->get<int64_t>();
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    int64_t parsed = 0;
    // The whole text has to be consumed: "-5" gives -5, while "12a", " 12" and "+12" give none.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (!text.empty() && error == std::errc() && end == text.data() + text.size()) return parsed;
  }
  return std::nullopt;
}

std::optional<int64_t> integerOf(const Json& object, const char* key) { return integerOf(member(object, key)); }

std::string textOf(const Json& object, const char* key) {
  const Json* found = member(object, key);
  return found && found->is_string() ? found->get<std::string>() : std::string();
}

std::string textForm(const Json& value) {
  // Returned without the quotes dump() would add, so 200 and "200" compare equal.
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

const Json* freshData(int httpStatus, const Json& body) {
  // Both the HTTP status and the body's own "status" must be 200; the latter may be a number or a
  // text.
  if (httpStatus != 200 || integerOf(body, "status") != 200) return nullptr;
  const Json* data = member(body, "data");
  return data && data->is_object() && !data->empty() ? data : nullptr;
}

}  // namespace model::services::config_json
