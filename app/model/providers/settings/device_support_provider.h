// DeviceSupportProvider: the cloud's add-code check and the device password kept in
// plain form (protected by the value store).
#pragma once

#include "model/interface/i_small_providers.h"

namespace model {

class DeviceSupportProvider : public IDeviceSupportProvider {
 public:
  // True when the cloud accepts the code (answer 200 with "code" 200), false when it
  // refuses it, none with nobody signed in or a failed request.
  QCoro::Task<std::optional<bool>> checkAddCode(Json code) override;
  QCoro::Task<std::optional<std::string>> getPlainTextPassword(std::string deviceId) override;
  QCoro::Task<bool> savePlainTextPassword(std::string deviceId, std::string password) override;
};

}  // namespace model
