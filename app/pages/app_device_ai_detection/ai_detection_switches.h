// The on/off switches of the AI detection tab: one entry point for a list row's and the
// detail header's switch, dispatched by the entry's kind, with the two ways a change
// reaches the camera. A legacy change rewrites the camera's whole rule, so the rule is
// read first when it is not held, and nothing is sent without one; a refusal puts the
// old values back with "设置失败". A V2 switch moves only with the camera's answer; a
// refusal keeps the old state with "操作失败，请稍后再试".
#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pages/app_device_ai_detection/ai_detection_catalogue.h"

namespace model {
class AIDetectModel;
class DeviceModel;
}  // namespace model

namespace pages {

class AppDeviceAiDetectionLogic;

class AiDetectionSwitches {
 public:
  using DevicePtr = std::shared_ptr<model::DeviceModel>;

  explicit AiDetectionSwitches(AppDeviceAiDetectionLogic& logic) : logic_(logic) {}

  QCoro::Task<void> setDetectionEnabled(DesktopAiDetectionItem item, bool enabled);
  QCoro::Task<void> setLegacyEnabled(model::AiType type, bool enabled);
  QCoro::Task<void> setV2DetectionEnabled(DesktopAiDetectionItem item, bool enabled);
  QCoro::Task<void> setVehicleEnabled(bool enabled);
  QCoro::Task<void> loadVehicleDetectionParams();
  QCoro::Task<void> setBirdDetectEnabled(bool enabled);
  QCoro::Task<void> setPackageAllEnabled(bool enabled);
  // The fire half (0) or the smoke half (1) of the fire rule; switching fire on asks
  // first and turns full-colour night vision on.
  QCoro::Task<void> setFireSubEnabled(int half, bool enabled);
  QCoro::Task<void> setSmokeSensorEnabled(bool enabled);
  // The question before fire detection goes on (true: confirmed); tests answer it.
  void setFireQuestion(std::function<QCoro::Task<std::optional<bool>>()> ask) { askFire_ = std::move(ask); }
  // The sensor code for the sensor's state with the other half of `current` kept.
  static int64_t smokeSensorCode(int64_t current, bool sensorOn);

  // One change of a legacy rule: `edit` writes the new values into the rule (the page
  // shows them at once) and answers what puts the old ones back. The rule is read first
  // when it is not held, and nothing goes out without one. The indicator is the entry of
  // `savingId` in savingDetectionIds, or detailSaving without one; a refusal undoes the
  // edit with "设置失败". True when the camera took it.
  using LegacyEdit = std::function<std::function<void()>(model::AIDetectModel&)>;
  QCoro::Task<bool> editLegacyRule(model::AiType type, std::optional<std::string> savingId, LegacyEdit edit);
  // Sends the held rule of the type; false without one.
  QCoro::Task<bool> _saveAiDetectData(DevicePtr device, model::AiType type);
  void _syncV2Enable(const DevicePtr& device, DesktopAiDetectionKind kind, std::optional<bool> value);
  void _syncVehicleEnable(const DevicePtr& device, std::optional<bool> value);
  QCoro::Task<void> _prepareFireNightVision(DevicePtr device);

 private:
  AppDeviceAiDetectionLogic& logic_;
  std::function<QCoro::Task<std::optional<bool>>()> askFire_;
};

}  // namespace pages
