#include "model/providers/services/voucher_info.h"

#include <QDateTime>

#include "model/providers/services/config_json.h"

namespace model::services {

namespace voucher_info {

// "finalExpireTime" milliseconds as local ISO-8601 text; none when not a number.
std::optional<std::string> expiryOf(const nlohmann::ordered_json& voucher) {
  const auto* value = config_json::member(voucher, "finalExpireTime");
  if (!value || !value->is_number()) return std::nullopt;
  const auto milliseconds = value->is_number_integer() ? value->get<int64_t>()
                                                       : static_cast<int64_t>(value->get<double>());
  return QDateTime::fromMSecsSinceEpoch(milliseconds).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
}

// The integer of a value's text form ("3" and 3 alike); none otherwise.
std::optional<int64_t> integerOfText(const nlohmann::ordered_json& voucher, const char* key) {
  const auto* value = config_json::member(voucher, key);
  if (!value) return std::nullopt;
  if (value->is_number_float()) return std::nullopt;
  return config_json::integerOf(value);
}

}  // namespace voucher_info

std::optional<AI100VoucherInfo> AI100VoucherInfo::fromList(const nlohmann::ordered_json& value) {
  if (!value.is_array()) return std::nullopt;
  for (const auto& voucher : value) {
    if (!voucher.is_object() || config_json::textOf(voucher, "bizType") != "AI100") continue;
    AI100VoucherInfo info;
    info.rawVoucher = voucher;
    const std::optional<int64_t> mark = voucher_info::integerOfText(voucher, "markStatus");
    if (mark && *mark >= 1 && *mark <= 4) {
      info.packageStatus = *mark <= 2 ? 0 : (*mark == 3 ? 1 : 2);
      info.salesGoods = *mark == 1 ? 1 : 0;
      if (*mark == 3) info.expireTime = voucher_info::expiryOf(voucher);
      return info;
    }
    const std::optional<int64_t> status = voucher_info::integerOfText(voucher, "status");
    const std::optional<int64_t> productType = voucher_info::integerOfText(voucher, "productType");
    if (status == 1) info.packageStatus = 1;
    else if (status == 0 && productType != 0) info.packageStatus = 2;
    info.expireTime = voucher_info::expiryOf(voucher);
    return info;
  }
  return std::nullopt;
}

}  // namespace model::services
