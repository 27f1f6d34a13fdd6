#include "device/commands/control/control_request.h"

#include <QCoroTask>

#include <memory>

#include "core/clock.h"
#include "core/coro.h"
#include "device/p2p_device/p2p_command.h"
#include "device/records/record_values.h"
#include "logging/kq_log.h"

namespace device {

CgiBuilder transCmdText(TransCmdId id) {
  CgiBuilder text("trans_cmd_string.cgi");
  text.add("cmd", id.cmd).add(id.verb, id.command);
  return text;
}

ReplyFilter transCmdReply(TransCmdId id, std::string extra) {
  auto both = transCmdFilter("cmd=" + std::to_string(id.cmd) + ";",
                             std::string(id.verb) + "=" + std::to_string(id.command) + ";");
  if (extra.empty()) return both;
  return [both = std::move(both), extra = std::move(extra)](int cmd, const std::vector<uint8_t>& data) {
    if (!both(cmd, data)) return false;
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    return text.find(extra) != std::string_view::npos;
  };
}

namespace {

QCoro::Task<bool> writeNoting(QPointer<CameraDevice> device, std::string text, std::shared_ptr<bool> wrote) {
  if (!device) co_return false;
  auto writing = device->writeCgi(std::move(text));
  *wrote = co_await std::move(writing);
  co_return *wrote;
}

}  // namespace

QCoro::Task<WrittenReply> writeAndWait(CameraDevice& device, std::string text, ReplyFilter filter,
                                       std::chrono::seconds wait) {
  auto self = core::guard(&device);
  auto wrote = std::make_shared<bool>(false);
  std::function<QCoro::Task<bool>()> send = [self, text = std::move(text), wrote] {
    return writeNoting(self, text, wrote);
  };
  auto pending = device.p2pCommand().sendAndWait(std::move(send), std::move(filter), wait);
  CommandResult reply = co_await std::move(pending);
  co_return WrittenReply{*wrote, std::move(reply)};
}

QCoro::Task<std::optional<ReplyMap>> requestTransCmd(CameraDevice& device, TransCmdId id, CgiBuilder text) {
  return requestMap(device, text.build(), transCmdReply(id));
}

QCoro::Task<std::optional<ReplyMap>> requestTransCmd(CameraDevice& device, TransCmdId id) {
  return requestTransCmd(device, id, transCmdText(id));
}

void logReply(std::string_view record, const ReplyMap& map) {
  KQLog::info(std::string(record) + " reply: " + replyMapText(map));
}

int64_t epochMs() { return core::Clock::instance().nowMsSinceEpoch(); }

}  // namespace device
