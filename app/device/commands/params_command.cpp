#include "device/commands/params_command.h"

#include <string>

#include "core/clock.h"
#include "core/coro.h"
#include "device/camera_device/camera_device.h"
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
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = device.p2pCommand().writeCgiAndWait(
      "trans_cmd_string.cgi?cmd=4102&command=1&ctrl=" + std::to_string(ctrl) + "&",
      [](int cmd, const std::vector<uint8_t>& data) {
        if (cmd != kTransCmdReplyId) return false;
        const std::string text(data.begin(), data.end());
        return text.find("cmd=4102;") != std::string::npos && text.find("command=1;") != std::string::npos;
      },
      kParamsQueryWait);
  const CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  co_return reply.isSuccess;
}

}  // namespace device
