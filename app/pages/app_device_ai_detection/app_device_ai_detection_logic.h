// The AI detection tab's controller: the load that reads the selected camera's AI
// detections (the V2 switches, the legacy rules, the V2 parameters, the broadcast voice
// names and the plans), the catalogue and its selection, and the enabled and saving
// state the list shows. Loads may overlap: each is numbered by `_loadToken` and stops at
// its next check once a newer load started or another camera was selected, and only
// the newest clears `aiLoading`.
#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/subscription.h"
#include "core/super_put_controller.h"
#include "model/providers/settings/voice_type.h"
#include "pages/app_device_ai_detection/ai_detection_options.h"
#include "pages/app_device_ai_detection/ai_detection_sensitivity.h"
#include "pages/app_device_ai_detection/ai_detection_switches.h"
#include "pages/app_device_ai_detection/ai_detection_targets.h"
#include "pages/app_device_ai_detection/app_device_ai_detection_state.h"

namespace model {
class AIDetectModel;
class DeviceModel;
}  // namespace model

namespace pages {

class AppDeviceAiDetectionLogic final : public core::SuperPutController<AppDeviceAiDetectionState> {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "AppDeviceAiDetectionLogic";
  using DevicePtr = std::shared_ptr<model::DeviceModel>;

  // The device-management controller must be registered already.
  AppDeviceAiDetectionLogic();
  ~AppDeviceAiDetectionLogic() override;

  void onInit() override;
  void onClose() override;

  DevicePtr currentDevice() const;
  QCoro::Task<void> loadData();

  void selectDetection(const DesktopAiDetectionItem& item);
  std::optional<DesktopAiDetectionItem> selectedItem() const;
  bool isDetectionEnabled(const DesktopAiDetectionItem& item) const;
  bool isDetectionSaving(const DesktopAiDetectionItem& item) const;
  // The switch of a list row and of the detail header.
  QCoro::Task<void> setDetectionEnabled(DesktopAiDetectionItem item, bool enabled);
  // "HH:mm - HH:mm" of the type's first plan, or "全天侦测" (translated).
  QString planText(std::optional<model::AiType> type) const;
  int areaCount(std::optional<model::AiType> type) const;

  // Parts the detail cards share.
  std::shared_ptr<model::AIDetectModel> _legacyModelForType(const DevicePtr& device, model::AiType type) const;
  // True when the type's rule is held, reading it from the camera first when missing.
  QCoro::Task<bool> _ensureLegacyModelLoaded(DevicePtr device, model::AiType type);
  bool _assignAiDetectModel(const DevicePtr& device, model::AiType type, const nlohmann::json& rule);
  std::optional<DesktopAiDetectionItem> _itemForAiType(model::AiType type) const;
  std::optional<bool> _v2EnableValue(const DevicePtr& device, DesktopAiDetectionKind kind) const;
  bool _isSmokeSensorEnabled(const DevicePtr& device) const;
  void _setSaving(const std::string& id, bool saving);
  void _setDetailSaving(bool saving);
  void _syncTargetTypeDraft(std::optional<model::AiType> type);
  void _syncTargetTypeDraftByValue(int64_t bits);
  int64_t _targetObjectValue(const DevicePtr& device, model::AiType type) const;
  void _clearTargetTypeDraft();
  bool _isCurrentRequest(int token, const std::string& deviceId) const;
  QCoro::Task<std::optional<nlohmann::json>> _getV2DetectionParams(DevicePtr device, DesktopAiDetectionKind kind);
  void _assignV2DetectionModel(const DevicePtr& device, DesktopAiDetectionKind kind, const nlohmann::json& params);
  // Nothing, "" or "无" → "关闭"; the old spelling of the private-area voice → the new.
  static QString _normalizeBroadcastName(const std::optional<QString>& name);
  // The camera's voice slot of a V2 human or area entry; none for the others.
  static std::optional<model::VoiceType> broadcastSlotOf(DesktopAiDetectionKind kind);

  int loadToken() const { return _loadToken; }
  AiDetectionSwitches& switches() { return *switches_; }
  AiDetectionSensitivity& sensitivity() { return *sensitivity_; }
  AiDetectionTargets& targets() { return *targets_; }
  AiDetectionOptions& options() { return *options_; }

 private:
  QCoro::Task<void> _ensureAiDetectionStatus(DevicePtr device);
  void _buildDetectionItems(const model::DeviceModel& device);
  void _selectFirstAvailableIfNeeded();
  void _syncTargetTypeDraftForItem(const std::optional<DesktopAiDetectionItem>& item);
  QCoro::Task<void> _loadLegacyDetectionData(DevicePtr device, int token);
  QCoro::Task<void> _loadV2DetectionData(DevicePtr device, int token);
  QCoro::Task<void> _loadV2BroadcastContent(DevicePtr device, DesktopAiDetectionItem item);
  QCoro::Task<void> _refreshMotionPlans(DevicePtr device);
  void _resetAllState();
  void _resetVehicleState();

  std::unique_ptr<AiDetectionSwitches> switches_;
  std::unique_ptr<AiDetectionSensitivity> sensitivity_;
  std::unique_ptr<AiDetectionTargets> targets_;
  std::unique_ptr<AiDetectionOptions> options_;
  std::vector<core::Subscription> _deviceModelWorker;
  int _loadToken = 0;
};

}  // namespace pages
