// The region list envelope as the cloud (or the asset) gives it: {"code", "data":
// [{"name", "listData": [{"code", "name", "id", "groupCode", "city_code",
// "phonecode"}]}], "message"}. Every field may be missing or null.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/regions/phone_country_code_data.h"

namespace pages {

struct PhoneCountryCodeEntity {
  static constexpr size_t kMaxTextBytes = 1 << 20;
  static constexpr int kMaxDepth = 8;

  std::optional<int64_t> code;
  std::optional<std::vector<shell::PhoneCountryCodeData>> data;  // none: absent or null
  std::optional<std::string> message;

  // Reads a JSON object; values of another type read as none; elements of "data" and
  // "listData" that are not objects are skipped; a group without "listData" has none.
  static PhoneCountryCodeEntity fromJson(const nlohmann::json& json);
  nlohmann::ordered_json toJson() const;
  // The text decoded first: none when it is larger than kMaxTextBytes, nested deeper
  // than kMaxDepth, not JSON or not an object.
  static std::optional<PhoneCountryCodeEntity> fromText(std::string_view text);
};

}  // namespace pages
