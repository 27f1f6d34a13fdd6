#include "ai_command/ai_command_native_bridge.h"

#include <QCoroTask>
#include <stdexcept>

#include "core/coro.h"
#include "engine/encodable_value.h"
#include "engine/method_call.h"
#include "engine/method_channel.h"
#include "engine/method_result.h"
#include "logging/kq_log.h"
#include "platform/channel_call.h"

namespace ai_command {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

template <typename List>
OrderedJson arrayOf(const List& list) {
  OrderedJson array = OrderedJson::array();
  for (const auto& item : list) array.push_back(item);
  return array;
}

QCoro::Task<void> answerCommand(std::shared_ptr<AiCommandNativeBridge::Handler> handler, std::string raw,
                                std::shared_ptr<engine::MethodResult> result) {
  try {
    result->Success(EncodableValue(co_await (*handler)(std::move(raw))));
  } catch (const std::exception& error) {
    result->Error("ai_command_failed", error.what());
  }
}

}  // namespace

OrderedJson encodableToJson(const EncodableValue& value) {
  return std::visit(
      [](const auto& item) -> OrderedJson {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
                             std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
          return item;
        } else if constexpr (std::is_same_v<T, engine::EncodableList>) {
          OrderedJson array = OrderedJson::array();
          for (const auto& element : item) array.push_back(encodableToJson(element));
          return array;
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          OrderedJson object = OrderedJson::object();
          for (const auto& [key, element] : item) object[stringForm(encodableToJson(key))] = encodableToJson(element);
          return object;
        } else {
          return arrayOf(item);
        }
      },
      static_cast<const engine::EncodableVariant&>(value));
}

AiCommandNativeBridge::AiCommandNativeBridge(std::function<engine::BinaryMessenger*()> messenger)
    : messenger_(std::move(messenger)) {}

void AiCommandNativeBridge::configure(Handler handler) {
  commandHandler_ = handler ? std::make_shared<Handler>(std::move(handler)) : nullptr;
  engine::BinaryMessenger* messenger = messenger_ ? messenger_() : nullptr;
  if (!messenger) return;
  engine::MethodChannel(messenger, kAiCommandPipeChannel)
      .SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        handleCall(call, std::move(result));
      });
}

void AiCommandNativeBridge::handleCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
  if (call.method_name() != "handlePipeCommand") {
    KQLog::warn("unknown AI command native method: " + call.method_name() + "\n");
    result->NotImplemented();
    return;
  }
  std::string raw = readRawCommand(call.arguments());
  if (!commandHandler_) {
    result->Success(EncodableValue(kServiceNotReadyReply));
    return;
  }
  core::launch(answerCommand(commandHandler_, std::move(raw), std::shared_ptr<engine::MethodResult>(std::move(result))),
               "AI command");
}

std::string AiCommandNativeBridge::readRawCommand(const EncodableValue* arguments) {
  if (!arguments || arguments->IsNull()) return {};
  if (const auto* text = arguments->GetIf<std::string>()) return *text;
  if (const auto* map = arguments->GetIf<EncodableMap>()) {
    const auto found = map->find(EncodableValue("request"));
    if (found != map->end() && !found->second.IsNull()) return stringForm(encodableToJson(found->second));
  }
  return stringForm(encodableToJson(*arguments));
}

QCoro::Task<OrderedJson> AiCommandNativeBridge::callRunner(std::string method,
                                                           std::unique_ptr<EncodableValue> arguments) {
  const platform::ChannelReply reply = co_await platform::invokeChannel(
      messenger_ ? messenger_() : nullptr, kAiCommandPipeChannel, method, std::move(arguments));
  switch (reply.kind) {
    case platform::ChannelReply::Kind::Success:
      co_return reply.value.IsNull() ? OrderedJson::object() : encodableToJson(reply.value);
    case platform::ChannelReply::Kind::Error:
      throw std::runtime_error("PlatformException(" + reply.code + ", " + reply.message + ")");
    case platform::ChannelReply::Kind::NotImplemented:
      break;
  }
  throw std::runtime_error("MissingPluginException(No implementation found for method " + method + " on channel " +
                           kAiCommandPipeChannel + ")");
}

QCoro::Task<OrderedJson> AiCommandNativeBridge::startServer(std::string pipeName) {
  auto arguments = std::make_unique<EncodableValue>(EncodableMap{
      {EncodableValue("pipeName"), EncodableValue(std::move(pipeName))},
      {EncodableValue("timeoutMs"), EncodableValue(int32_t{30000})}});
  return callRunner("startServer", std::move(arguments));
}

QCoro::Task<OrderedJson> AiCommandNativeBridge::stopServer() { return callRunner("stopServer", nullptr); }

}  // namespace ai_command
