/*
 * Registers the session's bus in the global locator on first request and returns that instance
 * while registered.
 */
#include "device/device_event_bus.h"

#include "core/service_locator.h"

namespace device {

DeviceEventBus::~DeviceEventBus() = default;

DeviceEventBus& uiEventBus() {
  auto& locator = core::Locator::global();
  if (auto* bus = locator.tryFind<DeviceEventBus>()) return *bus;
  return locator.put(std::make_shared<DeviceEventBus>());
}

}  // namespace device
