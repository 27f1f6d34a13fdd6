#include "device/commands/params_command.h"

#include <string>

#include "core/clock.h"
#include "core/coro.h"
#include "platform/shared_reply.h"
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
  if (inFlight_) {
    // Waits on the shared answer itself: the layer may be gone when it comes.
    std::shared_ptr<Answer> answer = inFlight_;
    auto awaiter = Answer::wait(answer);
    std::optional<ParamResult> shared = co_await awaiter;
    co_return shared;
  }
  const int64_t now = nowSeconds();
  const bool due = _paramResultTime == 0 || now - _paramResultTime >= timeInterval.count();
  if (!due) co_return std::optional<ParamResult>(paramResult);  // a copy (g++ 12 moves from a member)
  auto asking = query();
  std::optional<ParamResult> answered = co_await std::move(asking);
  co_return answered;
}

QCoro::Task<std::optional<ParamResult>> ParamsCommand::query() {
  const auto answer = std::make_shared<Answer>();
  inFlight_ = answer;
  const int64_t sentAt = nowSeconds();
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = device.p2pCommand().writeCgiAndWait(
      "get_params.cgi?", [](int cmd, const std::vector<uint8_t>&) { return cmd == kParamsReplyId; }, kParamsQueryWait);
  const CommandResult reply = co_await std::move(pending);
  if (!self) {
    answer->set(ParamResult{});  // the session ended: its waiters get the failure
    co_return ParamResult{};
  }
  inFlight_.reset();
  std::optional<ParamResult> result = ParamResult{};
  if (reply.isSuccess) {
    _paramResultTime = sentAt;
    paramResult = ParamResult::fromReply(reply);
    result = paramResult;
  }
  answer->set(result);
  co_return result;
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
