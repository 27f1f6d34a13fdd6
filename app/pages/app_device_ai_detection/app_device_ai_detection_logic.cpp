#include "pages/app_device_ai_detection/app_device_ai_detection_logic.h"

#include <algorithm>

#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/settings/voice_type.h"
#include "model/records/plan_model.h"
#include "model/view_model/ai_detect_model.h"
#include "model/view_model/ai_detect_model_v2.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/management/app_device_manage_state.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace app_device_ai_detection_logic {
namespace {

using model::AiType;
using Kind = DesktopAiDetectionKind;

constexpr const char* kAllDay = shell::trNoop("全天侦测");
constexpr const char* kVoiceNone = shell::trNoop("无");
constexpr const char* kVoiceOff = shell::trNoop("关闭");
constexpr const char* kPrivateAreaOld = "私人领域，禁止入内";
constexpr const char* kPrivateAreaNew = "私人区域，禁止入内";
constexpr int64_t kPersonBit = 1;
constexpr int64_t kVehicleBit = 2;
constexpr int64_t kPetBit = 4;

model::IDeviceSettingProvider* aiLoadSettings() { return core::tryFind<model::IDeviceSettingProvider>(); }

nlohmann::json objectOf(const model::JsonMap& map) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : map) object[key] = value;
  return object;
}

bool ruleFlagOn(const core::Rx<int64_t>& flag) { return flag.value() == 1; }

}  // namespace
}  // namespace app_device_ai_detection_logic

using namespace app_device_ai_detection_logic;

AppDeviceAiDetectionLogic::AppDeviceAiDetectionLogic()
    : switches_(std::make_unique<AiDetectionSwitches>(*this)),
      sensitivity_(std::make_unique<AiDetectionSensitivity>(*this)),
      targets_(std::make_unique<AiDetectionTargets>(*this)),
      options_(std::make_unique<AiDetectionOptions>(*this)) {}

AppDeviceAiDetectionLogic::~AppDeviceAiDetectionLogic() { _deviceModelWorker.clear(); }

void AppDeviceAiDetectionLogic::onInit() {
  _deviceModelWorker.clear();
  const auto reload = [this](const auto&) { core::launch(loadData(), "AI detection data"); };
  _deviceModelWorker.push_back(state().deviceModel.listen(reload));
  _deviceModelWorker.push_back(state().manage().selectedDeviceRevision.listen(reload));
  SuperPutController::onInit();
  core::launch(loadData(), "AI detection data");
}

void AppDeviceAiDetectionLogic::onClose() {
  _deviceModelWorker.clear();
  SuperPutController::onClose();
}

AppDeviceAiDetectionLogic::DevicePtr AppDeviceAiDetectionLogic::currentDevice() const {
  const auto& desktop = state().deviceModel.value();
  return desktop ? desktop->device() : nullptr;
}

bool AppDeviceAiDetectionLogic::_isCurrentRequest(int token, const std::string& deviceId) const {
  const DevicePtr device = currentDevice();
  return token == _loadToken && device && device->id == deviceId;
}

QCoro::Task<void> AppDeviceAiDetectionLogic::loadData() {
  auto self = core::guard(this);
  const int token = ++_loadToken;
  const DevicePtr device = currentDevice();
  if (!device) {
    _resetAllState();
    co_return;
  }
  const std::string id = device->id;
  state().aiLoading.set(true);
  co_await _ensureAiDetectionStatus(device);
  CORE_GUARD_OR_RETURN(self);
  if (_isCurrentRequest(token, id)) {
    _buildDetectionItems(*device);
    co_await _loadLegacyDetectionData(device, token);
    CORE_GUARD_OR_RETURN(self);
    if (_isCurrentRequest(token, id)) {
      co_await _loadV2DetectionData(device, token);
      CORE_GUARD_OR_RETURN(self);
      co_await _refreshMotionPlans(device);
      CORE_GUARD_OR_RETURN(self);
      _selectFirstAvailableIfNeeded();
    }
  }
  if (_isCurrentRequest(token, id)) state().aiLoading.set(false);
}

QCoro::Task<void> AppDeviceAiDetectionLogic::_ensureAiDetectionStatus(DevicePtr device) {
  auto self = core::guard(this);
  if (!device->supportAIDetection.value().value_or(false)) {
    auto* provider = aiLoadSettings();
    if (!provider) co_return;
    const bool supported = co_await provider->checkNewAIServiceSupport(device);
    CORE_GUARD_OR_RETURN(self);
    if (!supported) co_return;
  }
  if (auto* provider = aiLoadSettings()) (void)co_await provider->getAIAllDetectionSwitchStatus(device);
}

void AppDeviceAiDetectionLogic::_buildDetectionItems(const model::DeviceModel& device) {
  state().detectionItems.set(buildDetectionItems(device));
  _selectFirstAvailableIfNeeded();
}

void AppDeviceAiDetectionLogic::_selectFirstAvailableIfNeeded() {
  const auto& items = state().detectionItems.value();
  if (items.empty()) {
    state().selectedDetectionId.set(std::nullopt);
    _clearTargetTypeDraft();
    return;
  }
  const auto& selected = state().selectedDetectionId.value();
  const bool listed = selected && std::any_of(items.begin(), items.end(),
                                              [&](const DesktopAiDetectionItem& item) { return item.id == *selected; });
  if (!listed) state().selectedDetectionId.set(items.front().id);
  _syncTargetTypeDraftForItem(selectedItem());
}

QCoro::Task<void> AppDeviceAiDetectionLogic::_loadLegacyDetectionData(DevicePtr device, int token) {
  auto self = core::guard(this);
  const std::string id = device->id;
  const std::vector<DesktopAiDetectionItem> items = state().detectionItems.value();
  for (const DesktopAiDetectionItem& item : items) {
    if (!_isCurrentRequest(token, id)) co_return;
    if (item.kind != Kind::legacy || !item.aiType) continue;
    auto* provider = aiLoadSettings();
    if (!provider) co_return;
    if (*item.aiType == AiType::birdDetect) {
      (void)co_await provider->getAiBirdDetect(device);
      CORE_GUARD_OR_RETURN(self);
      continue;
    }
    const model::JsonMap rule = co_await provider->getAiDetectData(device, static_cast<int>(*item.aiType));
    CORE_GUARD_OR_RETURN(self);
    _assignAiDetectModel(device, *item.aiType, objectOf(rule));
  }
}

QCoro::Task<std::optional<nlohmann::json>> AppDeviceAiDetectionLogic::_getV2DetectionParams(DevicePtr device,
                                                                                           DesktopAiDetectionKind kind) {
  auto* provider = aiLoadSettings();
  if (!provider) co_return std::nullopt;
  model::IDeviceSettingProvider::OptionalJsonMap params;
  switch (kind) {
    case Kind::v2Human: params = co_await provider->getAIHumanDetectionParams(device); break;
    case Kind::v2Vehicle: params = co_await provider->getAIVehicleDetectionParams(device); break;
    case Kind::v2Pet: params = co_await provider->getAIPetDetectionParams(device); break;
    case Kind::v2Package: params = co_await provider->getAIPackageDetectionParams(device); break;
    case Kind::v2Area: params = co_await provider->getAIAreaDetectionParams(device); break;
    case Kind::legacy:
    case Kind::smokeSensor: co_return std::nullopt;
  }
  if (!params) co_return std::nullopt;
  co_return objectOf(*params);
}

void AppDeviceAiDetectionLogic::_assignV2DetectionModel(const DevicePtr& device, DesktopAiDetectionKind kind,
                                                        const nlohmann::json& params) {
  if (!device) return;
  const auto fail = [&](const std::string& message) {
    KQLog::warn("V2 AI parameters not readable: " + message, "AppDeviceAiDetectionLogic");
  };
  switch (kind) {
    case Kind::v2Human: {
      auto parsed = model::AIHumanModel::fromJson(params);
      if (!parsed) return fail(parsed.errorMessage);
      device->aiV2HumanModel.set(*parsed.value);
      device->aiDetectionHumanEnable.set((*parsed.value)->aiDetectionHumanEnable.value());
      return;
    }
    case Kind::v2Vehicle: {
      auto parsed = model::AICarModel::fromJson(params);
      if (!parsed) return fail(parsed.errorMessage);
      device->aiV2CarModel.set(*parsed.value);
      device->aiDetectionCarEnable.set((*parsed.value)->aiDetectionCarEnable.value());
      const auto level = (*parsed.value)->aiDetectionCarSensitivity.value();
      state().vehicleSensitivity.set(level ? static_cast<int>(std::clamp<int64_t>(*level, 0, 2)) : 2);
      return;
    }
    case Kind::v2Pet: {
      auto parsed = model::AIPetModel::fromJson(params);
      if (!parsed) return fail(parsed.errorMessage);
      device->aiV2PetModel.set(*parsed.value);
      device->aiDetectionPetEnable.set((*parsed.value)->aiDetectionPetEnable.value());
      return;
    }
    case Kind::v2Package: {
      auto parsed = model::AreaPackageModel::fromJson(params);
      if (!parsed) return fail(parsed.errorMessage);
      device->areaPackageModel.set(*parsed.value);
      device->aiDetectionPackageEnable.set((*parsed.value)->aiDetectionPackageEnable.value());
      return;
    }
    case Kind::v2Area: {
      auto parsed = model::AreaNearbyModel::fromJson(params);
      if (!parsed) return fail(parsed.errorMessage);
      device->areaNearbyModel.set(*parsed.value);
      device->aiDetectionAreaEnable.set((*parsed.value)->aiDetectionAreaEnable.value());
      return;
    }
    case Kind::legacy:
    case Kind::smokeSensor: return;
  }
}

QCoro::Task<void> AppDeviceAiDetectionLogic::_loadV2DetectionData(DevicePtr device, int token) {
  auto self = core::guard(this);
  const std::string id = device->id;
  const std::vector<DesktopAiDetectionItem> items = state().detectionItems.value();
  bool vehicleMet = false;
  for (const DesktopAiDetectionItem& item : items) {
    if (!item.isV2Hardware()) continue;
    if (!_isCurrentRequest(token, id)) co_return;
    if (item.kind == Kind::v2Vehicle) vehicleMet = true;
    const std::optional<nlohmann::json> params = co_await _getV2DetectionParams(device, item.kind);
    CORE_GUARD_OR_RETURN(self);
    if (!_isCurrentRequest(token, id)) co_return;
    if (params && !params->empty()) _assignV2DetectionModel(device, item.kind, *params);
    co_await _loadV2BroadcastContent(device, item);
    CORE_GUARD_OR_RETURN(self);
  }
  if (!vehicleMet) _resetVehicleState();
}

std::optional<model::VoiceType> AppDeviceAiDetectionLogic::broadcastSlotOf(DesktopAiDetectionKind kind) {
  if (kind == Kind::v2Human) return model::VoiceType::HumanDetection;
  if (kind == Kind::v2Area) return model::VoiceType::VoiceTypeAreaIntrusion;
  return std::nullopt;
}

QCoro::Task<void> AppDeviceAiDetectionLogic::_loadV2BroadcastContent(DevicePtr device, DesktopAiDetectionItem item) {
  auto self = core::guard(this);
  const std::optional<model::VoiceType> voice = broadcastSlotOf(item.kind);
  if (!voice || device->supportVoiceTypedef.value() != 1) {
    state().v2BroadcastContentNames.update([&](auto& names) { names.erase(item.id); });
    co_return;
  }
  auto* provider = aiLoadSettings();
  if (!provider) co_return;
  const model::IDeviceSettingProvider::SoundPtr slot = co_await provider->getVoiceInfo(device, *voice);
  CORE_GUARD_OR_RETURN(self);
  if (!slot) co_return;
  const QString name = slot->isOpen == "1" ? QString::fromStdString(slot->filename) : shell::trKey(kVoiceNone);
  const std::string shown = _normalizeBroadcastName(name).toStdString();
  state().v2BroadcastContentNames.update([&](auto& names) { names[item.id] = shown; });
}

QCoro::Task<void> AppDeviceAiDetectionLogic::_refreshMotionPlans(DevicePtr device) {
  auto self = core::guard(this);
  if (auto* provider = aiLoadSettings()) {
    (void)co_await provider->getMotionAlarmPlan(device);
    CORE_GUARD_OR_RETURN(self);
  }
  const std::vector<DesktopAiDetectionItem> items = state().detectionItems.value();
  for (const DesktopAiDetectionItem& item : items) {
    if (item.kind != Kind::legacy || !item.aiType || *item.aiType == AiType::birdDetect) continue;
    auto* provider = aiLoadSettings();
    if (!provider) co_return;
    (void)co_await provider->getAiMotionAlarmPlan(device, *item.aiType);
    CORE_GUARD_OR_RETURN(self);
    if (*item.aiType != AiType::fireSmokeDetect) continue;
    provider = aiLoadSettings();
    if (!provider) co_return;
    (void)co_await provider->getFireSmokePlan(device, 0);
    CORE_GUARD_OR_RETURN(self);
  }
}

void AppDeviceAiDetectionLogic::_resetVehicleState() {
  state().vehicleSwitchLoading.set(false);
  state().vehicleSensitivitySaving.set(false);
  state().vehicleSensitivity.set(2);
}

void AppDeviceAiDetectionLogic::_resetAllState() {
  state().detectionItems.set({});
  state().selectedDetectionId.set(std::nullopt);
  state().savingDetectionIds.set({});
  state().v2BroadcastContentNames.clear();
  state().detailSaving.set(false);
  _resetVehicleState();
  _clearTargetTypeDraft();
}

void AppDeviceAiDetectionLogic::selectDetection(const DesktopAiDetectionItem& item) {
  state().selectedDetectionId.set(item.id);
  _syncTargetTypeDraftForItem(item);
}

std::optional<DesktopAiDetectionItem> AppDeviceAiDetectionLogic::selectedItem() const {
  const auto& selected = state().selectedDetectionId.value();
  if (!selected) return std::nullopt;
  const auto& items = state().detectionItems.value();
  for (const DesktopAiDetectionItem& item : items)
    if (item.id == *selected) return item;
  if (!items.empty()) return items.front();
  return std::nullopt;
}

std::optional<DesktopAiDetectionItem> AppDeviceAiDetectionLogic::_itemForAiType(AiType type) const {
  for (const DesktopAiDetectionItem& item : state().detectionItems.value())
    if (item.aiType == type) return item;
  return std::nullopt;
}

std::optional<bool> AppDeviceAiDetectionLogic::_v2EnableValue(const DevicePtr& device, DesktopAiDetectionKind kind) const {
  if (!device) return std::nullopt;
  switch (kind) {
    case Kind::v2Human: return device->aiDetectionHumanEnable.value();
    case Kind::v2Vehicle: return device->aiDetectionCarEnable.value();
    case Kind::v2Pet: return device->aiDetectionPetEnable.value();
    case Kind::v2Package: return device->aiDetectionPackageEnable.value();
    case Kind::v2Area: return device->aiDetectionAreaEnable.value();
    case Kind::legacy:
    case Kind::smokeSensor: return std::nullopt;
  }
  return std::nullopt;
}

bool AppDeviceAiDetectionLogic::_isSmokeSensorEnabled(const DevicePtr& device) const {
  const int64_t type = device->fireSmokeType.value();
  return type == 0 || type == 2;
}

bool AppDeviceAiDetectionLogic::isDetectionEnabled(const DesktopAiDetectionItem& item) const {
  const DevicePtr device = currentDevice();
  if (!device) return false;
  if (item.isV2Hardware()) return _v2EnableValue(device, item.kind).value_or(false);
  if (item.kind == Kind::smokeSensor) return _isSmokeSensorEnabled(device);
  if (!item.aiType) return false;
  if (*item.aiType == AiType::birdDetect) return device->birdDetectEnbale.value();
  const std::shared_ptr<model::AIDetectModel> rule = _legacyModelForType(device, *item.aiType);
  if (!rule) return false;
  if (const auto* package = dynamic_cast<const model::PackageDetectModel*>(rule.get()))
    return ruleFlagOn(package->appearEnable) || ruleFlagOn(package->disappearEnable) ||
           ruleFlagOn(package->stayEnable);
  if (const auto* fire = dynamic_cast<const model::FireSmokeDetectModel*>(rule.get())) return ruleFlagOn(fire->fireEnable);
  return ruleFlagOn(rule->enable);
}

bool AppDeviceAiDetectionLogic::isDetectionSaving(const DesktopAiDetectionItem& item) const {
  if (item.kind == Kind::v2Vehicle) return state().vehicleSwitchLoading.value() || state().vehicleSensitivitySaving.value();
  const auto& saving = state().savingDetectionIds.value();
  const auto found = saving.find(item.id);
  return (found != saving.end() && found->second) || state().detailSaving.value();
}

void AppDeviceAiDetectionLogic::_setSaving(const std::string& id, bool saving) {
  if (id.empty()) return;
  state().savingDetectionIds.update([&](auto& map) {
    if (saving)
      map[id] = true;
    else
      map.erase(id);
  });
}

void AppDeviceAiDetectionLogic::_setDetailSaving(bool saving) { state().detailSaving.set(saving); }

std::shared_ptr<model::AIDetectModel> AppDeviceAiDetectionLogic::_legacyModelForType(const DevicePtr& device,
                                                                                     AiType type) const {
  return device ? legacyRule(*device, type) : nullptr;
}

bool AppDeviceAiDetectionLogic::_assignAiDetectModel(const DevicePtr& device, AiType type, const nlohmann::json& rule) {
  return device && assignLegacyRule(*device, type, rule);
}

QCoro::Task<bool> AppDeviceAiDetectionLogic::_ensureLegacyModelLoaded(DevicePtr device, AiType type) {
  if (!device) co_return false;
  if (type == AiType::birdDetect || _legacyModelForType(device, type)) co_return true;
  auto self = core::guard(this);
  auto* provider = aiLoadSettings();
  if (!provider) co_return false;
  const model::JsonMap rule = co_await provider->getAiDetectData(device, static_cast<int>(type));
  CORE_GUARD_OR_RETURN(self, false);
  _assignAiDetectModel(device, type, objectOf(rule));
  co_return _legacyModelForType(device, type) != nullptr;
}

QString AppDeviceAiDetectionLogic::planText(std::optional<AiType> type) const {
  const DevicePtr device = currentDevice();
  if (!device || !type) return {};
  const auto* plans = legacyPlans(*device, *type);
  if (plans && legacyHasPlan(*device, *type) && !plans->empty()) {
    const auto& first = (*plans)[0];
    if (first && !first->startTime.empty() && !first->endTime.empty())
      return QString::fromStdString(first->startTime + " - " + first->endTime);
  }
  return shell::trKey(kAllDay);
}

int AppDeviceAiDetectionLogic::areaCount(std::optional<AiType> type) const {
  const DevicePtr device = currentDevice();
  if (!device || !type) return 0;
  return legacyAreaCount(*device, *type);
}

int64_t AppDeviceAiDetectionLogic::_targetObjectValue(const DevicePtr& device, AiType type) const {
  const std::shared_ptr<model::AIDetectModel> rule = _legacyModelForType(device, type);
  if (const auto* area = dynamic_cast<const model::AreaIntrusionModel*>(rule.get())) return area->object.value();
  if (const auto* line = dynamic_cast<const model::CrossBorderModel*>(rule.get())) return line->object.value();
  return 1;
}

void AppDeviceAiDetectionLogic::_clearTargetTypeDraft() { _syncTargetTypeDraftByValue(0); }

void AppDeviceAiDetectionLogic::_syncTargetTypeDraftByValue(int64_t bits) {
  state().isTargetPersonSelected.set((bits & kPersonBit) != 0);
  state().isTargetCarSelected.set((bits & kVehicleBit) != 0);
  state().isTargetPetSelected.set((bits & kPetBit) != 0);
}

void AppDeviceAiDetectionLogic::_syncTargetTypeDraft(std::optional<AiType> type) {
  const DevicePtr device = currentDevice();
  if (!device || !type || (*type != AiType::areaIntrusion && *type != AiType::crossBorder)) {
    _clearTargetTypeDraft();
    return;
  }
  _syncTargetTypeDraftByValue(_targetObjectValue(device, *type));
}

void AppDeviceAiDetectionLogic::_syncTargetTypeDraftForItem(const std::optional<DesktopAiDetectionItem>& item) {
  const DevicePtr device = currentDevice();
  if (!device || !item) {
    _clearTargetTypeDraft();
    return;
  }
  if (item->kind == Kind::v2Area) {
    const auto& nearby = device->areaNearbyModel.value();
    _syncTargetTypeDraftByValue(nearby ? nearby->aiDetectionAreaType.value().value_or(1) : 1);
    return;
  }
  _syncTargetTypeDraft(item->aiType);
}

QString AppDeviceAiDetectionLogic::_normalizeBroadcastName(const std::optional<QString>& name) {
  if (!name || name->isEmpty() || *name == shell::trKey(kVoiceNone)) return shell::trKey(kVoiceOff);
  if (*name == QString::fromUtf8(kPrivateAreaOld)) return QString::fromUtf8(kPrivateAreaNew);
  return *name;
}

QCoro::Task<void> AppDeviceAiDetectionLogic::setDetectionEnabled(DesktopAiDetectionItem item, bool enabled) {
  co_await switches_->setDetectionEnabled(std::move(item), enabled);
}

}  // namespace pages
