// DeviceSettingProvider: the second-generation AI detections (human, vehicle, pet,
// package, area intrusion) of the session's AiDetectV2 object: parameter reads, the
// five switches at once, the switch writers with their per-detection models, the human
// frame and track writers and the plain one-value writers.
#include "device/commands/detect/ai_command.h"
#include "device/commands/detect/ai_detect_v2.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/setting_call.h"

namespace model {

namespace settings_ai {

using V2 = device::AiDetectV2;
using Switch = core::Rx<std::optional<bool>>;

V2* aiV2Of(const DeviceModel& model) {
  auto ref = settings::deviceOf(model);
  auto* ai = ref ? ref->session->layer<device::AICommand>() : nullptr;
  return ai ? ai->aiDetectV2.get() : nullptr;
}

JsonMap jsonMapOf(const std::optional<device::ReplyMap>& map) {
  JsonMap out;
  if (!map) return out;
  for (const auto& [name, value] : map->entries()) out.emplace(name, value);
  return out;
}

// Sends one call of the V2 object; false (nothing sent) without it.
template <typename Send>
QCoro::Task<bool> aiV2Call(ModelPtr model, Send send) {
  static_assert(std::is_trivially_destructible_v<Send>, "capture only trivially destructible values");
  V2* v2 = aiV2Of(*model);
  if (!v2) co_return false;
  auto pending = send(*v2);
  const bool ok = co_await std::move(pending);
  co_return ok && aiV2Of(*model);
}

// A reader: on success the summary switch from the session and the stored parameters.
QCoro::Task<JsonMap> aiV2Read(ModelPtr model, QCoro::Task<bool> (V2::*read)(), std::optional<bool> V2::*kept,
                              std::optional<device::ReplyMap> V2::*params, Switch DeviceModel::*summary) {
  V2* v2 = aiV2Of(*model);
  if (!v2) co_return JsonMap();
  auto pending = (v2->*read)();
  const bool ok = co_await std::move(pending);
  v2 = aiV2Of(*model);
  if (!ok || !v2) co_return JsonMap();
  ((*model).*summary).set((*v2).*kept);
  co_return jsonMapOf((*v2).*params);
}

// A switch writer: on success the summary switch and the per-detection model's switch
// follow the session's (from the reply's "enable").
template <typename Detection>
QCoro::Task<bool> aiV2Switch(ModelPtr model, int64_t value, QCoro::Task<bool> (V2::*write)(int), std::optional<bool> V2::*kept,
                             Switch DeviceModel::*summary, core::Rx<std::shared_ptr<Detection>> DeviceModel::*detection,
                             Switch Detection::*detectionSwitch) {
  V2* v2 = aiV2Of(*model);
  if (!v2) co_return false;
  auto pending = (v2->*write)(static_cast<int>(value));
  const bool ok = co_await std::move(pending);
  v2 = aiV2Of(*model);
  if (!ok || !v2) co_return false;
  const auto state = (*v2).*kept;
  ((*model).*summary).set(state);
  // A model the page has not loaded is skipped.
  if (const auto& loaded = ((*model).*detection).value()) ((*loaded).*detectionSwitch).set(state);
  co_return true;
}

// Frame and track: the page flipped the switch before; a refusal flips it back.
QCoro::Task<bool> aiV2HumanFlag(ModelPtr model, int64_t value, QCoro::Task<bool> (V2::*write)(int),
                                Switch AIHumanModel::*field) {
  V2* v2 = aiV2Of(*model);
  if (!v2) co_return false;
  auto pending = (v2->*write)(static_cast<int>(value));
  const bool ok = co_await std::move(pending) && aiV2Of(*model);
  if (const auto& human = model->aiV2HumanModel.value()) ((*human).*field).set(ok ? value == 1 : value != 1);
  co_return ok;
}

QCoro::Task<bool> aiV2Write(ModelPtr model, int64_t value, QCoro::Task<bool> (V2::*write)(int)) {
  const int sent = static_cast<int>(value);
  auto pending = aiV2Call(model, [write, sent](V2& v2) { return (v2.*write)(sent); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> aiV2Area(ModelPtr model, std::string area, QCoro::Task<bool> (V2::*write)(std::string)) {
  auto pending = aiV2Call(model, [write, text = &area](V2& v2) { return (v2.*write)(*text); });
  co_return co_await std::move(pending);
}

}  // namespace settings_ai

using namespace settings_ai;

// ---- readers ----

QCoro::Task<DeviceSettingProvider::OptionalJsonMap> DeviceSettingProvider::do_getAIHumanDetectionParams(ModelPtr model) {
  co_return co_await aiV2Read(model, &V2::getAIHumanDetectionParams, &V2::supportAIDetectionHuman, &V2::aiV2HumanConfigMap,
                              &DeviceModel::aiDetectionHumanEnable);
}

QCoro::Task<DeviceSettingProvider::OptionalJsonMap> DeviceSettingProvider::do_getAIVehicleDetectionParams(ModelPtr model) {
  co_return co_await aiV2Read(model, &V2::getAIVehicleDetectionParams, &V2::supportAIDetectionCar, &V2::aiV2VehicleConfigMap,
                              &DeviceModel::aiDetectionCarEnable);
}

QCoro::Task<DeviceSettingProvider::OptionalJsonMap> DeviceSettingProvider::do_getAIPetDetectionParams(ModelPtr model) {
  co_return co_await aiV2Read(model, &V2::getAIPetDetectionParams, &V2::supportAIDetectionPet, &V2::aiV2PetConfigMap,
                              &DeviceModel::aiDetectionPetEnable);
}

QCoro::Task<DeviceSettingProvider::OptionalJsonMap> DeviceSettingProvider::do_getAIPackageDetectionParams(ModelPtr model) {
  co_return co_await aiV2Read(model, &V2::getAIPackageDetectionParams, &V2::supportAIDetectionPackage,
                              &V2::aiV2PackageConfigMap, &DeviceModel::aiDetectionPackageEnable);
}

QCoro::Task<DeviceSettingProvider::OptionalJsonMap> DeviceSettingProvider::do_getAIAreaDetectionParams(ModelPtr model) {
  co_return co_await aiV2Read(model, &V2::getAIAreaDetectionParams, &V2::supportAIDetectionArea, &V2::aiV2NearbyConfigMap,
                              &DeviceModel::aiDetectionAreaEnable);
}

QCoro::Task<bool> DeviceSettingProvider::do_getAIAllDetectionSwitchStatus(ModelPtr model) {
  V2* v2 = aiV2Of(*model);
  if (!v2) co_return false;
  const bool ok = co_await v2->getAIAllDetectionSwitchStatus();
  v2 = aiV2Of(*model);
  if (!ok || !v2) co_return false;
  model->aiDetectionHumanEnable.set(v2->supportAIDetectionHuman);
  model->aiDetectionCarEnable.set(v2->supportAIDetectionCar);
  model->aiDetectionPetEnable.set(v2->supportAIDetectionPet);
  model->aiDetectionPackageEnable.set(v2->supportAIDetectionPackage);
  model->aiDetectionAreaEnable.set(v2->supportAIDetectionArea);
  co_return true;
}

// ---- switches ----

QCoro::Task<bool> DeviceSettingProvider::do_setAIHumanDetectionEnable(ModelPtr model, int64_t value) {
  co_return co_await aiV2Switch(model, value, &V2::setAIHumanDetectionEnable, &V2::supportAIDetectionHuman,
                                &DeviceModel::aiDetectionHumanEnable, &DeviceModel::aiV2HumanModel,
                                &AIHumanModel::aiDetectionHumanEnable);
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIVehicleDetectionEnable(ModelPtr model, int64_t value) {
  co_return co_await aiV2Switch(model, value, &V2::setAIVehicleDetectionEnable, &V2::supportAIDetectionCar,
                                &DeviceModel::aiDetectionCarEnable, &DeviceModel::aiV2CarModel, &AICarModel::aiDetectionCarEnable);
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIPetDetectionEnable(ModelPtr model, int64_t value) {
  co_return co_await aiV2Switch(model, value, &V2::setAIPetDetectionEnable, &V2::supportAIDetectionPet,
                                &DeviceModel::aiDetectionPetEnable, &DeviceModel::aiV2PetModel, &AIPetModel::aiDetectionPetEnable);
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIPackageDetectionEnable(ModelPtr model, int64_t value) {
  co_return co_await aiV2Switch(model, value, &V2::setAIPackageDetectionEnable, &V2::supportAIDetectionPackage,
                                &DeviceModel::aiDetectionPackageEnable, &DeviceModel::areaPackageModel,
                                &AreaPackageModel::aiDetectionPackageEnable);
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIAreaDetectionEnable(ModelPtr model, int64_t value) {
  co_return co_await aiV2Switch(model, value, &V2::setAIAreaDetectionEnable, &V2::supportAIDetectionArea,
                                &DeviceModel::aiDetectionAreaEnable, &DeviceModel::areaNearbyModel,
                                &AreaNearbyModel::aiDetectionAreaEnable);
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIHumanDetectionFrame(ModelPtr model, int64_t value) {
  co_return co_await aiV2HumanFlag(model, value, &V2::setAIHumanDetectionFrame, &AIHumanModel::aiDetectionHumanFrame);
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIHumanDetectionTrack(ModelPtr model, int64_t value) {
  co_return co_await aiV2HumanFlag(model, value, &V2::setAIHumanDetectionTrack, &AIHumanModel::aiDetectionHumanTrack);
}

// ---- plain writers ----

#define SETTINGS_AI_WRITE(name)                                                          \
  QCoro::Task<bool> DeviceSettingProvider::do_##name(ModelPtr model, int64_t value) {   \
    co_return co_await aiV2Write(model, value, &V2::name);                              \
  }
SETTINGS_AI_WRITE(setAIHumanDetectionSensitivity)
SETTINGS_AI_WRITE(setAIHumanDetectionAlarmSound)
SETTINGS_AI_WRITE(setAIHumanDetectionAlarmSoundVolume)
SETTINGS_AI_WRITE(setAIHumanDetectionAlarmLight)
SETTINGS_AI_WRITE(setAIVehicleDetectionSensitivity)
SETTINGS_AI_WRITE(setAIPetDetectionSensitivity)
SETTINGS_AI_WRITE(setAIPackageDetectionSensitivity)
SETTINGS_AI_WRITE(setAIAreaDetectionDetectType)
SETTINGS_AI_WRITE(setAIAreaDetectionAlarmSound)
SETTINGS_AI_WRITE(setAIAreaDetectionAlarmSoundVolume)
SETTINGS_AI_WRITE(setAIAreaDetectionAlarmLight)
#undef SETTINGS_AI_WRITE

// The area fragment goes out only as "area_x_N"/"area_y_N" pairs of whole percents;
// the command object refuses anything else before writing.
QCoro::Task<bool> DeviceSettingProvider::do_setAIPackageDetectionArea(ModelPtr model, std::string area) {
  co_return co_await aiV2Area(model, std::move(area), &V2::setAIPackageDetectionArea);
}

QCoro::Task<bool> DeviceSettingProvider::do_setAIAreaDetectionArea(ModelPtr model, std::string area) {
  co_return co_await aiV2Area(model, std::move(area), &V2::setAIAreaDetectionArea);
}

}  // namespace model
