// The device provider's service operations besides the cloud state: whether a 4G
// camera's data plan is bound, the joint-purchase flags, the AI voucher status, the
// agent mode of AI companion devices and the privacy position that follows it, the
// stored operations configuration applied to a model, and the removal of a deleted
// device's AI sync record. The device provider holds one and calls it from its hooks
// (docs/account_services.md); UI thread only.
#pragma once

#include <QCoroTask>
#include <functional>
#include <string>
#include <vector>

#include "model/interface/provider_types.h"

namespace model::services {

class DeviceServiceParts {
 public:
  // Reads the agent mode from the device (the companion command 4148; it stores the
  // mode); true when the device answered.
  using AgentModeReader = std::function<QCoro::Task<bool>(ModelPtr)>;
  // The status query of AI companion devices (it refreshes the model's AI fields and
  // stores the app id and platform); by default the registered settings provider's.
  using CompanionStatusQuery = std::function<QCoro::Task<void>(ModelPtr)>;
  explicit DeviceServiceParts(AgentModeReader readAgentMode = sessionAgentModeReader(),
                              CompanionStatusQuery companionStatus = settingsCompanionStatus());

  QCoro::Task<bool> is4GDataFlowBindDevice(std::string deviceId);
  QCoro::Task<bool> getJointPurchaseStatus();
  QCoro::Task<void> requestAiJoyStatus(ModelList models);
  QCoro::Task<bool> getAiDeviceAgentTypeMode(ModelPtr model);
  // The AI car set-up at the AI box: the stored agent record at once, then the box's;
  // without one, a bind when the device reports its AI flag and region.
  // Devices whose agent runs at the outside AI-agent service go to dealJoyInsideDevice
  // (started, not awaited).
  QCoro::Task<void> dealAiCarDevice(ModelPtr model);
  // The agent set-up at the outside AI-agent service (joy_inside_setup.h); a failure
  // is logged and the next load or connect continues from what was stored.
  QCoro::Task<void> dealJoyInsideDevice(ModelPtr model);
  void loadYunYingConfigInfo(const std::string& text);
  QCoro::Task<void> _removeAiFunctionSetSyncRecord(std::string deviceId);

  // The device id split at every run of decimal digits.
  static std::vector<std::string> digitSplit(const std::string& deviceId);
  static AgentModeReader sessionAgentModeReader();
  static CompanionStatusQuery settingsCompanionStatus();

 private:
  AgentModeReader readAgentMode_;
  CompanionStatusQuery companionStatus_;
};

}  // namespace model::services
