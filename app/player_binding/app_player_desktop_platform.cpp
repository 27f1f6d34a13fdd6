#include "player_binding/app_player_desktop_platform.h"

#include <QCoroTask>
#include <limits>

#include "platform/channel_call.h"
#include "platform/platform_messenger.h"

namespace player_binding {
namespace {

std::unique_ptr<AppPlayerDesktopPlatform>& slot() {
  static auto* instance = new std::unique_ptr<AppPlayerDesktopPlatform>;
  return *instance;
}

}  // namespace

AppPlayerDesktopPlatform& AppPlayerDesktopPlatform::instance() {
  auto& current = slot();
  if (!current) current = std::make_unique<MethodChannelAppPlayerDesktop>();
  return *current;
}

void AppPlayerDesktopPlatform::setInstance(std::unique_ptr<AppPlayerDesktopPlatform> implementation) {
  if (implementation) slot() = std::move(implementation);
}

QCoro::Task<PlayerReply> MethodChannelAppPlayerDesktop::invoke(std::string method,
                                                               std::unique_ptr<engine::EncodableValue> arguments) {
  engine::BinaryMessenger* messenger = platform::platformMessenger();
  const platform::ChannelReply reply =
      co_await platform::invokeChannel(messenger, kPlayerChannel, std::move(method), std::move(arguments));
  if (reply.ok()) co_return PlayerReply::success(reply.value);
  co_return PlayerReply::failure(reply.code, reply.message);
}

engine::EncodableValue integerItem(int64_t value) {
  if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
    return engine::EncodableValue(static_cast<int32_t>(value));
  }
  return engine::EncodableValue(value);
}

}  // namespace player_binding
