// What the account provider asks of the rest of the process besides the cloud clients
// and the stores: the app information, the wake-up servers, the log upload check and
// the message caches. The process defaults use the real services (stand-ins where the
// service comes later); tests give their own.
#pragma once

#include <QCoroTask>
#include <functional>
#include <string>

#include "core/result.h"
#include "platform/app_info.h"

namespace model {

struct UserProviderServices {
  std::function<QCoro::Task<core::Result<platform::AppInfo>>()> appInfo;
  // A fresh wake-up server client (fresh links, no listeners) and closing both links.
  std::function<void()> reloadWakeServers;
  std::function<void()> closeWakeServers;
  // The log upload check; the flag asks for the Chinese log host (registered within a year).
  std::function<void(bool needUpdateAppLogChina)> checkUploadLog;
  // Message caches of the user (summaries, marks) and read marks past the retention.
  std::function<void(const std::string& uid)> cleanMessages;
  std::function<void(const std::string& uid)> cleanTimeOutReadMessages;
  // The cloud's region-list assets by path (":/..." resources by default); none when missing.
  std::function<std::optional<std::string>(const std::string& path)> loadAsset;

  // The cloud-file plugin's "upload" (file path, user id, upload token).
  std::function<QCoro::Task<core::Result<bool>>(std::string, std::string, std::string)> cloudFileUpload;

  static UserProviderServices processDefaults();
};

}  // namespace model
