#include "pages/app_device_ai_detection/ai_detection_switches.h"

#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/ai_detect_model.h"
#include "model/view_model/ai_detect_model_v2.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_ai_detection/app_device_ai_detection_logic.h"
#include "translations/tr.h"
#include "widgets/message_dialog/alert_prompts.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace ai_detection_switches {
namespace {

using model::AiType;
using Kind = DesktopAiDetectionKind;

constexpr const char* kSaved = shell::trNoop("设置成功");
constexpr const char* kSaveFailed = shell::trNoop("设置失败");
constexpr const char* kOperationFailed = shell::trNoop("操作失败，请稍后再试");
constexpr const char* kSwitchFetching = shell::trNoop("状态获取中，请稍后再试");

model::IDeviceSettingProvider* aiSwitchSettings() { return core::tryFind<model::IDeviceSettingProvider>(); }

void saySwitch(const char* key) { widgets::showGetSnackBar(shell::trKey(key)); }

// Writes the kind's enable flag into `model`, a new one when there is none, and stores
// it back so that the page redraws.
template <typename Model>
void storeEnable(core::Rx<std::shared_ptr<Model>>& holder, core::Rx<std::optional<bool>> Model::*flag,
                 std::optional<bool> value) {
  std::shared_ptr<Model> model = holder.value() ? holder.value() : std::make_shared<Model>();
  ((*model).*flag).set(value);
  holder.set(model);
  holder.refresh();
}

}  // namespace
}  // namespace ai_detection_switches

using namespace ai_detection_switches;

QCoro::Task<void> AiDetectionSwitches::setDetectionEnabled(DesktopAiDetectionItem item, bool enabled) {
  if (!logic_.currentDevice() || logic_.isDetectionSaving(item)) co_return;
  switch (item.kind) {
    case Kind::v2Vehicle: co_await setVehicleEnabled(enabled); co_return;
    case Kind::v2Human:
    case Kind::v2Pet:
    case Kind::v2Package:
    case Kind::v2Area: co_await setV2DetectionEnabled(std::move(item), enabled); co_return;
    case Kind::smokeSensor: co_await setSmokeSensorEnabled(enabled); co_return;
    case Kind::legacy: break;
  }
  if (!item.aiType) co_return;
  switch (*item.aiType) {
    case AiType::birdDetect: co_await setBirdDetectEnabled(enabled); co_return;
    case AiType::packageDetect: co_await setPackageAllEnabled(enabled); co_return;
    case AiType::fireSmokeDetect: co_await setFireSubEnabled(0, enabled); co_return;
    default: co_await setLegacyEnabled(*item.aiType, enabled); co_return;
  }
}

QCoro::Task<bool> AiDetectionSwitches::_saveAiDetectData(DevicePtr device, AiType type) {
  const std::shared_ptr<model::AIDetectModel> rule = logic_._legacyModelForType(device, type);
  if (!rule) co_return false;
  const core::Result<std::string> text = rule->toJsonString();
  auto* provider = aiSwitchSettings();
  if (!text || !provider) co_return false;
  co_return co_await provider->setAiDetectData(device, static_cast<int>(type), *text.value);
}

QCoro::Task<bool> AiDetectionSwitches::editLegacyRule(AiType type, std::optional<std::string> savingId, LegacyEdit edit) {
  auto self = core::guard(&logic_);
  const DevicePtr device = logic_.currentDevice();
  if (!device) co_return false;
  const bool held = co_await logic_._ensureLegacyModelLoaded(device, type);
  CORE_GUARD_OR_RETURN(self, false);
  const std::shared_ptr<model::AIDetectModel> rule = logic_._legacyModelForType(device, type);
  if (!held || !rule) {
    saySwitch(kSaveFailed);
    co_return false;
  }
  const auto indicate = [this, &savingId](bool on) {
    if (savingId)
      logic_._setSaving(*savingId, on);
    else
      logic_._setDetailSaving(on);
  };
  indicate(true);
  const std::function<void()> undo = edit(*rule);
  if (!undo) {  // the edit does not apply to this rule: nothing to send
    indicate(false);
    saySwitch(kSaveFailed);
    co_return false;
  }
  const bool saved = co_await _saveAiDetectData(device, type);
  CORE_GUARD_OR_RETURN(self, false);
  if (saved) {
    saySwitch(kSaved);
  } else {
    undo();
    saySwitch(kSaveFailed);
  }
  indicate(false);
  co_return saved;
}

QCoro::Task<void> AiDetectionSwitches::setLegacyEnabled(AiType type, bool enabled) {
  const std::optional<DesktopAiDetectionItem> item = logic_._itemForAiType(type);
  LegacyEdit edit = [enabled](model::AIDetectModel& rule) -> std::function<void()> {
    const int64_t old = rule.enable.value();
    rule.enable.set(enabled ? 1 : 0);
    return [&rule, old] { rule.enable.set(old); };
  };
  auto change = editLegacyRule(type, item ? std::optional<std::string>(item->id) : std::string(), std::move(edit));
  (void)co_await std::move(change);
}

QCoro::Task<void> AiDetectionSwitches::setPackageAllEnabled(bool enabled) {
  const std::optional<DesktopAiDetectionItem> item = logic_._itemForAiType(AiType::packageDetect);
  LegacyEdit edit = [enabled](model::AIDetectModel& rule) -> std::function<void()> {
    auto* package = dynamic_cast<model::PackageDetectModel*>(&rule);
    if (!package) return {};
    const int64_t appear = package->appearEnable.value();
    const int64_t disappear = package->disappearEnable.value();
    const int64_t stay = package->stayEnable.value();
    const int64_t value = enabled ? 1 : 0;
    package->appearEnable.set(value);
    package->disappearEnable.set(value);
    package->stayEnable.set(value);
    return [package, appear, disappear, stay] {
      package->appearEnable.set(appear);
      package->disappearEnable.set(disappear);
      package->stayEnable.set(stay);
    };
  };
  auto change = editLegacyRule(AiType::packageDetect, item ? std::optional<std::string>(item->id) : std::string(),
                               std::move(edit));
  (void)co_await std::move(change);
}

QCoro::Task<void> AiDetectionSwitches::setBirdDetectEnabled(bool enabled) {
  auto self = core::guard(&logic_);
  const DevicePtr device = logic_.currentDevice();
  auto* provider = aiSwitchSettings();
  if (!device || !provider) co_return;
  const std::optional<DesktopAiDetectionItem> item = logic_._itemForAiType(AiType::birdDetect);
  const std::string id = item ? item->id : std::string();
  logic_._setSaving(id, true);
  const bool old = device->birdDetectEnbale.value();
  device->birdDetectEnbale.set(enabled);
  const bool saved = co_await provider->setAiBirdDetect(device, enabled ? 1 : 0);
  CORE_GUARD_OR_RETURN(self);
  if (saved) {
    saySwitch(kSaved);
  } else {
    device->birdDetectEnbale.set(old);
    saySwitch(kSaveFailed);
  }
  logic_._setSaving(id, false);
}

int64_t AiDetectionSwitches::smokeSensorCode(int64_t current, bool sensorOn) {
  const bool otherOn = current == 1 || current == 2;
  if (sensorOn) return otherOn ? 2 : 0;
  return otherOn ? 1 : 3;
}

QCoro::Task<void> AiDetectionSwitches::setSmokeSensorEnabled(bool enabled) {
  bool listed = false;
  for (const DesktopAiDetectionItem& entry : logic_.state().detectionItems.value()) listed = listed || entry.id == "smoke_sensor";
  auto self = core::guard(&logic_);
  const DevicePtr device = logic_.currentDevice();
  auto* provider = aiSwitchSettings();
  if (!listed || !device || !provider) co_return;
  const int64_t old = device->fireSmokeType.value();
  logic_._setSaving("smoke_sensor", true);
  device->fireSmokeType.set(smokeSensorCode(old, enabled));
  const bool saved = co_await provider->controlFireSmoke(device, nullptr);
  CORE_GUARD_OR_RETURN(self);
  if (saved) {
    saySwitch(kSaved);
  } else {
    device->fireSmokeType.set(old);
    saySwitch(kSaveFailed);
  }
  logic_._setSaving("smoke_sensor", false);
}

QCoro::Task<void> AiDetectionSwitches::_prepareFireNightVision(DevicePtr device) {
  auto self = core::guard(&logic_);
  if (device->support_full_color_night_vision_mode.value() <= 0 || device->night_vision_mode.value() == 1) co_return;
  device->night_vision_mode.set(1);
  if (auto* provider = aiSwitchSettings()) (void)co_await provider->fullColorNightMode(device);
  CORE_GUARD_OR_RETURN(self);
  if (device->full_color_show.value() != 0) {
    device->full_color_mode.set(0);
    if (auto* provider = aiSwitchSettings()) (void)co_await provider->fullColorChildMode(device);
    CORE_GUARD_OR_RETURN(self);
  }
  co_await core::sleepFor(std::chrono::milliseconds(500));
  CORE_GUARD_OR_RETURN(self);
  device->nightMode.set(true);
  if (auto* provider = aiSwitchSettings()) (void)co_await provider->nightMode(device);
}

QCoro::Task<void> AiDetectionSwitches::setFireSubEnabled(int half, bool enabled) {
  auto self = core::guard(&logic_);
  const DevicePtr device = logic_.currentDevice();
  if (!device) co_return;
  const bool held = co_await logic_._ensureLegacyModelLoaded(device, AiType::fireSmokeDetect);
  CORE_GUARD_OR_RETURN(self);
  const auto rule = std::dynamic_pointer_cast<model::FireSmokeDetectModel>(
      logic_._legacyModelForType(device, AiType::fireSmokeDetect));
  if (!held || !rule) {
    saySwitch(kSaveFailed);
    co_return;
  }
  const int64_t oldFire = rule->fireEnable.value();
  const int64_t oldSmoke = rule->smokeEnable.value();
  const std::optional<DesktopAiDetectionItem> item = logic_._itemForAiType(AiType::fireSmokeDetect);
  const std::string id = half == 0 && item ? item->id : std::string();
  const auto raise = [&](bool on) {
    if (half == 0)
      logic_._setSaving(id, on);
    else
      logic_._setDetailSaving(on);
  };
  raise(true);
  if (half == 0 && enabled) {
    std::optional<bool> answer;
    if (askFire_) {
      auto asking = askFire_();
      answer = co_await std::move(asking);
    } else {
      answer = co_await widgets::showTurnOnFireDetectDialog();
    }
    CORE_GUARD_OR_RETURN(self);
    if (answer != std::optional<bool>(true)) {
      raise(false);
      co_return;
    }
    co_await _prepareFireNightVision(device);
    CORE_GUARD_OR_RETURN(self);
  }
  (half == 0 ? rule->fireEnable : rule->smokeEnable).set(enabled ? 1 : 0);
  const bool saved = co_await _saveAiDetectData(device, AiType::fireSmokeDetect);
  CORE_GUARD_OR_RETURN(self);
  if (saved) {
    saySwitch(kSaved);
  } else {
    rule->fireEnable.set(oldFire);
    rule->smokeEnable.set(oldSmoke);
    saySwitch(kSaveFailed);
  }
  raise(false);
}

void AiDetectionSwitches::_syncV2Enable(const DevicePtr& device, DesktopAiDetectionKind kind, std::optional<bool> value) {
  if (!device) return;
  switch (kind) {
    case Kind::v2Human:
      device->aiDetectionHumanEnable.set(value);
      storeEnable(device->aiV2HumanModel, &model::AIHumanModel::aiDetectionHumanEnable, value);
      return;
    case Kind::v2Pet:
      device->aiDetectionPetEnable.set(value);
      storeEnable(device->aiV2PetModel, &model::AIPetModel::aiDetectionPetEnable, value);
      return;
    case Kind::v2Package:
      device->aiDetectionPackageEnable.set(value);
      storeEnable(device->areaPackageModel, &model::AreaPackageModel::aiDetectionPackageEnable, value);
      return;
    case Kind::v2Area:
      device->aiDetectionAreaEnable.set(value);
      storeEnable(device->areaNearbyModel, &model::AreaNearbyModel::aiDetectionAreaEnable, value);
      return;
    case Kind::v2Vehicle:
    case Kind::legacy:
    case Kind::smokeSensor: return;
  }
}

QCoro::Task<void> AiDetectionSwitches::setV2DetectionEnabled(DesktopAiDetectionItem item, bool enabled) {
  if (!item.isV2Hardware() || item.kind == Kind::v2Vehicle) co_return;
  auto self = core::guard(&logic_);
  const DevicePtr device = logic_.currentDevice();
  auto* provider = aiSwitchSettings();
  if (!device || !provider) co_return;
  const std::optional<bool> old = logic_._v2EnableValue(device, item.kind);
  logic_._setSaving(item.id, true);
  const int64_t value = enabled ? 1 : 0;
  bool ok = false;
  switch (item.kind) {
    case Kind::v2Human: ok = co_await provider->setAIHumanDetectionEnable(device, value); break;
    case Kind::v2Pet: ok = co_await provider->setAIPetDetectionEnable(device, value); break;
    case Kind::v2Package: ok = co_await provider->setAIPackageDetectionEnable(device, value); break;
    case Kind::v2Area: ok = co_await provider->setAIAreaDetectionEnable(device, value); break;
    default: break;
  }
  CORE_GUARD_OR_RETURN(self);
  if (ok) {
    _syncV2Enable(device, item.kind, enabled);
    if (enabled) {
      const std::optional<nlohmann::json> params = co_await logic_._getV2DetectionParams(device, item.kind);
      CORE_GUARD_OR_RETURN(self);
      if (params && !params->empty()) logic_._assignV2DetectionModel(device, item.kind, *params);
    }
    saySwitch(kSaved);
  } else {
    _syncV2Enable(device, item.kind, old);
    saySwitch(kOperationFailed);
  }
  logic_._setSaving(item.id, false);
}

void AiDetectionSwitches::_syncVehicleEnable(const DevicePtr& device, std::optional<bool> value) {
  if (!device) return;
  device->aiDetectionCarEnable.set(value);
  storeEnable(device->aiV2CarModel, &model::AICarModel::aiDetectionCarEnable, value);
}

QCoro::Task<void> AiDetectionSwitches::setVehicleEnabled(bool enabled) {
  AppDeviceAiDetectionState& state = logic_.state();
  if (state.vehicleSwitchLoading.value()) co_return;
  auto self = core::guard(&logic_);
  const DevicePtr device = logic_.currentDevice();
  auto* provider = aiSwitchSettings();
  if (!device || !provider) co_return;
  const std::optional<bool> old = device->aiDetectionCarEnable.value();
  state.vehicleSwitchLoading.set(true);
  const bool ok = co_await provider->setAIVehicleDetectionEnable(device, enabled ? 1 : 0);
  CORE_GUARD_OR_RETURN(self);
  if (ok) {
    _syncVehicleEnable(device, enabled);
    if (enabled) {
      co_await loadVehicleDetectionParams();
      CORE_GUARD_OR_RETURN(self);
    }
    saySwitch(kSaved);
  } else {
    _syncVehicleEnable(device, old);
    saySwitch(kOperationFailed);
  }
  logic_.state().vehicleSwitchLoading.set(false);
}

QCoro::Task<void> AiDetectionSwitches::loadVehicleDetectionParams() {
  auto self = core::guard(&logic_);
  const int token = logic_.loadToken();
  const DevicePtr device = logic_.currentDevice();
  auto* provider = aiSwitchSettings();
  if (!device || !provider) co_return;
  const std::string id = device->id;
  const model::IDeviceSettingProvider::OptionalJsonMap params = co_await provider->getAIVehicleDetectionParams(device);
  CORE_GUARD_OR_RETURN(self);
  if (!logic_._isCurrentRequest(token, id)) co_return;
  nlohmann::json object = nlohmann::json::object();
  if (params)
    for (const auto& [key, value] : *params) object[key] = value;
  auto parsed = model::AICarModel::fromJson(object);
  if (!parsed) {
    saySwitch(kSwitchFetching);
    co_return;
  }
  logic_._assignV2DetectionModel(device, Kind::v2Vehicle, object);
}

}  // namespace pages
