/*
 * Links the device list to the stored pet choice and the pet event folders. Loading a feeder
 * starts the read of the chosen pet, which is kept per user and device and put into the feeder's
 * chart model. Deleting a device has two independent hooks, one that answers whether it was a
 * feeder and one that removes its folder.
 */
#include "model/providers/device/pet_provider.h"

#include <QCoroTask>
#include <filesystem>

#include "core/coro.h"
#include "device/basis_device.h"
#include "logging/kq_log.h"
#include "model/providers/device/device_provider.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"
#include "stores/key_parts.h"

namespace model {

PetProvider::PetProvider()
    : PetProvider(
          [](const std::string& deviceId) {
            for (const auto& model : DeviceProvider::deviceList())
              if (model && model->id == deviceId) return model;
            return ModelPtr();
          },
          stores::DeviceManager::getInstance()) {}

PetProvider::PetProvider(ModelLookup lookup, stores::DeviceManager& devices)
    : lookup_(std::move(lookup)), devices_(&devices) {}

QCoro::Task<void> PetProvider::onFeederDeviceLoad(ModelPtr model) {
  // Launched and not awaited, so loading the device does not wait for the store.
  core::launch(getDeviceEatingChartSelectPet(std::move(model)), "onFeederDeviceLoad");
  co_return;
}

QCoro::Task<std::optional<std::string>> PetProvider::getDeviceEatingChartSelectPet(ModelPtr model) {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user || !model || model->id.empty()) co_return std::nullopt;
  std::optional<std::string> pet = devices_->getDeviceEatingChartSelectPet(std::to_string(user->id), model->id);
  // An absent choice is set as well and so clears an earlier one. Without a feeder model the pet
  // is still returned.
  if (auto feeder = model->petFeederRxModel.value()) feeder->chartModelShowPetId.set(pet);
  co_return pet;
}

QCoro::Task<bool> PetProvider::onFeederDeviceDelete(std::string deviceId) {
  const ModelPtr model = lookup_ ? lookup_(deviceId) : nullptr;
  if (!model || !model->isPetFeederDevice.value()) co_return false;
  // The desktop client never lists a feeder's pets, so there is nothing to release.
  co_return true;
}

QCoro::Task<void> PetProvider::deleteDevicePetEventsFile(std::string deviceId) {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return;
  // The id becomes the last part of a path that is removed with all its contents, so it must be
  // checked before the path is built.
  if (!stores::isValidKeyPart(deviceId)) {
    KQLog::file("pet events not removed: the device id cannot be a folder name", "API");
    co_return;
  }
  const std::filesystem::path folder = device::BasisDevice::documentsRoot() / std::to_string(user->id) / deviceId;
  // With an error code the file calls report failures here instead of throwing. A folder that does
  // not exist ends the task without a log line.
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) co_return;
  std::filesystem::remove_all(folder, error);
  if (error) KQLog::file("pet events of " + deviceId + " not removed: " + error.message(), "API");
}

}  // namespace model
