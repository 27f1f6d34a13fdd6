/*
 * Reads members of one JSON object by key and remembers the first failure, so a codec can make all
 * its reads and check once at the end. The optional reads go through typed(), which finds the
 * member, tests its type and reports a mismatch to fail(). The object is held by reference and
 * must outlive the reader.
 */
#include "model/records/json_fields.h"

namespace model {

FieldReader::FieldReader(const nlohmann::json& object) : object_(object) {
  if (!object.is_object()) error_ = "not an object";
}

const nlohmann::json* FieldReader::member(std::string_view key) const {
  if (!object_.is_object()) return nullptr;
  const auto it = object_.find(key);
  return it == object_.end() || it->is_null() ? nullptr : &*it;
}

// The first error wins: later failures, including reads after "not an object", leave it unchanged.
void FieldReader::fail(std::string_view key) {
  if (error_.empty()) error_ = "wrong type: " + std::string(key);
}

template <typename Check>
const nlohmann::json* FieldReader::typed(std::string_view key, Check check) {
  const nlohmann::json* value = member(key);
  if (!value) return nullptr;
  if (!check(*value)) {
    fail(key);
    return nullptr;
  }
  return value;
}

std::optional<std::string> FieldReader::optionalText(std::string_view key) {
  const auto* value = typed(key, [](const nlohmann::json& v) { return v.is_string(); });
  return value ? std::optional(value->get<std::string>()) : std::nullopt;
}

std::optional<int64_t> FieldReader::optionalInt(std::string_view key) {
  const auto* value = typed(key, [](const nlohmann::json& v) { return v.is_number_integer(); });
  if (!value) return std::nullopt;
  // The integer test also accepts unsigned values. Without this check 9223372036854775808 would
  // come out of the int64_t conversion as a negative number.
  if (value->is_number_unsigned() && value->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
    fail(key);
    return std::nullopt;
  }
  return value->get<int64_t>();
}

std::optional<bool> FieldReader::optionalBool(std::string_view key) {
  const auto* value = typed(key, [](const nlohmann::json& v) { return v.is_boolean(); });
  return value ? std::optional(value->get<bool>()) : std::nullopt;
}

std::optional<double> FieldReader::optionalNumber(std::string_view key) {
  const auto* value = typed(key, [](const nlohmann::json& v) { return v.is_number(); });
  return value ? std::optional(value->get<double>()) : std::nullopt;
}

// Uses member() instead of typed(), because a missing or null key must fail here too. A false
// result may mean failure, which ok() tells apart.
bool FieldReader::requiredBool(std::string_view key) {
  const nlohmann::json* value = member(key);
  if (!value || !value->is_boolean()) {
    fail(key);
    return false;
  }
  return value->get<bool>();
}

}  // namespace model
