// A suite's fleet over both simulators: cloudsim (the account's list and the wake-up
// servers) and camsim (the devices), started once for the suite, with the real
// device-list provider registered for each test, its sessions pointed at camsim, and
// the account of cloudsim's default fixture signed in. A failed list load, which would
// end the process, is a test failure instead.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <optional>
#include <stdlib.h>
#include <string>
#include <vector>

#include "appinfo_bridge/appinfo_bridge_plugin_c_api.h"
#include "camsim_fixture.h"
#include "cloud_environments.h"
#include "cloudsim_fixture.h"
#include "device/p2p_device/client_identity_settings.h"
#include "device/scoped_device_state.h"
#include "device_key/device_key_plugin_c_api.h"
#include "device_list_world.h"
#include "engine/engine.h"
#include "model/providers/device/device_provider.h"
#include "model/view_model/device_info.h"
#include "p2p_bridge/p2p_bridge_plugin_c_api.h"
#include "platform/user_manager.h"
#include "shell/startup/process_exit.h"
#include "sim_world_settings.h"
#include "stores/device_manager.h"
#include "shortened_durations.h"

namespace widgets::testing {

class CloudFleetTest : public DeviceListTest {
 public:
  // The account of cloudsim's default fixture.
  static constexpr int64_t kOwner = 100001;
  static constexpr const char* kOwnerKey = "ak-owner-7f3c9e21b4";
  static constexpr const char* kWakeAccessKey = "AKwake0123456789";
  static constexpr const char* kWakeSigningKey = "SKwake0123456789";

  // The wake-up server entries of cloudsim's data: the keys, one node per kind.
  static nlohmann::ordered_json wakeupOf(nlohmann::json states) {
    return {{"accessKey", kWakeAccessKey},
            {"signingKey", kWakeSigningKey},
            {"nodes", {{"wifi", 1}, {"mobile", 1}}},
            {"devices", std::move(states)}};
  }
  // One entry of the account's list in cloudsim's data.
  static nlohmann::ordered_json listedDevice(const std::string& id, const std::string& name, const std::string& type,
                                             const std::string& time, const std::string& password) {
    return {{"did", id},
            {"owner", kOwner},
            {"record",
             {{"type", type}, {"time", time}, {"info", {{"nickname", name}, {"autoWakeup", false}, {"password", password}}}}}};
  }

 protected:
  // The cloud's data, and camsim's devices made once cloudsim's wake-up ports are known.
  static void startFleet(nlohmann::ordered_json cloud, const std::function<nlohmann::json(const nlohmann::json& wakeupPorts)>& cameras) {
    ::setenv("CORVANE_DEVICE_KEY_SECRET", "corvane-test-device-key-secret", 1);
    testsupport::CloudsimFixture::Options options;
    options.fixture = std::move(cloud);
    options.listen = {"127.0.0.1"};
    cloud_ = new testsupport::CloudsimFixture(options);
    ASSERT_TRUE(cloud_->started()) << cloud_->error();
    std::string error;
    cam_ = testsupport::CamsimFixture::start(cameras(cloud_->wakeupPorts()), &error).release();
    ASSERT_TRUE(cam_) << error;
  }
  // Ends the fleet and the suite's durations (testsupport::suiteDurations).
  static void stopFleet() {
    delete cam_;
    cam_ = nullptr;
    delete cloud_;
    cloud_ = nullptr;
    testsupport::suiteDurations().reset();
  }
  // `groups`: the id groups (the first four characters of the ids) camsim answers for.
  // `now`: the wall time the clock starts at.
  void setUpFleet(const std::vector<std::string>& groups, const QDateTime& now) {
    DeviceListTest::SetUp();
    clock_.setNow(now);
    savedExit_ = shell::setExitHandler([](int code) { ADD_FAILURE() << "the process would end with " << code; });
    ASSERT_TRUE(cloud_ && cloud_->started());
    ASSERT_TRUE(cam_);
    ASSERT_TRUE(stores::DeviceManager::getInstance().setRegionByCode("1"));
    model::testing::useCloudsim(*cloud_, cache_.path().toStdString(), &kv(), model::testing::testAppInfo());
    ASSERT_TRUE(platform::UserManager::getInstance().login(kOwner, "owner@example.com", kOwnerKey));
    savedLookup_ = model::DeviceInfo::wakeUpLookup();
    model::DeviceInfo::wakeUpLookup() = nullptr;
    stores::DeviceManager::getInstance().setEntryFactory(model::makeDeviceInfo);
    savedIdentity_ = model::testing::pointSessionsAtSims(*cloud_, *cam_, groups.front(), kWakeAccessKey, kWakeSigningKey);
    for (const auto& group : groups) device::ClientIdentitySettings::current().initStrings[group] = cam_->initString();
    P2pBridgePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("P2pBridgePluginCApi")->ref());
    DeviceKeyPluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("DeviceKeyPluginCApi")->ref());
    AppinfoBridgePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("AppinfoBridgePluginCApi")->ref());
    p2p_.emplace(engine_);
    model::DeviceProvider::resetSharedState();
    provider_ = std::make_shared<model::DeviceProvider>();
    locator_->put<model::IDeviceProvider>(provider_);
  }
  void TearDown() override {
    locator_->reset();
    provider_.reset();
    model::DeviceProvider::resetSharedState();
    auto& manager = stores::DeviceManager::getInstance();
    for (const auto& entry : manager.getDeviceList())
      if (auto info = std::dynamic_pointer_cast<model::DeviceInfo>(entry)) info->destroySession();
    model::testing::leaveSimDeviceWorld(p2p_, savedLookup_, savedIdentity_);
    model::testing::leaveCloudsim();
    shell::setExitHandler(savedExit_);
    DeviceListTest::TearDown();
  }

  // Runs the event loop with the clock following along until `done` holds.
  bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    return QTest::qWaitFor(
        [&] {
          clock_.advance(std::chrono::milliseconds(10));
          return done();
        },
        timeoutMs);
  }
  bool finished(QCoro::Task<void> task) {
    auto done = std::make_shared<bool>(false);
    std::move(task).then([done] { *done = true; }, [done](const std::exception&) { *done = true; });
    return waitFor([done] { return *done; });
  }
  ModelPtr model(const std::string& id) const { return provider_->getDeviceModel(id); }

  inline static testsupport::CloudsimFixture* cloud_ = nullptr;
  inline static testsupport::CamsimFixture* cam_ = nullptr;
  engine::Engine engine_;
  std::optional<testsupport::ScopedP2PWorld> p2p_;
  std::shared_ptr<model::DeviceProvider> provider_;
  QTemporaryDir cache_;
  device::ClientIdentitySettings savedIdentity_;
  model::DeviceInfo::WakeUpLookup savedLookup_;
  shell::ExitHandler savedExit_;
};

}  // namespace widgets::testing
