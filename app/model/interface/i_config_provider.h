// The app configuration flags read at start: privacy agreement and the device-list
// layout. The one provider interface with state of its own; ConfigProvider adds none.
#pragma once

#include <QCoroTask>
#include <optional>
#include <string>

#include "core/rx.h"

namespace stores {
class ConfigManager;
}

namespace model {

enum class DeviceListMode { SmallMode, LargeMode };
// "DeviceListMode.SmallMode", "DeviceListMode.LargeMode".
std::string toString(DeviceListMode mode);

class IConfigProvider {
 public:
  static constexpr const char* kTypeName = "IConfigProvider";
  virtual ~IConfigProvider() = default;

  bool isAgreePrivacy = true;
  core::Rx<std::optional<bool>> isInit;
  core::Rx<DeviceListMode> deviceListMode{DeviceListMode::SmallMode};

  // Reads the stored configuration: isAgreePrivacy and isInit take its privacy flag;
  // then, when IMarketingEventProvider is registered with the global locator, awaits
  // its syncTrackingAuthorization; last, the list mode follows its thumbnail switch.
  QCoro::Task<void> init();

 protected:
  // The configuration store read by init (the process-wide one unless given).
  explicit IConfigProvider(stores::ConfigManager* config = nullptr) : config_(config) {}

 private:
  stores::ConfigManager* config_;
};

class ConfigProvider final : public IConfigProvider {
 public:
  static constexpr const char* kTypeName = "ConfigProvider";
  explicit ConfigProvider(stores::ConfigManager* config = nullptr) : IConfigProvider(config) {}
};

}  // namespace model
