// The device-list controller's world against camsim: ConnectFixture's camsim and P2P
// bridge, the device-key plugin, a scripted device provider and recording settings
// provider in the locator, the sync service, a signed-in user, and devices listed in
// the device manager (removed, their sessions destroyed, after each test).
#pragma once

#include <QDateTime>
#include <nlohmann/json.hpp>

#include "connect_fixture.h"
#include "core/secret_protector.h"
#include "core/service_locator.h"
#include "device_key/device_key_plugin_c_api.h"
#include "device_list_world.h"
#include "model/view_model/device_info.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"
#include "widgets/services/device_video_sync_service.h"

namespace widgets::testing {

class DeviceListSimWorld : public device::connect_test::ConnectFixture {
 protected:
  // `groups`: the client-id groups camsim serves (the first letters of the ids).
  void setUpWorld(std::initializer_list<const char*> groups) {
    ConnectFixture::SetUp();
    core::Locator::global().reset();
    for (const char* group : groups) device::ClientIdentitySettings::current().initStrings[group] = camsim_->initString();
    DeviceKeyPluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("DeviceKeyPluginCApi")->ref());
    stores::DeviceManager::getInstance().setEntryFactory(model::makeDeviceInfo);
    core::Locator::global().put<model::IDeviceProvider>(provider_);
    core::Locator::global().put<model::IDeviceSettingProvider>(settings_);
    protector_ = core::SecretProtector::open(dir_.filePath("secret.key").toStdString());
    ASSERT_TRUE(protector_);
    platform::UserManager::getInstance().attach(store_.get(), protector_);
    ASSERT_TRUE(platform::UserManager::getInstance().login(4242, "owner@example.com", "ak-owner"));
    sync_ = &core::Locator::global().put<DeviceVideoSyncService>(std::make_shared<DeviceVideoSyncService>());
  }
  void TearDown() override {
    (void)platform::UserManager::getInstance().logout();
    platform::UserManager::getInstance().attach(nullptr);
    core::Locator::global().reset();
    auto& manager = stores::DeviceManager::getInstance();
    for (const auto& id : listedIds_) {
      if (auto entry = manager.removeDevice(id)) entry->destroySession();
    }
    manager.clearModelMap();
    manager.setEntryFactory(nullptr);
    ConnectFixture::TearDown();
  }

  AppDeviceLogic& putLogic() { return core::Locator::global().put<AppDeviceLogic>(std::make_shared<AppDeviceLogic>()); }
  std::shared_ptr<model::DeviceInfo> listed(const std::string& id, const std::string& password,
                                            const std::string& type) {
    stores::NewDeviceEntry entry;
    entry.id = entry.did = id;
    entry.password = password;
    entry.name = id;
    entry.type = type;
    entry.model = type == "NVR" ? "NVR" : "C1";
    entry.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    listedIds_.push_back(id);
    return std::dynamic_pointer_cast<model::DeviceInfo>(stores::DeviceManager::getInstance().addDevice(entry));
  }
  // A listed device's model with its session connected to camsim; null when the
  // connect fails.
  ModelPtr connected(const std::string& id, const std::string& password, const std::string& type) {
    auto info = listed(id, password, type);
    if (!info || !info->device()) return nullptr;
    auto session = info->device();
    const auto state = await(type == "NVR" ? session->connectNVRDevice() : session->connect(true, false));
    if (state.value_or(device::CameraConnectState::none) != device::CameraConnectState::connected) return nullptr;
    auto model = std::make_shared<model::DeviceModel>(id, info);
    model->onLineStatus.set(model::DeviceOnLineState::online);
    model->connectState.set(model::DeviceConnectState::connected);
    return model;
  }
  // camsim's log lines of an event for devices whose id starts with the prefix.
  std::vector<nlohmann::json> eventsOf(const std::string& prefix, const std::string& event) {
    std::vector<nlohmann::json> found;
    for (const auto& entry : camsim_->readLog())
      if (entry.value("device", "").starts_with(prefix) && entry.value("event", "") == event) found.push_back(entry);
    return found;
  }

  std::vector<std::string> listedIds_;
  std::shared_ptr<ScriptedDeviceProvider> provider_ = std::make_shared<ScriptedDeviceProvider>();
  std::shared_ptr<model::testing::RecordingSettingProvider> settings_ =
      std::make_shared<model::testing::RecordingSettingProvider>();
  DeviceVideoSyncService* sync_ = nullptr;
  std::shared_ptr<const core::SecretProtector> protector_;
};

}  // namespace widgets::testing
