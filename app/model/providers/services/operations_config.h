// The operations configuration of the signed-in account: the per-device options
// (applied to the device models as DeviceOperationConfig), the user's custom and
// system configuration, the advertisement switches and experiments. Every request is
// conditional on the tag of the cached answer ("If-None-Match", only when one is
// stored); a new answer replaces the cache, anything else leaves it. A cached text that
// is not JSON counts as absent and is replaced by the next answer. The user custom-
// and system-config requests are shared by callers for the same user while one runs.
// Held by the account provider; UI thread only.
#pragma once

#include <QCoroTask>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "model/interface/provider_types.h"

namespace platform {
template <typename T>
class SharedReply;
struct UserInfo;
}  // namespace platform

namespace model::services {

class OperationsConfig {
 public:
  using Json = nlohmann::json;
  OperationsConfig();
  ~OperationsConfig();

  QCoro::Task<void> requestDeviceCustomConfig();
  QCoro::Task<void> requestUserSystemConfig();
  // True when the service answered with a new configuration or kept the cached one.
  QCoro::Task<bool> requestUserCustomConfig();
  QCoro::Task<void> requestAdUserConfig();
  QCoro::Task<void> requestAdExperimentsEvaluate();

  // A device entry of the device custom configuration applied to its model.
  static void _dealWithYunYingConfigInfo(const Json& entry);
  // The configuration map an entry gives (without the model look-up).
  static Json operationConfigMap(const Json& entry);
  // The settings page of a user custom configuration: 0 or 1, none when it names none.
  static std::optional<int64_t> _systemSettingPageFromUserCustomConfig(const Json& config);
  static int64_t _systemSettingUiFromUserCustomConfig(const Json& config);
  static void _cacheUserSystemSettingUi(const std::string& uid, const Json& config);

 private:
  struct Flight;
  // The requests in flight; shared with the running requests, which may outlive this.
  struct Flights;
  static QCoro::Task<bool> customShared(std::shared_ptr<Flights> flights, std::string uid, std::string authKey);
  static QCoro::Task<void> _requestUserSystemConfig(std::shared_ptr<Flights> flights, std::string uid,
                                                    std::string authKey);
  static QCoro::Task<bool> _requestUserCustomConfig(std::string uid, std::string authKey);
  static QCoro::Task<void> runSystemConfig(std::shared_ptr<Flights> flights, std::string uid, std::string authKey,
                                           std::shared_ptr<Flight> flight);
  static QCoro::Task<void> runCustomConfig(std::shared_ptr<Flights> flights, std::string uid, std::string authKey,
                                           std::shared_ptr<Flight> flight);

  std::shared_ptr<Flights> flights_;
};

}  // namespace model::services
