// What the push channel asks of the rest of the process: the app information, the
// signed-in user, the edition's push mask, the device list provider, the device
// settings provider, the log upload and the user provider's register time. The
// process defaults reach the registered providers through their contracts
// (model/interface); tests give recording functions.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/result.h"
#include "model/interface/provider_types.h"
#include "model/providers/push/push_settings.h"
#include "platform/app_info.h"

namespace model::push {

struct SignedInUser {
  int64_t id = 0;
  std::string authKey;  // never logged
};

struct PushChannelServices {
  PushSettings settings;
  std::function<QCoro::Task<core::Result<platform::AppInfo>>()> appInfo;
  std::function<std::optional<SignedInUser>()> signedInUser;
  // ClientProvider.getClientPushMask.
  std::function<QCoro::Task<std::string>()> clientPushMask;
  // The device list provider: whether it is registered, its models, one model, connect.
  std::function<bool()> deviceProviderRegistered;
  std::function<ModelList()> devices;
  std::function<ModelPtr(const std::string& deviceId)> deviceModel;
  std::function<QCoro::Task<void>(ModelPtr model)> connectDevice;
  // IDeviceSettingProvider.updateDeviceCloud / updateDeviceInfo.
  std::function<QCoro::Task<bool>(std::string deviceId)> updateDeviceCloud;
  std::function<QCoro::Task<bool>(ModelPtr model, std::string item)> updateDeviceInfo;
  // LogProvider.checkUploadLog: the log upload the server asked for.
  std::function<void()> checkUploadLog;
  // UserProvider.setUserRegisterTimestamp (milliseconds as decimal text).
  std::function<QCoro::Task<bool>(std::string userId, std::string milliseconds)> setUserRegisterTimestamp;

  static PushChannelServices processDefaults();
};

}  // namespace model::push
