// The small providers without state of their own: the app version and the app-variant
// code (from the app information fetched once), the remote push token and the marketing
// events' tracking authorisation.
#pragma once

#include <functional>
#include <optional>

#include "core/result.h"
#include "model/interface/i_marketing_event_provider.h"
#include "model/interface/i_small_providers.h"
#include "platform/app_info.h"

namespace model {

class ClientProvider final : public IClientProvider {
 public:
  using AppInfoSource = std::function<QCoro::Task<core::Result<platform::AppInfo>>()>;
  explicit ClientProvider(AppInfoSource source = [] { return platform::AppInfo::getAppInfo(); })
      : source_(std::move(source)) {}

  QCoro::Task<std::string> getClientVersion() override;
  QCoro::Task<std::string> getClientPushMask() override;

 private:
  QCoro::Task<void> load();
  AppInfoSource source_;
  std::optional<platform::AppInfo> appInfo;
};

// Asks for the platform's eight push components (none on the desktop); the remote push
// token has nowhere to go here.
class PushNotificationProvider final : public IPushNotificationProvider {
 public:
  PushNotificationProvider();
  QCoro::Task<void> pushRemoteToken() override { co_return; }
};

// The marketing events' tracking authorisation: the desktop has no such authorisation
// to take, so there is nothing to bring in step.
class MarketingEventProvider final : public IMarketingEventProvider {
 public:
  QCoro::Task<void> syncTrackingAuthorization() override { co_return; }
};

}  // namespace model
