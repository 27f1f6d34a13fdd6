#include "device/commands/factory_command.h"

#include "core/clock.h"
#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/p2p_device/p2p_command.h"

namespace device {
namespace {

constexpr int kFactoryReplyId = 0x6009;
constexpr std::chrono::seconds kFactoryQueryWait{5};

}  // namespace

QCoro::Task<std::shared_ptr<const FactoryResult>> FactoryCommand::getFactory() {
  if (_factoryResult || _isFactoryLoading) co_return std::shared_ptr<const FactoryResult>(_factoryResult);  // a copy (g++ 12 moves from a member)
  _isFactoryLoading = true;
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = device.p2pCommand().writeCgiAndWait(
      "get_factory_param.cgi?", [](int cmd, const std::vector<uint8_t>&) { return cmd == kFactoryReplyId; },
      kFactoryQueryWait);
  const CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, {});
  _isFactoryLoading = false;
  if (reply.isSuccess) {
    _factoryResultTime = core::Clock::instance().nowMsSinceEpoch() / 1000;
    setFactoryResult(std::make_shared<const FactoryResult>(FactoryResult::fromReply(reply)));
  }
  co_return std::shared_ptr<const FactoryResult>(_factoryResult);  // a copy (g++ 12 moves from a member)
}

void FactoryCommand::setFactoryResult(std::shared_ptr<const FactoryResult> result) {
  _factoryResult = std::move(result);
  P2PBasisDevice& device = session();
  auto record = _factoryResult;
  device.notifyListeners<P2PBasisDevice&, std::shared_ptr<const FactoryResult>>(
      [&device, record](const FactoryListener& listener) { listener(device, record); });
}

}  // namespace device
