// The AI alarm package a device's voucher list holds ("bizType" "AI100").
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace model::services {

struct AI100VoucherInfo {
  int64_t packageStatus = 0;  // 0 none, 1 in service, 2 expired
  int64_t salesGoods = 0;
  nlohmann::ordered_json rawVoucher;
  std::optional<std::string> expireTime;  // local ISO-8601 with milliseconds, no zone

  // None when the value is not a list or holds no "AI100" object.
  static std::optional<AI100VoucherInfo> fromList(const nlohmann::ordered_json& value);
};

}  // namespace model::services
