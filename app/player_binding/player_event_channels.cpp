#include "player_binding/player_event_channels.h"

#include <string>

#include "engine/event_stream.h"
#include "platform/platform_messenger.h"

namespace player_binding {

std::unique_ptr<engine::EventStream> subscribePlayerEvents(const PlayerEventChannel& channel,
                                                           std::function<void(const engine::EncodableValue&)> onEvent) {
  engine::BinaryMessenger* messenger = platform::platformMessenger();
  if (messenger == nullptr) return nullptr;
  auto stream = std::make_unique<engine::EventStream>(messenger, channel.name);
  stream->Listen(engine::EncodableValue(std::string(channel.listenArgument)), std::move(onEvent));
  return stream;
}

}  // namespace player_binding
