#include "pages/app_device_ai_detection/ai_detection_sensitivity.h"

#include <algorithm>

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/ai_detect_model.h"
#include "model/view_model/ai_detect_model_v2.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_ai_detection/app_device_ai_detection_logic.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace ai_detection_sensitivity {
namespace {

using model::AiType;
using Kind = DesktopAiDetectionKind;

constexpr const char* kLevelSaved = shell::trNoop("设置成功");
constexpr const char* kLevelFailed = shell::trNoop("操作失败，请稍后再试");

model::IDeviceSettingProvider* aiLevelSettings() { return core::tryFind<model::IDeviceSettingProvider>(); }

void sayLevel(const char* key) { widgets::showGetSnackBar(shell::trKey(key)); }

int levelOr(const std::optional<int64_t>& level, int fallback) {
  return level ? AiDetectionSensitivity::_safeSensitivity(*level) : fallback;
}

// The kind's model, a new one when there is none, with `level`; an empty enable member
// takes the device's flag. Stored back so that the page redraws.
template <typename Model>
void storeLevel(core::Rx<std::shared_ptr<Model>>& holder, core::Rx<std::optional<int64_t>> Model::*level,
                core::Rx<std::optional<bool>> Model::*enable, const core::Rx<std::optional<bool>>& deviceFlag,
                int value) {
  std::shared_ptr<Model> model = holder.value() ? holder.value() : std::make_shared<Model>();
  ((*model).*level).set(value);
  if (!((*model).*enable).value()) ((*model).*enable).set(deviceFlag.value());
  holder.set(model);
  holder.refresh();
}

}  // namespace
}  // namespace ai_detection_sensitivity

using namespace ai_detection_sensitivity;

int AiDetectionSensitivity::_safeSensitivity(int64_t level) { return static_cast<int>(std::clamp<int64_t>(level, 0, 2)); }

int AiDetectionSensitivity::detectionSensitivity(const DesktopAiDetectionItem& item) const {
  const DevicePtr device = logic_.currentDevice();
  if (!device) return item.kind == Kind::v2Vehicle ? 2 : 1;
  switch (item.kind) {
    case Kind::v2Human: {
      const auto& model = device->aiV2HumanModel.value();
      return model ? levelOr(model->aiDetectionHumanSensitivity.value(), 2) : 2;
    }
    case Kind::v2Pet: {
      const auto& model = device->aiV2PetModel.value();
      return model ? levelOr(model->aiDetectionPetSensitivity.value(), 2) : 2;
    }
    case Kind::v2Package: {
      const auto& model = device->areaPackageModel.value();
      return model ? levelOr(model->aiDetectionPackageSensitivity.value(), 2) : 2;
    }
    case Kind::v2Vehicle: {
      if (vehicleBeforeMove_) return *vehicleBeforeMove_;
      return _safeSensitivity(logic_.state().vehicleSensitivity.value());
    }
    case Kind::v2Area:
    case Kind::smokeSensor: return 1;
    case Kind::legacy: break;
  }
  if (!item.aiType || *item.aiType == AiType::birdDetect) return 1;
  const auto rule = logic_._legacyModelForType(device, *item.aiType);
  return rule ? _safeSensitivity(rule->sensitive.value()) : 2;
}

int AiDetectionSensitivity::shownSensitivity(const DesktopAiDetectionItem& item) const {
  if (item.kind == Kind::v2Vehicle) return _safeSensitivity(logic_.state().vehicleSensitivity.value());
  const auto found = preview_.find(item.id);
  return found != preview_.end() ? found->second : detectionSensitivity(item);
}

void AiDetectionSensitivity::updateDetectionSensitivityDraft(const DesktopAiDetectionItem& item, int level) {
  if (item.kind == Kind::v2Vehicle) {
    if (!vehicleBeforeMove_) vehicleBeforeMove_ = detectionSensitivity(item);
    logic_.state().vehicleSensitivity.set(_safeSensitivity(level));
    return;
  }
  preview_[item.id] = _safeSensitivity(level);
}

QCoro::Task<void> AiDetectionSensitivity::setDetectionSensitivity(DesktopAiDetectionItem item, int level) {
  const int clamped = _safeSensitivity(level);
  preview_.erase(item.id);
  switch (item.kind) {
    case Kind::v2Vehicle: co_await setVehicleSensitivity(clamped); co_return;
    case Kind::v2Human:
    case Kind::v2Pet:
    case Kind::v2Package:
    case Kind::v2Area: co_await setV2DetectionSensitivity(std::move(item), clamped); co_return;
    case Kind::smokeSensor: co_return;
    case Kind::legacy: break;
  }
  if (!item.aiType || *item.aiType == AiType::birdDetect) co_return;
  if (clamped == detectionSensitivity(item)) co_return;
  co_await setLegacySensitivity(*item.aiType, clamped);
}

QCoro::Task<void> AiDetectionSensitivity::setLegacySensitivity(AiType type, int level) {
  AiDetectionSwitches::LegacyEdit edit = [level](model::AIDetectModel& rule) -> std::function<void()> {
    const int64_t old = rule.sensitive.value();
    rule.sensitive.set(level);
    return [&rule, old] { rule.sensitive.set(old); };
  };
  auto change = logic_.switches().editLegacyRule(type, std::nullopt, std::move(edit));
  (void)co_await std::move(change);
}

void AiDetectionSensitivity::_syncV2Sensitivity(const DevicePtr& device, DesktopAiDetectionKind kind, int level) {
  if (!device) return;
  switch (kind) {
    case Kind::v2Human:
      storeLevel(device->aiV2HumanModel, &model::AIHumanModel::aiDetectionHumanSensitivity,
                 &model::AIHumanModel::aiDetectionHumanEnable, device->aiDetectionHumanEnable, level);
      return;
    case Kind::v2Pet:
      storeLevel(device->aiV2PetModel, &model::AIPetModel::aiDetectionPetSensitivity,
                 &model::AIPetModel::aiDetectionPetEnable, device->aiDetectionPetEnable, level);
      return;
    case Kind::v2Package:
      storeLevel(device->areaPackageModel, &model::AreaPackageModel::aiDetectionPackageSensitivity,
                 &model::AreaPackageModel::aiDetectionPackageEnable, device->aiDetectionPackageEnable, level);
      return;
    default: return;
  }
}

QCoro::Task<void> AiDetectionSensitivity::setV2DetectionSensitivity(DesktopAiDetectionItem item, int level) {
  if (item.kind != Kind::v2Human && item.kind != Kind::v2Pet && item.kind != Kind::v2Package) co_return;
  auto self = core::guard(&logic_);
  const DevicePtr device = logic_.currentDevice();
  auto* provider = aiLevelSettings();
  if (!device || !provider) co_return;
  const int old = detectionSensitivity(item);
  if (level == old) {
    _syncV2Sensitivity(device, item.kind, level);
    co_return;
  }
  logic_._setDetailSaving(true);
  bool ok = false;
  if (item.kind == Kind::v2Human) ok = co_await provider->setAIHumanDetectionSensitivity(device, level);
  if (item.kind == Kind::v2Pet) ok = co_await provider->setAIPetDetectionSensitivity(device, level);
  if (item.kind == Kind::v2Package) ok = co_await provider->setAIPackageDetectionSensitivity(device, level);
  CORE_GUARD_OR_RETURN(self);
  _syncV2Sensitivity(device, item.kind, ok ? level : old);
  sayLevel(ok ? kLevelSaved : kLevelFailed);
  logic_._setDetailSaving(false);
}

void AiDetectionSensitivity::_syncVehicleSensitivity(const DevicePtr& device, int level) {
  logic_.state().vehicleSensitivity.set(level);
  if (!device) return;
  storeLevel(device->aiV2CarModel, &model::AICarModel::aiDetectionCarSensitivity,
             &model::AICarModel::aiDetectionCarEnable, device->aiDetectionCarEnable, level);
}

QCoro::Task<void> AiDetectionSensitivity::setVehicleSensitivity(int level) {
  AppDeviceAiDetectionState& state = logic_.state();
  if (state.vehicleSensitivitySaving.value()) co_return;
  auto self = core::guard(&logic_);
  const DevicePtr device = logic_.currentDevice();
  auto* provider = aiLevelSettings();
  const std::optional<int> before = vehicleBeforeMove_;
  vehicleBeforeMove_.reset();
  if (!device || !provider) co_return;
  const auto& car = device->aiV2CarModel.value();
  const int old = car && car->aiDetectionCarSensitivity.value()
                      ? _safeSensitivity(*car->aiDetectionCarSensitivity.value())
                      : before.value_or(_safeSensitivity(state.vehicleSensitivity.value()));
  if (level == old) {
    state.vehicleSensitivity.set(level);
    co_return;
  }
  state.vehicleSensitivitySaving.set(true);
  const bool ok = co_await provider->setAIVehicleDetectionSensitivity(device, level);
  CORE_GUARD_OR_RETURN(self);
  if (ok) {
    _syncVehicleSensitivity(device, level);
    sayLevel(kLevelSaved);
  } else {
    logic_.state().vehicleSensitivity.set(old);
    sayLevel(kLevelFailed);
  }
  logic_.state().vehicleSensitivitySaving.set(false);
}

}  // namespace pages
