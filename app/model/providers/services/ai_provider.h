// The account side of the AI companion devices: the log-in at the AI-box service,
// binding and unbinding devices there, the agent record of a device, the user's AI
// service region and factory name, the spoken language of a device type, and the
// function-set sync records. Registered as IAiProvider; UI thread only.
#pragma once

#include <memory>

#include "model/interface/i_small_providers.h"
#include "model/providers/services/ai_function_set_sync.h"

namespace model::services {

class AiProvider final : public IAiProvider {
 public:
  explicit AiProvider(AiFunctionSetSyncManager::Store store = AiFunctionSetSyncManager::Store::preferences());

  QCoro::Task<std::optional<bool>> requestAiLogin() override;
  QCoro::Task<bool> unbindUserForAiAccount() override;
  // `device`: the device id as text.
  QCoro::Task<std::optional<bool>> bindAiDevice(Json device) override;
  QCoro::Task<std::shared_ptr<AiAgentModel>> getAiAgentModel(Json device) override;
  // `factoryName`, `region`: texts.
  QCoro::Task<std::optional<bool>> initDeviceRegion(Json factoryName, Json region) override;
  QCoro::Task<std::optional<std::string>> getUserDeviceRegion() override;
  QCoro::Task<std::string> getUserAiFactoryNameValue();
  QCoro::Task<std::string> queryDeviceTypeLanguage(Json deviceType) override;
  QCoro::Task<void> removeDeviceFunctionSetSyncRecord(std::string deviceId) override;

  AiFunctionSetSyncManager& functionSetSyncManager();

 private:
  AiFunctionSetSyncManager::Store store_;
  std::unique_ptr<AiFunctionSetSyncManager> _functionSetSyncManager;
};

}  // namespace model::services
