/*
 * Converts one sort entry to and from JSON; an entry with neither value set still reads and
 * writes.
 */
#include "model/records/device_sort_model.h"

#include "model/records/json_fields.h"

namespace model {

std::optional<DeviceSortModel> DeviceSortModel::fromJson(const nlohmann::json& json) {
  FieldReader read(json);
  DeviceSortModel model;
  model.id = read.optionalText("id");
  model.index = read.optionalInt("index");
  // No error text is passed on, so a caller learns only that the entry did not read.
  return finishRead(read, model, nullptr);
}

nlohmann::ordered_json DeviceSortModel::toJson() const {
  nlohmann::ordered_json json;
  json["id"] = id ? nlohmann::ordered_json(*id) : nullptr;
  json["index"] = index ? nlohmann::ordered_json(*index) : nullptr;
  return json;
}

}  // namespace model
