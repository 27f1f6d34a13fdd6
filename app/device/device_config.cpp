#include "device/device_config.h"

#include <QCoroTask>

#include "engine/encodable_value.h"
#include "platform/channel_call.h"
#include "platform/platform_messenger.h"

namespace device {

DeviceConfig DeviceConfig::getInstance() { return DeviceConfig(platform::platformMessenger()); }

QCoro::Task<DeviceKeyAnswer> DeviceConfig::call(std::string method, std::string first, std::string second) const {
  auto arguments = std::make_unique<engine::EncodableValue>(
      engine::EncodableList{engine::EncodableValue(std::move(first)), engine::EncodableValue(std::move(second))});
  const platform::ChannelReply reply =
      co_await platform::invokeChannel(messenger_, kDeviceKeyChannel, std::move(method), std::move(arguments));
  if (!reply.ok()) co_return DeviceKeyAnswer::failure(reply.code, reply.message);
  if (reply.value.IsNull()) co_return DeviceKeyAnswer::success(std::nullopt);
  if (const auto* text = reply.value.GetIf<std::string>()) co_return DeviceKeyAnswer::success(*text);
  co_return DeviceKeyAnswer::failure("type_error", "the device-key plugin did not answer a text");
}

QCoro::Task<DeviceKeyAnswer> DeviceConfig::encrypt(std::string keyText, std::string password) const {
  return call("encrypt", std::move(keyText), std::move(password));
}

QCoro::Task<DeviceKeyAnswer> DeviceConfig::decrypt(std::string keyText, std::string enciphered) const {
  return call("decrypt", std::move(keyText), std::move(enciphered));
}

QCoro::Task<DeviceKeyAnswer> DeviceConfig::getDeviceKey(std::string userId, std::string accountPassword) const {
  return call("deviceKey", std::move(userId), std::move(accountPassword));
}

QCoro::Task<DeviceKeyAnswer> DeviceConfig::decrypt_old(std::string deviceKey, std::string enciphered) const {
  return call("decrypt_old", std::move(deviceKey), std::move(enciphered));
}

}  // namespace device
