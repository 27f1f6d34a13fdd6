#include "tdes_cipher_plugin.h"

#include "engine/method_channel.h"
#include "tdes_cipher.h"

namespace tdes_cipher {

namespace {

const std::string* textArgument(const engine::EncodableMap& arguments, const char* name) {
  const engine::EncodableValue* value = engine::FindKey(arguments, name);
  return value ? value->GetIf<std::string>() : nullptr;
}

}  // namespace

void TdesCipherPlugin::RegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  auto plugin = std::make_unique<TdesCipherPlugin>();
  engine::MethodChannel(registrar->messenger(), kChannel)
      .SetMethodCallHandler(
          [self = plugin.get()](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            self->HandleMethodCall(call, std::move(result));
          });
  registrar->AddPlugin(std::move(plugin));
}

void TdesCipherPlugin::HandleMethodCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
  if (call.method_name() != kEncryptMethod) {
    result->NotImplemented();
    return;
  }
  const auto* arguments = call.arguments() ? call.arguments()->GetIf<engine::EncodableMap>() : nullptr;
  const std::string* source = arguments ? textArgument(*arguments, "source") : nullptr;
  const std::string* key = arguments ? textArgument(*arguments, "key") : nullptr;
  if (!source || !key) {
    result->Error("invalid_arguments", "\"source\" and \"key\" must be texts");
    return;
  }
  const auto cipherText = encryptToBase64(*source, *key);
  if (!cipherText) {
    result->Error("invalid_key", "the key must be 24 bytes");
    return;
  }
  result->Success(engine::EncodableValue(*cipherText));
}

}  // namespace tdes_cipher
