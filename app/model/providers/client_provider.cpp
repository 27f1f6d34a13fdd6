/*
 * Answers the version and push mask from app information fetched on first need, and requests the
 * push components when the push provider is built.
 */
#include "model/providers/client_provider.h"

#include "platform/mobile_components.h"

namespace model {

QCoro::Task<void> ClientProvider::load() {
  // Only a successful fetch is kept. After a failure the getter returns an empty text and the next
  // getter fetches again.
  if (appInfo) co_return;
  auto fetch = source_();
  const core::Result<platform::AppInfo> info = co_await fetch;
  if (info.value) appInfo = *info.value;
}

QCoro::Task<std::string> ClientProvider::getClientVersion() {
  auto loaded = load();
  co_await loaded;
  // Empty stands both for a failed fetch and for information without a version.
  co_return appInfo ? appInfo->version.value_or("") : std::string();
}

QCoro::Task<std::string> ClientProvider::getClientPushMask() {
  auto loaded = load();
  co_await loaded;
  co_return appInfo ? appInfo->pushMask.value_or("") : std::string();
}

PushNotificationProvider::PushNotificationProvider() {
  using platform::MobileInterface;
  for (MobileInterface which :
       {MobileInterface::XiaomiPushInterface, MobileInterface::VivoPushInterface, MobileInterface::OppoPushInterface,
        MobileInterface::HuaweiPushInterface, MobileInterface::HonorPushInterface, MobileInterface::GooglePushInterface,
        MobileInterface::GetuiPushInterface, MobileInterface::ApplePushInterface})
    (void)platform::createInstance(which);
}

}  // namespace model
