// The provider registration of the main window's start-up. The providers come with
// later work; the stand-in registers the ones that exist now (the language provider)
// and the supported-device catalogue's placeholder.
#pragma once

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace shell {

// The supported-device catalogue (a provider interface of later work).
class ISupportDeviceProvider {
 public:
  static constexpr const char* kTypeName = "ISupportDeviceProvider";
  virtual ~ISupportDeviceProvider() = default;
};

// The catalogue the main window hands to the registration; nothing is required of it
// at start.
class TolCamSupportDeviceProvider : public ISupportDeviceProvider {
 public:
  static constexpr const char* kTypeName = "TolCamSupportDeviceProvider";
};

// The stored configuration (privacy consent, thumbnail mode), found through the locator.
class IConfigProvider {
 public:
  static constexpr const char* kTypeName = "IConfigProvider";
  virtual ~IConfigProvider() = default;
  virtual QCoro::Task<void> init() = 0;
};

class IAppProvider {
 public:
  virtual ~IAppProvider() = default;
  // Registers every provider interface with the locator (lazily created).
  virtual void initProviders(std::shared_ptr<ISupportDeviceProvider> supportDeviceProvider) = 0;
};

}  // namespace shell
