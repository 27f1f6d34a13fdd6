/*
 * Sets up and tears down the surroundings of a live page controller, with key-value stores and a
 * key file in a temporary folder. The device manager is a process-wide singleton, so its entry
 * factory and list are set up and emptied around each world's lifetime.
 */
#include "live_logic_world.h"

#include <gtest/gtest.h>

#include "model/view_model/device_info.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"
#include "device/camera_device/camera_device.h"

namespace pages::live_logic_test {

// Members initialise in header order: the folder exists before the stores open in it, and `user`
// comes after the store and protector it takes.
LiveLogicWorld::LiveLogicWorld()
    : settings(core::KvStore::open((dir.path() + "/RUVAppSettings.sqlite").toStdString())),
      preferences(core::KvStore::open((dir.path() + "/preferences.sqlite").toStdString())),
      protector(core::SecretProtector::open((dir.path() + "/secret.key").toStdString())),
      user(preferences.get(), protector) {
  EXPECT_TRUE(user->login(kUserId, "tester", "auth-key"));
  stores::DeviceManager::getInstance().setEntryFactory(model::makeDeviceInfo);
}

LiveLogicWorld::~LiveLogicWorld() {
  // Reset here because members are destroyed only after this body, when the device list is already
  // cleared.
  controller.reset();
  stores::DeviceManager::getInstance().clear();
  stores::DeviceManager::getInstance().setEntryFactory(nullptr);
}

void LiveLogicWorld::listCamera(const std::string& id, int64_t clientPtr, const std::string& password) {
  stores::NewDeviceEntry entry;
  entry.id = id;
  entry.password = password;
  entry.name = id;
  entry.type = "IPC";
  entry.model = "C1";
  // Ids of equal length get equal times: "CAM1" gives 1700000000004.
  entry.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000 + static_cast<int64_t>(id.size()));
  auto added = std::dynamic_pointer_cast<model::DeviceInfo>(stores::DeviceManager::getInstance().addDevice(entry));
  // A failure returns from this function only; the calling test runs on.
  ASSERT_TRUE(added);
  if (clientPtr > 0) added->device()->setClientPtr(clientPtr);
}

AppVideoPreviewLogic& LiveLogicWorld::makeController(player_binding::AppPlayerDesktop* player,
                                                     std::shared_ptr<LiveDeviceDirectory> devices) {
  LivePageServices services;
  services.player = player;
  if (devices) services.devices = std::move(devices);
  services.settingsBox = settings.get();
  services.extensions = extensions;
  services.pageShare = pageShare;
  services.localPlayback = localPlayback;
  // A second call destroys the earlier controller, so references to it dangle.
  controller = std::make_unique<AppVideoPreviewLogic>(services);
  return *controller;
}

}  // namespace pages::live_logic_test
