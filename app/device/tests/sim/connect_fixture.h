// A camsim of its own per test suite, the P2P bridge plugin on an engine, preferences
// in a temporary folder, identity services that fail at once (so client ids come from
// the preferences and service parameters from the init-string table) and wake-up
// servers nobody listens for. Sessions connect through CameraDevice::connect.
#pragma once

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "await_task.h"
#include "camsim_fixture.h"
#include "camsim_suite.h"
#include "core/kv_store.h"
#include "device/app_p2p_api/app_p2p_api.h"
#include "device/basis_device.h"
#include "device/camera_device/camera_device.h"
#include "device/global_data.h"
#include "device/p2p_device/client_identity_settings.h"
#include "device/scoped_device_state.h"
#include "device/wakeup/device_wakeup_server.h"
#include "engine/engine.h"
#include "p2p_bridge/p2p_bridge_plugin_c_api.h"
#include "platform/platform_messenger.h"
#include "shortened_durations.h"
#include "stores/preferences.h"

namespace device::connect_test {

class ConnectFixture : public testsupport::CamsimSuite {
 protected:
  // Starts camsim with the suite's fixture (called from SetUpTestSuite); the bridge
  // gives up on an unanswered login after 400 ms until stopCamsim.
  static void startCamsim(const nlohmann::json& fixture) {
    testsupport::suiteDurations().emplace(nlohmann::json{{"p2pLoginTimeoutMs", 400}});
    ::setenv("CORVANE_DEVICE_KEY_SECRET", "corvane-test-device-key-secret", 1);
    CamsimSuite::startCamsim(fixture);
  }
  static void stopCamsim() {
    CamsimSuite::stopCamsim();
    testsupport::suiteDurations().reset();
  }
  static void TearDownTestSuite() { stopCamsim(); }

  void SetUp() override {
    ASSERT_TRUE(camsim_);
    ASSERT_TRUE(dir_.isValid());
    store_ = core::KvStore::open(dir_.filePath("prefs.db").toStdString());
    ASSERT_TRUE(store_);
    stores::Preferences::instance().attach(store_.get());
    documentsRoot_.emplace(dir_.filePath("documents").toStdString());
    auto& identity = ClientIdentitySettings::current();
    savedIdentity_ = identity;
    identity.clientIdGlobalUrl = "http://127.0.0.1:1/vuid/";
    identity.clientIdRegionalUrl = "http://127.0.0.1:1/vuid/";
    identity.deviceAuthServiceUrl = "http://127.0.0.1:1/devauth";
    identity.probeServers.clear();
    for (const char* group : {"CONN", "FACT", "WRON", "CACH", "FULL", "ILLE", "MUTE", "AWAY", "NONE", "QXTL", "SIRE",
                              "LITE", "NVRA", "NVRC", "DUAL", "BATT", "CLOK", "GHOS", "MQTT"})
      identity.initStrings[group] = camsim_->initString();
    WakeupSettings wake;
    wake.defaultMasterHost = "127.0.0.1";
    wake.wifiPort = 1;
    wake.mobilePort = 1;
    DeviceWakeUpServer::setSettings(wake);
    P2pBridgePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("P2pBridgePluginCApi")->ref());
    p2p_.emplace(engine_);  // the P2P API listens once the plugin is there
    QTest::qWait(20);
  }

  void TearDown() override {
    for (auto& session : sessions_) await(session->deviceDestroy());
    sessions_.clear();
    DeviceWakeUpServer::dropInstance();
    GlobalData::instance().nvrCurrentData.clear();
    p2p_.reset();  // the session table, the P2P API, the messenger
    documentsRoot_.reset();
    stores::Preferences::instance().attach(nullptr);
    ClientIdentitySettings::current() = savedIdentity_;
    QTest::qWait(10);
  }

  template <typename T>
  std::optional<T> await(QCoro::Task<T>&& task, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    return testsupport::awaitTask(std::move(task), timeout);
  }
  bool await(QCoro::Task<void>&& task, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    return testsupport::awaitTaskVoid(std::move(task), timeout);
  }

  std::shared_ptr<CameraDevice> session(const std::string& id, const std::string& password,
                                        std::string model = "C1", CameraDeviceOptions options = {}) {
    auto made = CameraDevice::create(id, id, password, std::move(model), "1.0", std::move(options));
    made->userid = 7;
    sessions_.push_back(made);
    return made;
  }

  CameraConnectState connect(CameraDevice& device, bool refactoryPwd = true, bool isMqttBind = false) {
    return await(device.connect(refactoryPwd, isMqttBind)).value_or(CameraConnectState::none);
  }

  // The command entries of a device whose text holds `part` (the event loop runs
  // while waiting, so commands not awaited still go out).
  std::vector<nlohmann::json> commandsWith(const std::string& device, const std::string& part, int waitMs = 0) {
    std::vector<nlohmann::json> found;
    auto collect = [&] {
      found.clear();
      for (const auto& entry : camsim_->commands(device))
        if (entry.value("command", "").find(part) != std::string::npos) found.push_back(entry);
      return !found.empty();
    };
    if (waitMs > 0) (void)QTest::qWaitFor(collect, waitMs);  // the caller checks what was found
    else collect();
    return found;
  }

  // Log entries of an event for a device, waiting up to waitMs for the first.
  std::vector<nlohmann::json> events(const std::string& device, const std::string& event, int waitMs = 0) {
    std::vector<nlohmann::json> found;
    auto collect = [&] {
      found.clear();
      for (const auto& entry : camsim_->readLog())
        if (entry.value("device", "") == device && entry.value("event", "") == event) found.push_back(entry);
      return !found.empty();
    };
    if (waitMs > 0) (void)QTest::qWaitFor(collect, waitMs);  // the caller checks what was found
    else collect();
    return found;
  }

  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> store_;
  ClientIdentitySettings savedIdentity_;
  engine::Engine engine_;
  std::optional<testsupport::ScopedDocumentsRoot> documentsRoot_;
  std::optional<testsupport::ScopedP2PWorld> p2p_;
  std::vector<std::shared_ptr<CameraDevice>> sessions_;
};

}  // namespace device::connect_test
