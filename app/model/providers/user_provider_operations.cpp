// The operations sweep: the tracking record, then the configuration and service
// requests side by side.
#include <QCoroTask>

#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_log_provider.h"
#include "model/providers/user_provider.h"

namespace model {

QCoro::Task<void> UserProvider::fetchOperationCustomConfigData() {
  if (auto* logs = core::tryFind<ILogProvider>()) {
    const std::string now = std::to_string(core::Clock::instance().nowMsSinceEpoch() / 1000);
    core::launch(logs->eventTrackingLog(now, R"({"AdExperimentsEvaluate":"1","AdUserConfig":"1","DeviceVas":"1",)"
                                             R"("UserCustomConfig":"1","UserSystemConfig":"1","DeviceCustomConfig":"1"})"),
                 "eventTrackingLog");
  }
  core::launch(operations_.requestAdExperimentsEvaluate(), "requestAdExperimentsEvaluate");
  core::launch(operations_.requestAdUserConfig(), "requestAdUserConfig");
  core::launch(valueAdded_.requestDeviceVas(), "requestDeviceVas");
  core::launch(valueAdded_.requestDeviceVoucher(), "requestDeviceVoucher");
  core::launch(operations_.requestUserCustomConfig(), "requestUserCustomConfig");
  core::launch(operations_.requestUserSystemConfig(), "requestUserSystemConfig");
  core::launch(operations_.requestDeviceCustomConfig(), "requestDeviceCustomConfig");
  co_return;
}

}  // namespace model
