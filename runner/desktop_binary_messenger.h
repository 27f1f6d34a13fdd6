// The runner's own messenger over the engine's native messenger: a handler table by
// channel name and one dispatch point, so that a message on a runner channel
// without handler still gets the empty reply.
#pragma once

#include <map>
#include <string>

#include "engine/binary_messenger.h"

namespace runner {

class DesktopBinaryMessenger : public engine::BinaryMessenger {
 public:
  explicit DesktopBinaryMessenger(engine::BinaryMessenger* engine_messenger);
  ~DesktopBinaryMessenger() override;

  void Send(const std::string& channel, const uint8_t* message, size_t message_size,
            engine::BinaryReply reply = nullptr) const override;
  void SetMessageHandler(const std::string& channel, engine::BinaryMessageHandler handler) override;

 private:
  void DispatchIncomingMessage(const std::string& channel, const uint8_t* message, size_t size,
                               engine::BinaryReply reply);

  engine::BinaryMessenger* engine_messenger_;
  std::map<std::string, engine::BinaryMessageHandler> handlers_;
};

}  // namespace runner
