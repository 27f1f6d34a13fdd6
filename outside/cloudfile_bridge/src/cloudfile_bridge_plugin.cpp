/*
 * Turns a channel call into an upload: picks the method's entry, takes the three texts from the
 * arguments, looks up the upload address and starts the uploader. Bad arguments, a missing address
 * and an unreadable file are answered with an error at once; otherwise the answer waits until the
 * upload has finished.
 */
#include "cloudfile_bridge_plugin.h"

#include <array>
#include <string_view>

#include "engine/method_channel.h"
#include "upload_address.h"

namespace cloudfile_bridge {

namespace {

// The methods differ only in this argument, which is also the name of the form field sent to the
// server.
struct UploadMethod {
  std::string_view name;
  const char* targetKey;  // the argument naming where the file goes
};

constexpr std::array<UploadMethod, 2> kMethods = {{
    {"uploadFile", "key"},
    {"upload", "userid"},
}};

// Null if the arguments are no map, the key is missing or its value is no text. The pointer leads
// into `arguments` and is valid only as long as they are.
const std::string* textArgument(const engine::EncodableValue& arguments, const char* key) {
  const auto* map = arguments.GetIf<engine::EncodableMap>();
  const engine::EncodableValue* value = map ? engine::FindKey(*map, key) : nullptr;
  return value ? value->GetIf<std::string>() : nullptr;
}

}  // namespace

void CloudfileBridgePlugin::RegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  auto plugin = std::make_unique<CloudfileBridgePlugin>();
  engine::MethodChannel(registrar->messenger(), kChannel)
      .SetMethodCallHandler(
          [self = plugin.get()](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            self->HandleMethodCall(call, std::move(result));
          });
  registrar->AddPlugin(std::move(plugin));
}

void CloudfileBridgePlugin::HandleMethodCall(const engine::MethodCall& call,
                                             std::unique_ptr<engine::MethodResult> result) {
  const UploadMethod* method = nullptr;
  for (const UploadMethod& candidate : kMethods) {
    if (call.method_name() == candidate.name) method = &candidate;
  }
  if (!method) {
    result->NotImplemented();
    return;
  }
  const std::string* filePath = textArgument(*call.arguments(), "filePath");
  const std::string* target = textArgument(*call.arguments(), method->targetKey);
  const std::string* upToken = textArgument(*call.arguments(), "upToken");
  if (!filePath || !target || !upToken) {
    result->Error("invalid_arguments",
                  std::string("expected a map of texts: filePath, ") + method->targetKey + ", upToken");
    return;
  }
  // Looked up for each call, after the arguments have been checked.
  const UploadAddress address = configuredUploadAddress();
  if (!address.url) {
    result->Error("not_configured", address.error);
    return;
  }
  // Needed twice: by the callback that answers later and by the error below. Only one of them
  // answers, since upload() does not call back when it returns false.
  std::shared_ptr<engine::MethodResult> shared(std::move(result));
  const bool started = uploader_.upload(*address.url, address.extraCaCertificates, *filePath,
                                        {{method->targetKey, *target}, {"upToken", *upToken}},
                                        [shared](bool stored) { shared->Success(engine::EncodableValue(stored)); });
  if (!started) shared->Error("file_unreadable", "cannot read the file " + *filePath);
}

}  // namespace cloudfile_bridge
