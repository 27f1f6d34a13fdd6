// The account regions the cloud delivers for the login and zone pages: groups of
// entries with a heading.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace shell {

// One region.
struct PhoneCountryCodeDataListdata {
  std::optional<QString> code;  // ISO 3166-1 numeric code as text ("156")
  std::optional<QString> name;  // as the cloud gives it
  std::optional<int64_t> id;
  std::optional<QString> groupCode;
  std::optional<QString> city_code;  // ISO 3166-1 alpha-2 code
  std::optional<QString> phonecode;

  bool operator==(const PhoneCountryCodeDataListdata&) const = default;
};

// A group of regions under a heading.
struct PhoneCountryCodeData {
  std::vector<PhoneCountryCodeDataListdata> listData;
  QString name;

  bool operator==(const PhoneCountryCodeData&) const = default;
};

}  // namespace shell
