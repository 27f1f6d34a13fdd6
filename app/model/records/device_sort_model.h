// One entry of the user's own order of the device list, and the stored order: the
// per-user preference uid + "_device_sort", a list of texts, each the JSON text of one
// entry.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stores {
class DeviceManager;
}

namespace model {

class DeviceSortModel {
 public:
  std::optional<std::string> id;
  std::optional<int64_t> index;

  // "id" a text, "index" an integer, each absent or null as none; none when a value has
  // another type or `json` is no object.
  static std::optional<DeviceSortModel> fromJson(const nlohmann::json& json);
  // Exactly "id" and "index", in that order, none as null.
  nlohmann::ordered_json toJson() const;
  bool operator==(const DeviceSortModel&) const = default;
};

// The stored order in list order; empty when none is stored. Texts that do not read
// as an entry are skipped.
std::vector<DeviceSortModel> loadDeviceSort(stores::DeviceManager& store, std::string_view userId);
// Stores the order; an empty list stores nothing and leaves the stored order (false).
bool storeDeviceSort(stores::DeviceManager& store, std::string_view userId, const std::vector<DeviceSortModel>& order);

}  // namespace model
