#include "device/commands/params_command.h"

#include <string>

#include "core/clock.h"
#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/command_request.h"
#include "device/commands/status_command.h"
#include "device/p2p_device/p2p_command.h"

namespace device {
namespace {

constexpr std::chrono::seconds kParamsQueryWait{5};

int64_t nowSeconds() { return core::Clock::instance().nowMsSinceEpoch() / 1000; }

}  // namespace

QCoro::Task<std::optional<ParamResult>> ParamsCommand::getParams(bool useCache, std::chrono::seconds timeInterval) {
  if (useCache) co_return std::optional<ParamResult>(paramResult);  // a copy (g++ 12 moves from a member)
  const int64_t now = nowSeconds();
  const bool due = _paramResultTime == 0 || now - _paramResultTime >= timeInterval.count();
  if (!due || _isParamsLoading) co_return std::optional<ParamResult>(paramResult);  // a copy (g++ 12 moves from a member)
  _isParamsLoading = true;
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = device.p2pCommand().writeCgiAndWait(
      "get_params.cgi?", [](int cmd, const std::vector<uint8_t>&) { return cmd == kParamsReplyId; }, kParamsQueryWait);
  const CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, ParamResult{});
  _isParamsLoading = false;
  if (!reply.isSuccess) co_return ParamResult{};
  _paramResultTime = now;
  paramResult = ParamResult::fromReply(reply);
  co_return std::optional<ParamResult>(paramResult);  // a copy (g++ 12 moves from a member)
}

QCoro::Task<bool> ParamsCommand::setBootSound(int ctrl) {
  auto self = core::guard(&session());
  // The answer counts only with its result 0: a camera that refuses still answers.
  auto pending = requestMap(session(), "trans_cmd_string.cgi?cmd=4102&command=1&ctrl=" + std::to_string(ctrl) + "&",
                            transCmdFilter("cmd=4102;", "command=1;"));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  co_return resultIsZero(map);
}

}  // namespace device
