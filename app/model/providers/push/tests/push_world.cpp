/*
 * Builds the surroundings a push channel needs in a test and lets the test steer and observe them.
 * SetUp signs a user in on the base fixture's stores, and services() then hands out callbacks that
 * read the fixture's fields or append to one shared record. A test changes the fields, runs the
 * channel and compares the record or the stored preferences.
 */
#include "push_world.h"

#include "model/view_model/device_enums.h"
#include "stores/key_catalog.h"

namespace model::push::testing {

void PushTest::SetUp() {
  StoreTest::SetUp();
  signOut();
  ASSERT_TRUE(platform::UserManager::getInstance().login(kUserId, "owner", kAuthKey));
  info_.pushMask = "CORVANE";
  info_.isDebug = "0";
}

void PushTest::TearDown() {
  models_.clear();
  StoreTest::TearDown();
}

PushChannelServices PushTest::services() {
  PushChannelServices services;
  services.settings = settings_;
  // Callbacks that capture `this` read the field when they are called, so a change to info_,
  // pushMask_ or models_ after services() still takes effect. They must not be called once the
  // fixture is gone.
  services.appInfo = [this]() -> QCoro::Task<core::Result<platform::AppInfo>> {
    core::Result<platform::AppInfo> result;
    result.value = info_;
    co_return result;
  };
  services.signedInUser = []() -> std::optional<SignedInUser> { return SignedInUser{kUserId, kAuthKey}; };
  services.clientPushMask = [this]() -> QCoro::Task<std::string> { co_return std::string(pushMask_); };
  services.deviceProviderRegistered = [this] { return providerRegistered_; };
  services.devices = [this] { return models_; };
  services.deviceModel = [this](const std::string& id) -> ModelPtr {
    for (const ModelPtr& model : models_) {
      if (model->id == id) return model;
    }
    return nullptr;
  };
  // Captured by value as a shared pointer: the recording callbacks keep the record alive
  // themselves and do not touch the fixture.
  auto recorded = recorded_;
  services.connectDevice = [recorded](ModelPtr model) -> QCoro::Task<void> {
    recorded->connects.push_back(model->id);
    model->connectState.set(DeviceConnectState::connected);
    co_return;
  };
  services.updateDeviceCloud = [recorded](std::string id) -> QCoro::Task<bool> {
    recorded->cloudUpdates.push_back(id);
    co_return true;
  };
  services.updateDeviceInfo = [recorded](ModelPtr model, std::string item) -> QCoro::Task<bool> {
    recorded->infoUpdates.emplace_back(model->id, item);
    co_return true;
  };
  services.checkUploadLog = [recorded] { ++recorded->logUploads; };
  services.setUserRegisterTimestamp = [recorded](std::string, std::string ms) -> QCoro::Task<bool> {
    recorded->registerTimes.push_back(ms);
    co_return true;
  };
  return services;
}

ModelPtr PushTest::addModel(const std::string& id) {
  auto model = std::make_shared<DeviceModel>(id, nullptr);
  models_.push_back(model);
  return model;
}

std::string PushTest::stored(const std::string& key) {
  return kv().getString(key).value_or("");
}

}  // namespace model::push::testing
