#include "device/commands/command_request.h"

#include <QCoroTask>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/reply_reading.h"
#include "device/p2p_device/p2p_command.h"

namespace device {

ReplyFilter replyIdIs(int cmd) {
  return [cmd](int id, const std::vector<uint8_t>&) { return id == cmd; };
}

ReplyFilter anyReply() {
  return [](int, const std::vector<uint8_t>&) { return true; };
}

ReplyFilter transCmdFilter(std::string cmd, std::string command) {
  return [cmd = std::move(cmd), command = std::move(command)](int id, const std::vector<uint8_t>& data) {
    if (id != kTransCmdId) return false;
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    return text.find(cmd) != std::string_view::npos && text.find(command) != std::string_view::npos;
  };
}

namespace command_request {

std::function<ReplyMap(ReplyMap)> wholeMap() {
  return [](ReplyMap map) { return map; };
}

}  // namespace command_request

QCoro::Task<ReplyMap> replyMapOf(CommandResult reply) {
  auto read = readReply<ReplyMap>(std::move(reply), command_request::wholeMap());
  std::optional<ReplyMap> map = co_await std::move(read);
  co_return map ? std::move(*map) : ReplyMap();
}

QCoro::Task<CommandResult> requestReply(CameraDevice& device, std::optional<std::string> text, ReplyFilter filter,
                                        CommandRequest options) {
  if (!text || text->empty()) co_return CommandResult::unsuccessful();
  auto pending = device.p2pCommand().writeCgiAndWait(
      std::move(*text), std::move(filter), options.replyWait,
      {.needLogin = options.needLogin, .timeout = options.writeTimeout});
  co_return co_await std::move(pending);
}

QCoro::Task<std::optional<ReplyMap>> requestMap(CameraDevice& device, std::optional<std::string> text,
                                                ReplyFilter filter, CommandRequest options) {
  auto self = core::guard(&device);
  auto pending = requestReply(device, std::move(text), std::move(filter), options);
  const CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  if (!reply.isSuccess) co_return std::nullopt;
  auto read = replyMapOf(reply);
  ReplyMap map = co_await std::move(read);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  co_return map;
}

bool resultIsZero(const std::optional<ReplyMap>& map) { return map && map->value("result") == "0"; }

}  // namespace device
