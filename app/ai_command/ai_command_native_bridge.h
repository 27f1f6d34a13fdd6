// The app's end of "app_torvik_desktop/ai_command_pipe": asks the runner to start and
// stop its pipe server, and answers the runner's "handlePipeCommand" with the handler.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ai_command/ai_command_request.h"

namespace QCoro {
template <typename T>
class Task;
}
namespace engine {
class BinaryMessenger;
class EncodableValue;
class MethodCall;
class MethodResult;
}  // namespace engine

namespace ai_command {

inline constexpr const char* kAiCommandPipeChannel = "app_torvik_desktop/ai_command_pipe";
inline constexpr const char* kServiceNotReadyReply =
    R"({"ok":false,"code":"service_not_ready","message":"AI command service is not ready"})";

class AiCommandNativeBridge {
 public:
  using Handler = std::function<QCoro::Task<std::string>(std::string raw)>;

  explicit AiCommandNativeBridge(std::function<engine::BinaryMessenger*()> messenger);

  // Keeps `handler` and installs the channel's call handler; it stays after a stop.
  void configure(Handler handler);
  // The runner's status map as JSON. Throws std::runtime_error when the call fails.
  QCoro::Task<OrderedJson> startServer(std::string pipeName);
  QCoro::Task<OrderedJson> stopServer();

  void handleCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
  // The request text of the call's arguments.
  static std::string readRawCommand(const engine::EncodableValue* arguments);

 private:
  QCoro::Task<OrderedJson> callRunner(std::string method, std::unique_ptr<engine::EncodableValue> arguments);

  std::function<engine::BinaryMessenger*()> messenger_;
  std::shared_ptr<Handler> commandHandler_;
};

// Channel values as JSON (maps with text keys as objects, typed lists as arrays).
OrderedJson encodableToJson(const engine::EncodableValue& value);

}  // namespace ai_command
