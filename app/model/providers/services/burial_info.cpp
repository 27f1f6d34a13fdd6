/*
 * Translates an app variant into its product code and lays a tracking event out as JSON.
 */
#include "model/providers/services/burial_info.h"

#include <array>
#include <utility>

namespace model::services {

std::optional<std::string> productCodeOf(const std::string& pushMask) {
  // The array size must match the entries: a larger number would leave null pointers at the end,
  // and the comparison below would read them. Masks match whole and case-sensitively, so "RUVOPRO"
  // needs its own row beside "RUVO".
  static constexpr std::array<std::pair<const char*, const char*>, 14> kProducts{{
      {"ZEB", "P003"},
      {"RUVO", "P001"},
      {"RUVOPRO", "P001"},
      {"KQSJ", "P004"},
      {"KQSJPRO", "P004"},
      {"CORVANE", "P005"},
      {"QXEYE", "P005"},
      {"DORVESTA", "DORVESTA"},
      {"FEN", "FEN"},
      {"WNUP", "WNUP"},
      {"ELBRO", "ELBRO"},
      {"MOTIL", "MOTIL"},
      {"GASPER", "GASPER"},
      {"KELVARO", "KELVARO"},
  }};
  for (const auto& [mask, code] : kProducts)
    if (pushMask == mask) return std::string(code);
  return std::nullopt;
}

nlohmann::ordered_json BurialInfo::toJson() const {
  // A list made up of pairs that start with a text becomes an object, and ordered_json keeps the
  // pairs in this order. Fields without a value are written as empty texts, not left out.
  return nlohmann::ordered_json{
      {"cpage", "Main"},   {"vstime", vstime}, {"action", "show"}, {"cevent", "YunYingConfig"},
      {"source", "S001"},  {"refer", ""},      {"vetime", ""},     {"idfa", ""},
      {"idfv", ""},        {"gaid", ""},       {"ceparam", ceparam}, {"cpparam", ""},
      {"dedicated", ""},   {"ext", ""},        {"pid", pid},       {"model", ""},
      {"osver", ""},       {"did", ""},        {"istest", "prod"}, {"appver", appver},
      {"channel", channel}, {"lang", lang},    {"oaid", ""},       {"uid", uid},
      {"visid", visid},    {"area", area},     {"ipv4", ipv4},     {"sdkver", "2.1"},
  };
}

}  // namespace model::services
