// The pet-feeder hooks of the device list: which pet the feeding chart shows when a
// feeder is loaded, the release of a deleted feeder's pets, and the removal of a
// device's pet event files (the folder <user id>/<device id> under the documents
// root). The device look-up is the device list's; UI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/interface/i_small_providers.h"

namespace stores {
class DeviceManager;
}

namespace model {

class PetProvider final : public IPetProvider {
 public:
  using ModelLookup = std::function<ModelPtr(const std::string& deviceId)>;
  // Over the device list of DeviceProvider and the process-wide DeviceManager.
  PetProvider();
  PetProvider(ModelLookup lookup, stores::DeviceManager& devices);

  QCoro::Task<void> onFeederDeviceLoad(ModelPtr model) override;
  QCoro::Task<std::optional<std::string>> getDeviceEatingChartSelectPet(ModelPtr model);
  QCoro::Task<bool> onFeederDeviceDelete(std::string deviceId) override;
  // Refused (nothing removed) for an id that cannot be one folder name.
  QCoro::Task<void> deleteDevicePetEventsFile(std::string deviceId) override;

 private:
  ModelLookup lookup_;
  stores::DeviceManager* devices_;
};

}  // namespace model
