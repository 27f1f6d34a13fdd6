#include "device_key_plugin.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "device_key_cipher.h"
#include "device_key_settings.h"
#include "engine/method_channel.h"

namespace device_key {
namespace {

using Operation = std::optional<std::string> (*)(const std::string& secret, const std::string& first,
                                                 const std::string& second);

struct MethodRow {
  std::string_view name;
  bool needsSecret;
  Operation operation;
};

constexpr std::array<MethodRow, 4> kMethods{{
    {"encrypt", true, &encrypt},
    {"decrypt", true, &decrypt},
    {"deviceKey", true,
     [](const std::string& secret, const std::string& userId, const std::string& password)
         -> std::optional<std::string> { return deviceKey(secret, userId, password); }},
    {"decrypt_old", false,
     [](const std::string&, const std::string& key, const std::string& text) { return decryptOld(key, text); }},
}};

// The two texts of the argument list; none when it is anything else.
std::optional<std::pair<std::string, std::string>> twoTexts(const engine::EncodableValue* arguments) {
  const auto* list = arguments ? arguments->GetIf<engine::EncodableList>() : nullptr;
  if (!list || list->size() != 2) return std::nullopt;
  const auto* first = (*list)[0].GetIf<std::string>();
  const auto* second = (*list)[1].GetIf<std::string>();
  if (!first || !second) return std::nullopt;
  return std::make_pair(*first, *second);
}

}  // namespace

void DeviceKeyPlugin::RegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  auto plugin = std::make_unique<DeviceKeyPlugin>();
  engine::MethodChannel(registrar->messenger(), kChannel)
      .SetMethodCallHandler(
          [self = plugin.get()](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            self->HandleMethodCall(call, std::move(result));
          });
  registrar->AddPlugin(std::move(plugin));
}

void DeviceKeyPlugin::HandleMethodCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
  for (const MethodRow& row : kMethods) {
    if (row.name != call.method_name()) continue;
    const auto texts = twoTexts(call.arguments());
    if (!texts) {
      result->Error("bad_arguments", "expected a list of two texts");
      return;
    }
    const auto secret = configuredSecret();
    if (row.needsSecret && !secret) {
      result->Error(kNotConfigured, std::string("the device-key secret is not configured: set ") + kSecretVariable);
      return;
    }
    const auto answer = row.operation(secret.value_or(std::string()), texts->first, texts->second);
    result->Success(answer ? engine::EncodableValue(*answer) : engine::EncodableValue());
    return;
  }
  result->NotImplemented();
}

}  // namespace device_key
