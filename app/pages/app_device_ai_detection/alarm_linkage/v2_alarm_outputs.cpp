#include "pages/app_device_ai_detection/alarm_linkage/v2_alarm_outputs.h"

#include <algorithm>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/ai_detect_model_v2.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages::v2_alarm {
namespace {

enum class Output { sound, volume, light };

using Value = std::optional<int64_t>;

// The output's value as the model holds it (booleans as 0 and 1).
Value valueOf(const model::DeviceModel* device, Kind kind, Output output) {
  if (!device) return std::nullopt;
  const auto fromBool = [](const std::optional<bool>& b) -> Value {
    if (!b) return std::nullopt;
    return *b ? 1 : 0;
  };
  if (kind == Kind::human) {
    const auto& rule = device->aiV2HumanModel.value();
    if (!rule) return std::nullopt;
    if (output == Output::sound) return fromBool(rule->aiDetectionHumanAlarmSound.value());
    if (output == Output::light) return fromBool(rule->aiDetectionHumanAlarmLight.value());
    return rule->aiDetectionHumanAlarmSoundVolume.value();
  }
  const auto& rule = device->areaNearbyModel.value();
  if (!rule) return std::nullopt;
  if (output == Output::sound) return fromBool(rule->aiDetectionAreaAlarmSound.value());
  if (output == Output::light) return fromBool(rule->aiDetectionAreaAlarmLight.value());
  return rule->aiDetectionAreaAlarmSoundVolume.value();
}

int shown(const model::DeviceModel* device, Kind kind, Output output) {
  const Value value = valueOf(device, kind, output);
  if (output == Output::volume) return static_cast<int>(std::clamp<int64_t>(value.value_or(1), 0, 2));
  return value.value_or(0) != 0 ? 1 : 0;
}

// Writes the value into the rule (made when absent) and stores the rule again.
void sync(model::DeviceModel& device, Kind kind, Output output, int value) {
  if (kind == Kind::human) {
    auto rule = device.aiV2HumanModel.value();
    const bool made = !rule;
    if (made) rule = std::make_shared<model::AIHumanModel>();
    if (output == Output::sound) rule->aiDetectionHumanAlarmSound.set(value != 0);
    if (output == Output::light) rule->aiDetectionHumanAlarmLight.set(value != 0);
    if (output == Output::volume) rule->aiDetectionHumanAlarmSoundVolume.set(value);
    if (made) device.aiV2HumanModel.set(rule);
    else device.aiV2HumanModel.refresh();
    return;
  }
  auto rule = device.areaNearbyModel.value();
  const bool made = !rule;
  if (made) rule = std::make_shared<model::AreaNearbyModel>();
  if (output == Output::sound) rule->aiDetectionAreaAlarmSound.set(value != 0);
  if (output == Output::light) rule->aiDetectionAreaAlarmLight.set(value != 0);
  if (output == Output::volume) rule->aiDetectionAreaAlarmSoundVolume.set(value);
  if (made) device.areaNearbyModel.set(rule);
  else device.areaNearbyModel.refresh();
}

// The kind's rule read from the camera when the model has none; whether it is there.
QCoro::Task<bool> ensureLoaded(std::shared_ptr<model::DeviceModel> device, Kind kind,
                               model::IDeviceSettingProvider& provider) {
  const bool present = kind == Kind::human ? device->aiV2HumanModel.value() != nullptr
                                           : device->areaNearbyModel.value() != nullptr;
  if (present) co_return true;
  model::IDeviceSettingProvider::OptionalJsonMap params;
  if (kind == Kind::human) {
    params = co_await provider.getAIHumanDetectionParams(device);
  } else {
    params = co_await provider.getAIAreaDetectionParams(device);
  }
  if (!params || params->empty()) co_return false;
  model::Json read = model::Json::object();
  for (const auto& [key, value] : *params) read[key] = value;
  if (kind == Kind::human) {
    auto rule = model::AIHumanModel::fromJson(read);
    if (!rule) co_return false;
    if (!device->aiV2HumanModel.value()) device->aiV2HumanModel.set(*rule.value);
  } else {
    auto rule = model::AreaNearbyModel::fromJson(read);
    if (!rule) co_return false;
    if (!device->areaNearbyModel.value()) device->areaNearbyModel.set(*rule.value);
  }
  co_return true;
}

QCoro::Task<bool> send(model::IDeviceSettingProvider& provider, std::shared_ptr<model::DeviceModel> device, Kind kind,
                       Output output, int value) {
  if (kind == Kind::human) {
    if (output == Output::sound) co_return co_await provider.setAIHumanDetectionAlarmSound(device, value);
    if (output == Output::light) co_return co_await provider.setAIHumanDetectionAlarmLight(device, value);
    co_return co_await provider.setAIHumanDetectionAlarmSoundVolume(device, value);
  }
  if (output == Output::sound) co_return co_await provider.setAIAreaDetectionAlarmSound(device, value);
  if (output == Output::light) co_return co_await provider.setAIAreaDetectionAlarmLight(device, value);
  co_return co_await provider.setAIAreaDetectionAlarmSoundVolume(device, value);
}

QCoro::Task<void> change(std::shared_ptr<model::DeviceModel> device, Kind kind, Output output, int wanted,
                         core::Rx<bool>& saving) {
  if (!device || saving.value()) co_return;
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  if (!provider) co_return;
  bool loaded = false;
  try {
    loaded = co_await ensureLoaded(device, kind, *provider);
  } catch (const std::exception& error) {
    core::logOperationFailure("v2 alarm: load", error.what());
  }
  if (!loaded || saving.value()) co_return;
  if (output == Output::volume) wanted = std::clamp(wanted, 0, 2);
  const int before = shown(device.get(), kind, output);
  if (wanted == before) co_return;
  sync(*device, kind, output, wanted);
  saving.set(true);
  bool ok = false;
  try {
    provider = core::tryFind<model::IDeviceSettingProvider>();
    if (provider) ok = co_await send(*provider, device, kind, output, wanted);
  } catch (const std::exception& error) {
    core::logOperationFailure("v2 alarm: set", error.what());
    ok = false;
  }
  if (ok) {
    core::launch(core::Toast::toast(nullptr, shell::trKey("设置成功")), "v2 alarm set");
  } else {
    sync(*device, kind, output, before);
    widgets::showGetSnackBar(shell::trKey("操作失败，请稍后再试"));
  }
  saving.set(false);
}

}  // namespace

bool isSoundEnabled(const model::DeviceModel* device, Kind kind) { return shown(device, kind, Output::sound) == 1; }
bool isLightEnabled(const model::DeviceModel* device, Kind kind) { return shown(device, kind, Output::light) == 1; }
int volume(const model::DeviceModel* device, Kind kind) { return shown(device, kind, Output::volume); }

QString sensitivityText(int level) {
  static constexpr const char* kLabels[] = {"低", "中", "高"};
  return shell::trKey(kLabels[std::clamp(level, 0, 2)]);
}

QCoro::Task<void> setSoundEnabled(std::shared_ptr<model::DeviceModel> device, Kind kind, bool on,
                                  core::Rx<bool>& saving) {
  return change(std::move(device), kind, Output::sound, on ? 1 : 0, saving);
}
QCoro::Task<void> setLightEnabled(std::shared_ptr<model::DeviceModel> device, Kind kind, bool on,
                                  core::Rx<bool>& saving) {
  return change(std::move(device), kind, Output::light, on ? 1 : 0, saving);
}
QCoro::Task<void> setVolume(std::shared_ptr<model::DeviceModel> device, Kind kind, int level, core::Rx<bool>& saving) {
  return change(std::move(device), kind, Output::volume, level, saving);
}

}  // namespace pages::v2_alarm
