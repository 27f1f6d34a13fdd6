/*
 * Reads a share's rights from JSON, answers whether they still hold and writes them back. Stored
 * flags stay as delivered; expiry is applied when a getter is called, so a record needs no update
 * when its time passes. The written flags are the getters' results, so JSON written after expiry
 * no longer holds the stored rights.
 */
#include "model/records/device_auth_model.h"

#include "core/clock.h"
#include "model/records/json_fields.h"

namespace model {

DeviceAuthModel DeviceAuthModel::fromString() {
  DeviceAuthModel model;
  model._videoControlAuth = model._alarmMsgAuth = model._aCloudPlayAuth = true;
  model._tfPlayAuth = model._settingAuth = model._aCloudManageAuth = true;
  model.validityTime = kNoLimit;
  return model;
}

std::optional<DeviceAuthModel> DeviceAuthModel::fromJson(const nlohmann::json& json, std::string* error) {
  FieldReader read(json);
  DeviceAuthModel model;
  // Only the type is checked: videoAuth() is worked out from validityTime, so a delivered false
  // has no effect.
  read.requiredBool("videoAuth");
  model._videoControlAuth = read.requiredBool("videoControlAuth");
  model._alarmMsgAuth = read.requiredBool("alarmMsgAuth");
  model._aCloudPlayAuth = read.requiredBool("aCloudPlayAuth");
  model._tfPlayAuth = read.requiredBool("tfPlayAuth");
  model._settingAuth = read.requiredBool("settingAuth");
  model._aCloudManageAuth = read.requiredBool("aCloudManageAuth");
  model.extraAuth = read.optionalText("extraAuth");
  model.validityTime = read.intOr("validityTime", kNoLimit);
  model.nameOfShare = read.optionalText("nameOfShare").value_or(std::string());
  return finishRead(read, model, error);
}

bool DeviceAuthModel::isValidity() const {
  // 999 must be compared before the clock, since as a time it lies just after the 1970 epoch and
  // would count as expired. A time equal to now has expired.
  return !validityTime || *validityTime == kNoLimit || *validityTime > core::Clock::instance().nowMsSinceEpoch();
}

nlohmann::ordered_json DeviceAuthModel::toJson() const {
  nlohmann::ordered_json json;
  json["videoAuth"] = videoAuth();
  json["videoControlAuth"] = videoControlAuth();
  json["alarmMsgAuth"] = alarmMsgAuth();
  json["aCloudPlayAuth"] = aCloudPlayAuth();
  json["tfPlayAuth"] = tfPlayAuth();
  json["settingAuth"] = settingAuth();
  json["aCloudManageAuth"] = aCloudManageAuth();
  json["extraAuth"] = orNull<nlohmann::ordered_json>(extraAuth);
  json["validityTime"] = orNull<nlohmann::ordered_json>(validityTime);
  json["nameOfShare"] = nameOfShare;
  return json;
}

}  // namespace model
