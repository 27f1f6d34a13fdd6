/*
 * Asks a camera which SIM it uses and has it change over, one request and one awaited reply per
 * operation. Nothing is stored here: each answer goes straight to the caller.
 */
#include "device/commands/control/sim_command.h"

#include <QCoroTask>
#include <memory>

#include "core/coro.h"
#include "device/commands/control/control_request.h"
#include "device/p2p_device/p2p_command.h"

namespace device {
namespace {

constexpr TransCmdId kSwitch{4119, 1};
constexpr TransCmdId kSimInfo{4119, 2};
constexpr TransCmdId kCurrentSim{4119, 3};
constexpr TransCmdId kModifySim{4119, 4};

}  // namespace

QCoro::Task<std::optional<bool>> SimCommand::queryDoubleSimSwitch() {
  // Uses writeAndWait rather than requestTransCmd because the caller has to tell a refused write
  // (none) from a missing reply (false).
  auto pending = writeAndWait(session(), *transCmdText(kSwitch).build(), transCmdReply(kSwitch));
  const WrittenReply answer = co_await std::move(pending);
  if (!answer.wrote) co_return std::nullopt;
  if (!answer.reply.isSuccess) co_return false;
  co_return answer.reply.getMap().value("double_sim_switch") == "1";
}

QCoro::Task<std::optional<ReplyMap>> SimCommand::queryDoubleSimInfo(int sim) {
  return requestTransCmd(session(), kSimInfo, transCmdText(kSimInfo).add("sim", sim));
}

QCoro::Task<std::optional<ReplyMap>> SimCommand::queryCurrentSim() { return requestTransCmd(session(), kCurrentSim); }

QCoro::Task<bool> SimCommand::modifyCurrentSim(int sim) {
  auto pending = requestTransCmd(session(), kModifySim, transCmdText(kModifySim).add("sim", sim));
  const auto map = co_await std::move(pending);
  // Judged by the slot the device echoes, compared as text, not by "result": asking for 1 needs
  // "1" back.
  co_return map && map->value("sim") == std::to_string(sim);
}

}  // namespace device
