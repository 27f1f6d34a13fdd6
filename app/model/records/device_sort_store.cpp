/*
 * Loads and saves the device order through the store, where each entry is a separate JSON text.
 * One damaged text therefore costs only its own entry, and the rest keep their relative order.
 */
#include "core/json_util.h"
#include "model/records/device_sort_model.h"
#include "model/records/json_fields.h"
#include "stores/device_manager.h"

namespace model {

std::vector<DeviceSortModel> loadDeviceSort(stores::DeviceManager& store, std::string_view userId) {
  std::vector<DeviceSortModel> order;
  const auto texts = store.getDeviceSort(userId);
  if (!texts) return order;
  for (const std::string& text : *texts) {
    const auto json = core::json::parseBounded(text, kMaxRecordDepth);
    if (!json) continue;
    if (auto entry = DeviceSortModel::fromJson(*json)) order.push_back(std::move(*entry));
  }
  return order;
}

bool storeDeviceSort(stores::DeviceManager& store, std::string_view userId, const std::vector<DeviceSortModel>& order) {
  // Returning before the store is touched means an order cannot be cleared through this function.
  if (order.empty()) return false;
  std::vector<std::string> texts;
  texts.reserve(order.size());
  for (const DeviceSortModel& entry : order) texts.push_back(entry.toJson().dump());
  return store.setDeviceSort(userId, texts);
}

}  // namespace model
