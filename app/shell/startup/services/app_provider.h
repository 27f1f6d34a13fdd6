// The provider registration of the main window's start-up. The providers come with
// later work; the stand-in registers the ones that exist now (the language provider)
// and the supported-device catalogue.
#pragma once

#include <memory>

#include "model/interface/i_config_provider.h"
#include "model/interface/i_support_device_provider.h"

namespace shell {

// The supported-device catalogue and the configuration provider: provider interfaces
// of the data model.
using ISupportDeviceProvider = model::ISupportDeviceProvider;
using TolCamSupportDeviceProvider = model::TolCamSupportDeviceProvider;
using IConfigProvider = model::IConfigProvider;

class IAppProvider {
 public:
  virtual ~IAppProvider() = default;
  // Registers every provider interface with the locator (lazily created).
  virtual void initProviders(std::shared_ptr<ISupportDeviceProvider> supportDeviceProvider) = 0;
};

}  // namespace shell
