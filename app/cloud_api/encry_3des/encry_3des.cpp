#include "cloud_api/encry_3des/encry_3des.h"

#include <QCoroTask>

#include "engine/encodable_value.h"
#include "platform/channel_call.h"
#include "platform/platform_messenger.h"

namespace cloud_api {

using Result = core::Result<std::optional<std::string>>;

Encry3des::Encry3des(engine::BinaryMessenger* messenger, std::string key)
    : messenger_(messenger), key_(std::move(key)) {}

QCoro::Task<Result> Encry3des::encrypt(std::string source) const {
  if (source.empty()) co_return Result::success(std::nullopt);
  engine::EncodableMap arguments;
  arguments[engine::EncodableValue("source")] = engine::EncodableValue(source);
  arguments[engine::EncodableValue("key")] = engine::EncodableValue(key_);
  engine::BinaryMessenger* messenger = messenger_ ? messenger_ : platform::platformMessenger();
  const platform::ChannelReply reply = co_await platform::invokeChannel(
      messenger, kEncry3desChannel, kEncry3desMethod, std::make_unique<engine::EncodableValue>(std::move(arguments)));
  if (!reply.ok()) co_return Result::failure(reply.code, reply.message);
  const auto* text = reply.value.GetIf<std::string>();
  if (!text) co_return Result::failure("type_error", "the cipher text is not a text");
  co_return Result::success(*text);
}

}  // namespace cloud_api
