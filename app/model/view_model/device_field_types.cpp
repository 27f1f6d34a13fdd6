/*
 * Writes a Wi-Fi entry as a log text and reads two kinds of NVR reply records from JSON. Both
 * readers fill a local model key by key and give up at the first failed read, so a caller never
 * gets a half-filled record.
 */
#include "model/view_model/device_field_types.h"

#include <nlohmann/json.hpp>

#include "model/view_model/json_read.h"

namespace model {

std::string WifiMode::toString() const {
  // An absent field shows as null, which keeps it apart from an empty text.
  auto show = [](const std::optional<std::string>& v) { return v ? *v : std::string("null"); };
  return "WifiMode(ssid: " + show(ssid) + ", mac: " + show(mac) + ", security: " + show(security) +
         ", dbm0: " + show(dbm0) + ", dbm1: " + show(dbm1) + ", mode: " + show(mode) + ", channel: " + show(channel) +
         ", pwd: " + (pwd ? "***" : "null") + ")";
}

std::optional<NvrListInfoModel> NvrListInfoModel::fromJson(const nlohmann::json& entry, std::string* error) {
  JsonReader read(entry, error);
  NvrListInfoModel model;
  if (!read.text("ip", model.ip) || !read.text("vuid", model.vuid) || !read.text("name", model.name) ||
      !read.integer("sensornum", model.sensornum) || !read.integer("protocol", model.protocol)) {
    return std::nullopt;
  }
  // Read only so that a missing or mistyped addstate fails the entry; the value is dropped.
  int64_t addstate = 0;
  if (!read.integer("addstate", addstate)) return std::nullopt;
  return model;
}

std::optional<NvrStorageInfoModel> NvrStorageInfoModel::fromJson(const nlohmann::json& entry, std::string* error) {
  JsonReader read(entry, error);
  // Required like the other keys, although the model has no field for it.
  std::string devName;
  NvrStorageInfoModel model;
  if (!read.text("devName", devName) || !read.integer("diskSpace", model.diskSpace) ||
      !read.integer("remainSpace", model.remainSpace) || !read.integer("diskStatus", model.diskStatus)) {
    return std::nullopt;
  }
  return model;
}

}  // namespace model
