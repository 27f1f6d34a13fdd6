#include "model/interface/i_config_provider.h"

#include "core/service_locator.h"
#include "model/interface/i_marketing_event_provider.h"
#include "stores/config_manager.h"

namespace model {

std::string toString(DeviceListMode mode) {
  return mode == DeviceListMode::LargeMode ? "DeviceListMode.LargeMode" : "DeviceListMode.SmallMode";
}

QCoro::Task<void> IConfigProvider::init() {
  stores::ConfigManager& config = config_ ? *config_ : stores::ConfigManager::getInstance();
  const stores::AppConfig current = config.currentConfig();
  isAgreePrivacy = current.isOpenedPrivacy;
  isInit.set(current.isOpenedPrivacy);
  if (core::Locator::global().isRegistered<IMarketingEventProvider>()) {
    if (IMarketingEventProvider* marketing = core::tryFind<IMarketingEventProvider>()) {
      co_await marketing->syncTrackingAuthorization();
    }
  }
  deviceListMode.set(current.isThumbail ? DeviceListMode::LargeMode : DeviceListMode::SmallMode);
}

}  // namespace model
