#include "model/providers/push/app_type_table.h"

#include <array>
#include <utility>

namespace model::push {

namespace app_type_table_cpp {

constexpr std::array<std::pair<std::string_view, int>, 28> kAppTypes{{
    {"RUVO", 1},       {"RUVOPRO", 21},  {"KQSJ", 2},       {"KQSJPRO", 22},   {"QUBRAN", 3},    {"CORVANE", 4},
    {"QXEYE", 23},     {"ZEB", 5},       {"MERKO", 6},      {"PLOVERAN", 7},   {"KZRTQM", 8},    {"KELVARO", 9},
    {"MOLVANTEK", 10}, {"QARDELMOS", 11}, {"UDNLXE", 12},   {"GWO", 13},       {"BRELT", 14},    {"DORVESTA", 15},
    {"FEN", 16},       {"WNUP", 17},     {"ELBRO", 18},     {"MOTIL", 19},     {"GASPER", 20},   {"QUINO", 24},
    {"RODMIX", 25},    {"VAJ", 26},      {"TURP", 27},      {"NABLUK", 28},
}};

constexpr std::array<std::string_view, 3> kRestricted{"GWO", "KELVARO", "QARDELMOS"};

}  // namespace app_type_table_cpp

std::optional<int> appTypeOfPushMask(std::string_view pushMask) {
  for (const auto& [code, number] : app_type_table_cpp::kAppTypes) {
    if (code == pushMask) return number;
  }
  return std::nullopt;
}

bool isRestrictedEdition(std::string_view pushMask) {
  for (const auto code : app_type_table_cpp::kRestricted) {
    if (code == pushMask) return true;
  }
  return false;
}

}  // namespace model::push
