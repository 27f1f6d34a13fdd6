// The provider registration of the main window: one factory per provider interface,
// in a fixed order, each created at the first lookup and made again after the route
// that looked it up is removed. Rows whose provider comes with later work are kept in
// the table without a factory (a lookup answers null until that work fills them).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/service_locator.h"
#include "shell/startup/services/app_provider.h"

namespace shell {

struct ProviderRow {
  std::string interfaceName;
  // Registers the factory; null while the provider does not exist yet.
  std::function<void(core::Locator&, const std::shared_ptr<ISupportDeviceProvider>&)> registerFactory;
};

// The 44 rows in registration order (IConfigProvider twice).
const std::vector<ProviderRow>& providerRows();

class AppProvider final : public IAppProvider {
 public:
  // Starts reading the app information (cached for later readers), then registers
  // every row that has a factory with the global locator.
  void initProviders(std::shared_ptr<ISupportDeviceProvider> supportDeviceProvider) override;
};

}  // namespace shell
