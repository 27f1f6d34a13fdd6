/*
 * Reads typed fields from page-share JSON without converting between types, so callers can treat a
 * wrong type like a missing field. The nullable reader is the exception and keeps the two apart.
 */
#include "page_share/page_share_json.h"

namespace page_share {

namespace json_read {

std::optional<std::string> stringField(const Json& object, std::string_view key) {
  const Json* value = core::json::member(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<int64_t> intField(const Json& object, std::string_view key) {
  const Json* value = core::json::member(object, key);
  if (!value) return std::nullopt;
  // exactInt decides whether the number qualifies, so a value it declines reads as missing.
  return core::json::exactInt(*value);
}

std::optional<bool> boolField(const Json& object, std::string_view key) {
  const Json* value = core::json::member(object, key);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

const Json* objectField(const Json& object, std::string_view key) {
  const Json* value = core::json::member(object, key);
  // The pointer refers into `object` and is valid no longer than that object.
  return value && value->is_object() ? value : nullptr;
}

bool isExactlyTrue(const Json& object, std::string_view key) { return boolField(object, key).value_or(false); }

NullableString nullableStringField(const Json& object, std::string_view key) {
  const Json* value = core::json::member(object, key);
  // {"a": null} and {} both give ok with no value, while {"a": 5} gives ok = false.
  if (!value || value->is_null()) return {true, std::nullopt};
  if (!value->is_string()) return {false, std::nullopt};
  return {true, value->get<std::string>()};
}

}  // namespace json_read

// A default-constructed JSON value is null, whereas an empty but present text stays "".
OrderedJson nullableText(const std::optional<std::string>& text) { return text ? OrderedJson(*text) : OrderedJson(); }

std::optional<Json> parsePageShareJson(std::string_view text) { return core::json::parseBounded(text, kMaxJsonDepth); }

}  // namespace page_share
