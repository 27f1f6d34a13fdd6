/*
 * Looks up a device kind's name and add codes in one table indexed by the enum's position. Rows
 * must therefore stay in enum order, including the two placeholders.
 */
#include "model/records/device_type.h"

#include <array>

namespace model {

namespace {

struct KindRow {
  std::string_view name;
  std::optional<DeviceAddCodes> codes;
};

// By position.
constexpr std::array<KindRow, 8> kKinds{{
    {"qrt8", DeviceAddCodes{"QRT8", "20"}},
    {"qrt3", DeviceAddCodes{"QRT3", "18"}},
    {"doorbell", DeviceAddCodes{"ZLM7", "19"}},
    {"net", DeviceAddCodes{"NET", "18"}},
    {"ap", DeviceAddCodes{"QRT3", "18"}},
    {"unnamed5", std::nullopt},
    {"unnamed6", std::nullopt},
    {"smoke", DeviceAddCodes{"KX47", "30"}},
}};

const KindRow* rowOf(DeviceType type) {
  // Guards against values cast from an integer outside 0 to 7.
  const int at = position(type);
  return at >= 0 && at < static_cast<int>(kKinds.size()) ? &kKinds[static_cast<size_t>(at)] : nullptr;
}

}  // namespace

std::string toString(DeviceType type) {
  const KindRow* row = rowOf(type);
  return "DeviceType." + std::string(row ? row->name : std::string_view("unknown"));
}

std::optional<DeviceAddCodes> addCodesOf(DeviceType type) {
  const KindRow* row = rowOf(type);
  // Positions 5 and 6 have a row but no codes, so they give none just as an unknown position does.
  return row ? row->codes : std::nullopt;
}

}  // namespace model
