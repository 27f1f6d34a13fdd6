// The cloud-file plugin: "uploadFile" {"filePath", "key", "upToken"} and "upload"
// {"filePath", "userid", "upToken"} on channel "app_cloud_file", each answered with
// true when the file was stored at the configured upload address.
#pragma once

#include <memory>

#include "engine/method_call.h"
#include "engine/method_result.h"
#include "engine/plugin_registrar.h"
#include "file_uploader.h"

namespace cloudfile_bridge {

inline constexpr const char* kChannel = "app_cloud_file";

class CloudfileBridgePlugin : public engine::Plugin {
 public:
  static void RegisterWithRegistrar(engine::PluginRegistrar* registrar);

  void HandleMethodCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);

 private:
  FileUploader uploader_;
};

}  // namespace cloudfile_bridge
