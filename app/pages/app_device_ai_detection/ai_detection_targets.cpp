#include "pages/app_device_ai_detection/ai_detection_targets.h"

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
namespace ai_detection_targets {
namespace {

using model::AiType;
using Kind = DesktopAiDetectionKind;

constexpr const char* kTargetSaved = shell::trNoop("设置成功");
constexpr const char* kTargetRefused = shell::trNoop("设置失败");
constexpr const char* kTargetFailed = shell::trNoop("操作失败，请稍后再试");
constexpr const char* kNoTarget = shell::trNoop("至少选择一个侦测目标");

model::IDeviceSettingProvider* aiTargetSettings() { return core::tryFind<model::IDeviceSettingProvider>(); }

void sayTarget(const char* key) { widgets::showGetSnackBar(shell::trKey(key)); }

// The `object` member of the area and line rules.
core::Rx<int64_t>* objectOf(model::AIDetectModel* rule) {
  if (auto* area = dynamic_cast<model::AreaIntrusionModel*>(rule)) return &area->object;
  if (auto* line = dynamic_cast<model::CrossBorderModel*>(rule)) return &line->object;
  return nullptr;
}

}  // namespace
}  // namespace ai_detection_targets

using namespace ai_detection_targets;

int64_t AiDetectionTargets::maskOf(std::optional<bool> person, std::optional<bool> car, std::optional<bool> pet) const {
  const AppDeviceAiDetectionState& state = logic_.state();
  return (person.value_or(state.isTargetPersonSelected.value()) ? 1 : 0) |
         (car.value_or(state.isTargetCarSelected.value()) ? 2 : 0) |
         (pet.value_or(state.isTargetPetSelected.value()) ? 4 : 0);
}

QCoro::Task<void> AiDetectionTargets::setTargetType(AiType type, std::optional<bool> person, std::optional<bool> car,
                                                    std::optional<bool> pet) {
  if (type != AiType::areaIntrusion && type != AiType::crossBorder) co_return;
  auto self = core::guard(&logic_);
  const DevicePtr device = logic_.currentDevice();
  if (!device) co_return;
  (void)co_await logic_._ensureLegacyModelLoaded(device, type);
  CORE_GUARD_OR_RETURN(self);
  const int64_t mask = maskOf(person, car, pet);
  if (mask == 0 && logic_._legacyModelForType(device, type)) {
    sayTarget(kNoTarget);
    logic_._syncTargetTypeDraft(type);
    co_return;
  }
  AiDetectionSwitches::LegacyEdit edit = [this, type, mask](model::AIDetectModel& rule) -> std::function<void()> {
    core::Rx<int64_t>* object = objectOf(&rule);
    if (!object) return {};
    const int64_t old = object->value();
    object->set(mask);
    logic_._syncTargetTypeDraft(type);
    return [this, type, object, old] {
      object->set(old);
      logic_._syncTargetTypeDraft(type);
    };
  };
  auto change = logic_.switches().editLegacyRule(type, std::nullopt, std::move(edit));
  (void)co_await std::move(change);
}

QCoro::Task<void> AiDetectionTargets::setV2AreaTargetType(std::optional<bool> person, std::optional<bool> car,
                                                          std::optional<bool> pet) {
  auto self = core::guard(&logic_);
  const DevicePtr device = logic_.currentDevice();
  auto* provider = aiTargetSettings();
  bool listed = false;
  for (const DesktopAiDetectionItem& item : logic_.state().detectionItems.value()) listed = listed || item.kind == Kind::v2Area;
  if (!device || !provider || !listed) co_return;
  if (!device->areaNearbyModel.value()) {
    const std::optional<nlohmann::json> params = co_await logic_._getV2DetectionParams(device, Kind::v2Area);
    CORE_GUARD_OR_RETURN(self);
    if (params && !params->empty()) logic_._assignV2DetectionModel(device, Kind::v2Area, *params);
  }
  const std::shared_ptr<model::AreaNearbyModel> nearby = device->areaNearbyModel.value();
  if (!nearby) co_return;
  const int64_t old = nearby->aiDetectionAreaType.value().value_or(1);
  const int64_t mask = maskOf(person, car, pet);
  if (mask == 0) {
    sayTarget(kNoTarget);
    logic_._syncTargetTypeDraftByValue(old);
    co_return;
  }
  nearby->aiDetectionAreaType.set(mask);
  logic_._syncTargetTypeDraftByValue(mask);
  logic_._setDetailSaving(true);
  provider = aiTargetSettings();
  bool saved = false;
  if (provider) saved = co_await provider->setAIAreaDetectionDetectType(device, mask);
  CORE_GUARD_OR_RETURN(self);
  if (saved) {
    sayTarget(kTargetSaved);
  } else {
    nearby->aiDetectionAreaType.set(old);
    logic_._syncTargetTypeDraftByValue(old);
    sayTarget(kTargetRefused);
  }
  logic_._setDetailSaving(false);
}

bool AiDetectionTargets::supportsTargetFrame(AiType type) {
  switch (type) {
    case AiType::areaIntrusion:
    case AiType::personStay:
    case AiType::illegalParking:
    case AiType::crossBorder:
    case AiType::offPostMonitor:
    case AiType::carRetrograde:
    case AiType::packageDetect:
    case AiType::fireSmokeDetect: return true;
    case AiType::birdDetect:
    case AiType::otherDetect:
    case AiType::electricBicycleDetect: return false;
  }
  return false;
}

bool AiDetectionTargets::isTargetFrameEnabled(AiType type) const {
  const auto rule = logic_._legacyModelForType(logic_.currentDevice(), type);
  return rule && rule->areaframe.value() == 1;
}

QCoro::Task<void> AiDetectionTargets::setTargetFrameEnabled(AiType type, bool enabled) {
  if (!supportsTargetFrame(type)) co_return;
  AiDetectionSwitches::LegacyEdit edit = [enabled](model::AIDetectModel& rule) -> std::function<void()> {
    const int64_t old = rule.areaframe.value();
    rule.areaframe.set(enabled ? 1 : 0);
    return [&rule, old] { rule.areaframe.set(old); };
  };
  auto change = logic_.switches().editLegacyRule(type, std::nullopt, std::move(edit));
  (void)co_await std::move(change);
}

bool AiDetectionTargets::isV2HumanFrameEnabled() const {
  const DevicePtr device = logic_.currentDevice();
  const auto human = device ? device->aiV2HumanModel.value() : nullptr;
  return human && human->aiDetectionHumanFrame.value() == std::optional<bool>(true);
}

bool AiDetectionTargets::isV2HumanTrackEnabled() const {
  const DevicePtr device = logic_.currentDevice();
  const auto human = device ? device->aiV2HumanModel.value() : nullptr;
  return human && human->aiDetectionHumanTrack.value() == std::optional<bool>(true);
}

QCoro::Task<std::shared_ptr<model::AIHumanModel>> AiDetectionTargets::_ensureV2HumanModelLoaded(DevicePtr device) {
  if (!device->aiV2HumanModel.value()) {
    auto self = core::guard(&logic_);
    const std::optional<nlohmann::json> params = co_await logic_._getV2DetectionParams(device, Kind::v2Human);
    CORE_GUARD_OR_RETURN(self, std::shared_ptr<model::AIHumanModel>());
    if (params && !params->empty()) logic_._assignV2DetectionModel(device, Kind::v2Human, *params);
  }
  co_return device->aiV2HumanModel.value();
}

QCoro::Task<void> AiDetectionTargets::setV2HumanFrameEnabled(bool enabled) { co_await setV2HumanFlag(true, enabled); }

QCoro::Task<void> AiDetectionTargets::setV2HumanTrackEnabled(bool enabled) { co_await setV2HumanFlag(false, enabled); }

QCoro::Task<void> AiDetectionTargets::setV2HumanFlag(bool frame, bool enabled) {
  if (logic_.state().detailSaving.value()) co_return;
  auto self = core::guard(&logic_);
  const DevicePtr device = logic_.currentDevice();
  if (!device) co_return;
  const std::shared_ptr<model::AIHumanModel> human = co_await _ensureV2HumanModelLoaded(device);
  CORE_GUARD_OR_RETURN(self);
  auto* provider = aiTargetSettings();
  if (!human || !provider) co_return;
  core::Rx<std::optional<bool>>& member = frame ? human->aiDetectionHumanFrame : human->aiDetectionHumanTrack;
  const bool old = member.value().value_or(false);
  if (old == enabled) co_return;
  member.set(enabled);
  logic_._setDetailSaving(true);
  const int64_t value = enabled ? 1 : 0;
  bool ok = false;
  if (frame) {
    ok = co_await provider->setAIHumanDetectionFrame(device, value);
  } else {
    ok = co_await provider->setAIHumanDetectionTrack(device, value);
  }
  CORE_GUARD_OR_RETURN(self);
  if (ok) {
    sayTarget(kTargetSaved);
  } else {
    member.set(old);
    sayTarget(kTargetFailed);
  }
  logic_._setDetailSaving(false);
}

}  // namespace pages
