// DeviceSettingProvider: legacy AI and other detections: the JSON configuration per
// AiType, the earlier vehicle detection, the cloud bird recognition switch, cry and
// noise detection, fire and smoke, and the DHT switch.
#include <algorithm>
#include <cctype>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/http/credential_mask.h"
#include "core/coro.h"
#include "core/json_util.h"
#include "device/commands/control/companion_commands.h"
#include "device/commands/control/video_command.h"
#include "device/commands/detect/ai_command.h"
#include "device/commands/detect/ai_detect.h"
#include "device/commands/detect/fire_smoke_command.h"
#include "device/commands/detect/vehicle_detection_command.h"
#include "logging/kq_log.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/setting_call.h"
#include "model/providers/settings/settings_family_helpers.h"
#include "model/view_model/ai_type.h"
#include "platform/user_manager.h"
#include "stores/config_manager.h"

namespace model {

namespace settings_legacy_ai {

// The AiType a page passes as its JSON form: the enumeration's position, or its text
// form ("AiType.birdDetect" or the bare member name). None for anything else.
std::optional<AiType> aiTypeOf(const Json& value) {
  // An integer is taken as a position in the enumeration and has to lie between 0 and the number
  // of rows less one; -1 gives none. The cast needs AiType to be numbered from 0 without gaps and
  // to match the row count. A number with a fraction part, even 2.0, is not an integer here and
  // ends as none.
  if (value.is_number_integer()) {
    const auto position = value.get<int64_t>();
    if (position >= 0 && position < static_cast<int64_t>(kAiTypeRows.size())) return static_cast<AiType>(position);
    return std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  auto text = value.get<std::string>();
  // Removes the seven characters of the prefix, so "AiType.birdDetect" is compared as
  // "birdDetect". The comparison is exact, including upper and lower case.
  if (text.starts_with("AiType.")) text = text.substr(7);
  for (const auto& row : kAiTypeRows) {
    if (row.name == text) return row.type;
  }
  return std::nullopt;
}

// Accepts a boolean or a number: true, 1 and 0.5 mean on, false and 0 mean off. Anything else is
// off, including null and the text "true".
bool switchOf(const Json& value) { return value.is_boolean() ? value.get<bool>() : value.is_number() && value.get<double>() != 0; }

// The written cry or noise values, or none (logged) when the page left one out.
struct DetectSetting {
  // Already in the device's form, 1 for on and 0 for off.
  int on;
  int sensitivity;
  int interval;
};
std::optional<DetectSetting> detectSettingOf(const std::shared_ptr<SettingsItemModel>& settings, const DeviceModel& model,
                                             const char* operation) {
  // The pointer test comes first because the fields behind it are read in the same condition.
  // Sensitivity and interval are required, whereas an unset switch merely counts as off: unset, 50
  // and 10 become 0, 50 and 10.
  if (!settings || !settings->sensitivity.value() || !settings->interval.value()) {
    (void)settings::missingValue(model, operation, "the sensitivity or interval");
    return std::nullopt;
  }
  return DetectSetting{settings->switchFlag.value().value_or(false) ? 1 : 0, static_cast<int>(*settings->sensitivity.value()),
                       static_cast<int>(*settings->interval.value())};
}

// The pushed cloud-service data of the device (keyed by its id in upper case), or an
// empty object when nothing usable is stored.
Json storedServiceEntry(int64_t userId, std::string deviceId) {
  // The id arrives by value, so upper-casing in place leaves the caller's text alone. The
  // character is taken as unsigned because std::toupper is undefined for negative values other
  // than EOF.
  std::transform(deviceId.begin(), deviceId.end(), deviceId.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const std::string text =
      stores::ConfigManager::getInstance().getCloudServiceData(std::to_string(userId)).value_or("{}");
  const std::optional<Json> all = core::json::parseBounded(text, 64);
  // Unreadable text and text that is not an object end the same way as an unknown device. Callers
  // therefore need only test for an empty object.
  if (!all || !all->is_object()) return Json::object();
  const auto found = all->find(deviceId);
  // An entry that exists but is not an object is treated as missing, which lets do_getAiBirdDetect
  // search the result for keys without checking its type.
  return found != all->end() && found->is_object() ? *found : Json::object();
}

// Used after a successful write to bring the model in line with the page's item. The target may be
// null when the model has no such settings, and then nothing is copied. Unset values are copied as
// unset.
void copyDetectSetting(const SettingsItemModel& from, SettingsItemModel* to) {
  if (!to) return;
  to->switchFlag.set(from.switchFlag.value());
  to->sensitivity.set(from.sensitivity.value());
  to->interval.set(from.interval.value());
}

}  // namespace settings_legacy_ai

using namespace settings_legacy_ai;

// Reads one type's configuration into a map for the page. An unknown type, a missing detector, a
// failed read and an empty configuration all give an empty map, so the caller cannot tell them
// apart.
QCoro::Task<JsonMap> DeviceSettingProvider::do_getAiDetectData(ModelPtr model, Json value) {
  const auto type = aiTypeOf(value);
  auto* ai = settings::aiDetectOf(*model);
  if (!type || !ai) co_return JsonMap();
  const bool ok = co_await ai->getAiDetectData(aiTypeRow(*type).configCode);
  // The detector belongs to the session and may have changed during the wait, so it is fetched
  // again before its map is read; the pointer from before the wait must not be reused.
  ai = settings::aiDetectOf(*model);
  if (!ok || !ai || !ai->aiConfigMap || !ai->aiConfigMap->is_object()) co_return JsonMap();
  JsonMap config;
  for (const auto& [key, item] : ai->aiConfigMap->items()) config.emplace(key, item);
  co_return config;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAiDetectData(ModelPtr model, Json value, std::string text) {
  const auto type = aiTypeOf(value);
  auto* ai = settings::aiDetectOf(*model);
  if (!type || !ai) co_return false;
  // The text goes to the detector as it came, without being parsed or checked here. Only the type
  // is translated, into the configCode of its row.
  co_return co_await ai->setAiDetectData(aiTypeRow(*type).configCode, std::move(text));
}

QCoro::Task<bool> DeviceSettingProvider::do_getVehicleDetectionParams(ModelPtr model) {
  auto pending = settings::callFamily<device::VehicleDetectionCommand>(
      model, [](device::VehicleDetectionCommand& vehicle) { return vehicle.getVehicleDetectionParam(); },
      [](device::VehicleDetectionCommand& vehicle, DeviceModel& m) {
        // The read fills all four fields, while the two setters below copy back only the one they
        // change.
        m.isSupportVehicleDetection.set(vehicle.isSupportVehicleDetection);
        m.isEnableVehicleDetection.set(vehicle.isEnableVehicleDetection);
        m.isEnableVehicleDetectionFrameOid.set(vehicle.isEnableVehicleDetectionFrameOid);
        m.vehicleDetectionSensitive.set(vehicle.vehicleDetectionSensitive);
      });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_setVehicleDetectionIsEnable(ModelPtr model, int64_t value) {
  // The number is narrowed to int and passed on without being reduced to 0 or 1.
  const int on = static_cast<int>(value);
  auto pending = settings::callFamily<device::VehicleDetectionCommand>(
      model, [on](device::VehicleDetectionCommand& vehicle) { return vehicle.setVehicleDetectionIsEnable(on); },
      [](device::VehicleDetectionCommand& vehicle, DeviceModel& m) {
        // Taken from the command object and not from the sent number, so the model follows the
        // state the command holds.
        m.isEnableVehicleDetection.set(vehicle.isEnableVehicleDetection);
      });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_setVehicleDetectionIsFrameOid(ModelPtr model, int64_t value) {
  const int on = static_cast<int>(value);
  auto pending = settings::callFamily<device::VehicleDetectionCommand>(
      model, [on](device::VehicleDetectionCommand& vehicle) { return vehicle.setVehicleDetectionIsFrameOid(on); },
      [](device::VehicleDetectionCommand& vehicle, DeviceModel& m) {
        // Copies back the frame switch alone; the enable flag and sensitivity keep what the last
        // read or write gave them.
        m.isEnableVehicleDetectionFrameOid.set(vehicle.isEnableVehicleDetectionFrameOid);
      });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_setAiBirdDetect(ModelPtr model, Json value) {
  const auto user = platform::UserManager::getInstance().currentUser();
  // Without a user id and auth key the request cannot be signed for anyone, so the call ends
  // before the cloud is contacted.
  if (!user || user->id == 0 || user->authKey.empty()) co_return false;
  const bool on = switchOf(value);
  auto api = cloud_api::AppWebApi::getInstance();
  const auto answer = co_await api->setRequestAiBirdState(model->id, on, user->id, user->authKey);
  // The answer is logged; the auth key never is.
  KQLog::debug("setAiBirdDetect " + model->id + " status " + std::to_string(answer.statusCode) + " " + answer.data.dump(), "API");
  // Started without waiting and before the status is judged, so the device's cloud data is
  // refreshed after a refused request too. The caller's answer does not depend on that refresh.
  core::launch(updateDeviceCloud(model->id), "updateDeviceCloud after setAiBirdDetect");
  // Success rests on the HTTP status alone; the body is only logged. birdDetectEnbale is not
  // written here.
  co_return answer.statusCode == 200;
}

QCoro::Task<bool> DeviceSettingProvider::do_getAiBirdDetect(ModelPtr model) {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return false;
  // Pushed data held locally comes first and the cloud is asked only when there is none. Any
  // non-empty entry settles the call, even one without a usable switch.
  const Json pushed = storedServiceEntry(user->id, model->id);
  if (!pushed.empty()) {
    KQLog::file("getAiBirdDetect " + model->id + " " + cloud_api::http::maskJson(pushed).dump(), "MQTT");
    // Only a real boolean changes the model: true switches it on, while 1 or a missing key leaves
    // the earlier value standing and the method still returns true.
    if (const auto action = pushed.find("D018_action"); action != pushed.end() && action->is_boolean())
      model->birdDetectEnbale.set(action->get<bool>());
    co_return true;
  }
  auto api = cloud_api::AppWebApi::getInstance();
  auto asking = api->getRequestAiBirdShow(model->id);
  const auto answer = co_await std::move(asking);
  // The replace handler substitutes invalid UTF-8 in the answer; with the default handler dump
  // would throw on it and end the read.
  KQLog::file("getAiBirdDetect " + model->id + " status " + std::to_string(answer.statusCode) + " " +
                  cloud_api::http::maskJson(answer.data).dump(-1, ' ', false, Json::error_handler_t::replace),
              "API");
  if (answer.statusCode != 200) co_return false;
  // Each level is checked before it is entered, since indexing a constant JSON object with an
  // absent key is not allowed. A 200 answer without a boolean "action" counts as read but leaves
  // the switch unchanged.
  if (answer.data.is_object() && answer.data.contains("data") && answer.data["data"].is_object()) {
    const Json& data = answer.data["data"];
    if (const auto action = data.find("action"); action != data.end() && action->is_boolean())
      model->birdDetectEnbale.set(action->get<bool>());
  }
  co_return true;
}

QCoro::Task<bool> DeviceSettingProvider::do_getCryDetectData(ModelPtr model) {
  auto pending = settings::callFamily<device::BabyCareCommand>(
      model, [](device::BabyCareCommand& care) { return care.getCryDetectData(); },
      [](device::BabyCareCommand& care, DeviceModel& m) {
        // A model without cry settings has nowhere to put the values, so the copy is skipped.
        if (!m.cryDetectSettings) return;
        m.cryDetectSettings->switchFlag.set(care.cryDetectSwitchFlag == 1);
        m.cryDetectSettings->sensitivity.set(care.cryDetectSensitivity);
        // The interval is optional in the command and becomes 0 when absent, so the field is set
        // after each copy. do_controlCryDetectData will then accept it, as it rejects only unset
        // values.
        m.cryDetectSettings->interval.set(care.cryDetectInterval.value_or(0));
      });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_getNoiseDetectData(ModelPtr model) {
  auto pending = settings::callFamily<device::BabyCareCommand>(
      model, [](device::BabyCareCommand& care) { return care.getNoiseDetectData(); },
      [](device::BabyCareCommand& care, DeviceModel& m) {
        if (!m.noiseDetectSettings) return;
        // Only 1 counts as on. Noise and cry values share the BabyCareCommand but live in separate
        // model items.
        m.noiseDetectSettings->switchFlag.set(care.noiseDetectSwitchFlag == 1);
        m.noiseDetectSettings->sensitivity.set(care.noiseDetectSensitivity);
        m.noiseDetectSettings->interval.set(care.noiseDetectInterval);
      });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_controlCryDetectData(ModelPtr model, std::shared_ptr<SettingsItemModel> settings) {
  // The values are checked and copied into a small struct before the call, so the command works on
  // fixed numbers. The parameter named settings does not hide the namespace: a name before :: is
  // looked up only among namespaces and types.
  const auto written = detectSettingOf(settings, *model, "controlCryDetectData");
  if (!written) co_return false;
  auto pending = settings::callFamily<device::BabyCareCommand>(model, [w = *written](device::BabyCareCommand& care) {
    return care.controlCryDetectData(w.on, w.sensitivity, w.interval);
  });
  const bool ok = co_await std::move(pending);
  // The model takes the page's values only once the device has accepted them; after a failure it
  // keeps the earlier ones. The item cannot be null here, because detectSettingOf would have
  // returned none.
  if (ok) copyDetectSetting(*settings, model->cryDetectSettings.get());
  co_return ok;
}

QCoro::Task<bool> DeviceSettingProvider::do_controlNoiseDetectData(ModelPtr model, std::shared_ptr<SettingsItemModel> settings) {
  // Follows do_controlCryDetectData step by step, with the noise command and noiseDetectSettings
  // as the target.
  const auto written = detectSettingOf(settings, *model, "controlNoiseDetectData");
  if (!written) co_return false;
  auto pending = settings::callFamily<device::BabyCareCommand>(model, [w = *written](device::BabyCareCommand& care) {
    return care.controlNoiseDetectData(w.on, w.sensitivity, w.interval);
  });
  const bool ok = co_await std::move(pending);
  if (ok) copyDetectSetting(*settings, model->noiseDetectSettings.get());
  co_return ok;
}

QCoro::Task<bool> DeviceSettingProvider::do_controlFireSmoke(ModelPtr model, Json) {
  // The wanted values are read from the model, not from the JSON argument, which is ignored. The
  // caller has to store all four before calling.
  const int enable = static_cast<int>(model->fireSmokeEnable.value());
  const int place = static_cast<int>(model->fireSmokePlace.value());
  const int sensitivity = static_cast<int>(model->smokeSensitivity.value());
  const int type = static_cast<int>(model->fireSmokeType.value());
  auto pending = settings::callFamily<device::FireSmokeCommand>(model, [=](device::FireSmokeCommand& fire) {
    // All four arguments are plain ints, so the compiler would not notice a swap. The order is
    // place, sensitivity, type and then enable, unlike the order in which they are read above.
    return fire.controlSmoke(place, sensitivity, type, enable);
  });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_getDHTEnable(ModelPtr model) {
  // The switch is read through the video command, and the copy step stores it in dhtEnable.
  auto pending = settings::callFamily<device::VideoCommand>(
      model, [](device::VideoCommand& video) { return video.getDHTEnable(); },
      [](device::VideoCommand& video, DeviceModel& m) { m.dhtEnable.set(video.dhtEnable); });
  co_return co_await std::move(pending);
}

}  // namespace model
