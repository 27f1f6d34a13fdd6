// Strict reads of one JSON object for the record codecs: a missing or null key reads as
// its default, a value of another type fails the whole read (ok() turns false and
// error() names the key). A value that is no object fails at once.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace model {

// Deepest nesting accepted in a JSON text that a record decodes itself.
inline constexpr int kMaxRecordDepth = 32;

class FieldReader {
 public:
  explicit FieldReader(const nlohmann::json& object);

  std::optional<std::string> optionalText(std::string_view key);
  std::optional<int64_t> optionalInt(std::string_view key);
  std::optional<bool> optionalBool(std::string_view key);
  // Any number, integer or real.
  std::optional<double> optionalNumber(std::string_view key);
  int64_t intOr(std::string_view key, int64_t fallback) { return optionalInt(key).value_or(fallback); }
  // A boolean that must be present.
  bool requiredBool(std::string_view key);
  // The member, or null when missing (no type check).
  const nlohmann::json* member(std::string_view key) const;

  bool ok() const { return error_.empty(); }
  // "wrong type: <key>" or "not an object"; empty while ok.
  const std::string& error() const { return error_; }
  void fail(std::string_view key);

 private:
  template <typename Check>
  const nlohmann::json* typed(std::string_view key, Check check);

  const nlohmann::json& object_;
  std::string error_;
};

// The record when every read succeeded; otherwise none, with the reader's error in `error`.
template <typename T>
std::optional<T> finishRead(const FieldReader& read, T record, std::string* error) {
  if (read.ok()) return record;
  if (error) *error = read.error();
  return std::nullopt;
}

// Writes an optional value as itself or null.
template <typename J, typename T>
J orNull(const std::optional<T>& value) {
  return value ? J(*value) : J(nullptr);
}

}  // namespace model
