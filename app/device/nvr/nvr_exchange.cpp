#include "device/nvr/nvr_exchange.h"

#include <QCoroTask>
#include <memory>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/nvr/mixed_encoding.h"
#include "device/p2p_device/command_text.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_log_tag.h"
#include "device/reply_text.h"
#include "logging/kq_log.h"

namespace device {

std::string nvrReplyText(const std::vector<uint8_t>& bytes, NvrReplyDecoding decoding) {
  switch (decoding) {
    case NvrReplyDecoding::utf8: return decodeUtf8Lenient(bytes);
    case NvrReplyDecoding::mixed: return decodeMixedEncoding(bytes);
    case NvrReplyDecoding::bytePerChar: break;
  }
  return decodeLatin1(bytes);
}

QCoro::Task<std::optional<NvrReply>> exchangeNvrJson(CameraDevice& device, NvrExchange exchange) {
  auto self = core::guard(&device);
  const std::string prefix = "nvr id:" + device.id + " ";
  KQLog::file(prefix + "request " + redactForLog(exchange.request), kP2pLogTag);
  auto written = std::make_shared<bool>(false);
  CameraDevice* target = &device;
  std::function<QCoro::Task<bool>()> send = [target, written, request = exchange.request,
                                              timeout = exchange.writeTimeout]() -> QCoro::Task<bool> {
    auto self = core::guard(target);
    auto writing = target->p2pCommand().writeCgiNVR(request, timeout);
    const bool ok = co_await std::move(writing);
    if (self) *written = ok;
    co_return ok;
  };
  ReplyFilter filter = [key = exchange.key](int cmd, const std::vector<uint8_t>& data) {
    return cmd == 0 && nvrReplyHolds(decodeLatin1(data), key);
  };
  auto pending = device.p2pCommand().sendAndWait(std::move(send), std::move(filter), exchange.replyWait);
  const CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  KQLog::file(prefix + "write " + (*written ? "ok" : "failed"), kP2pLogTag);
  if (!reply.isSuccess || !reply.data) co_return std::nullopt;
  NvrReply out;
  out.text = nvrReplyText(*reply.data, exchange.decoding);
  KQLog::file(prefix + "reply " + redactForLog(out.text), kP2pLogTag);
  auto object = parseNvrObject(out.text);
  if (!object) co_return std::nullopt;
  out.object = std::move(*object);
  co_return out;
}

}  // namespace device
