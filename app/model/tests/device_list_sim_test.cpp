// The device list with real entries against camsim: the entry's session keeps its
// connected handle across a reload and a removal, and sign-out's clear tears it down.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>
#include <nlohmann/json.hpp>

#include "camsim_fixture.h"
#include "camsim_suite.h"
#include "device/app_p2p_api/app_p2p_api.h"
#include "device/camera_device/camera_device.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/scoped_device_state.h"
#include "engine/engine.h"
#include "model/view_model/device_info.h"
#include "p2p_bridge/p2p_bridge_plugin_c_api.h"
#include "platform/platform_messenger.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace model {
namespace {

using namespace std::chrono_literals;

const char* kFixture = R"({"devices": [
  {"id": "LISTA1", "password": "first-pw"},
  {"id": "LISTB1", "password": "b-pw"}
]})";

class DeviceListSimTest : public testsupport::CamsimSuite {
 protected:
  static void SetUpTestSuite() { startCamsim(nlohmann::json::parse(kFixture)); }

  void SetUp() override {
    ASSERT_TRUE(camsim_);
    P2pBridgePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("P2pBridgePluginCApi")->ref());
    p2p_.emplace(engine_);  // the P2P API listens once the plugin is there
    QTest::qWait(20);
    savedLookup_ = DeviceInfo::wakeUpLookup();
    DeviceInfo::wakeUpLookup() = nullptr;
    devices().setEntryFactory(makeDeviceInfo);
  }
  void TearDown() override {
    devices().clear();
    devices().setEntryFactory(nullptr);
    DeviceInfo::wakeUpLookup() = savedLookup_;
    QTest::qWait(50);
    p2p_.reset();
  }

  static stores::DeviceManager& devices() { return stores::DeviceManager::getInstance(); }

  template <typename T>
  std::optional<T> await(QCoro::Task<T>&& task) {
    auto slot = std::make_shared<std::optional<T>>();
    std::move(task).then([slot](T value) { *slot = std::move(value); });
    if (!QTest::qWaitFor([&] { return slot->has_value(); }, 10000)) return std::nullopt;
    return *slot;
  }

  bool await(QCoro::Task<void>&& task) {
    auto done = std::make_shared<bool>(false);
    std::move(task).then([done] { *done = true; });
    return QTest::qWaitFor([&] { return *done; }, 10000);
  }

  static stores::NewDeviceEntry listed(const std::string& id, const std::string& password) {
    stores::NewDeviceEntry entry;
    entry.id = id;
    entry.password = password;
    entry.name = id;
    entry.type = "IPC";
    entry.model = "C1";
    entry.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    return entry;
  }

  // Connects a P2P handle for the session and logs in with its password.
  std::optional<device::ClientHandle> connect(device::CameraDevice& session) {
    auto& api = device::AppP2PApi::getInstance();
    const auto handle = await(api.clientCreate(session.id, std::nullopt));
    if (!handle || !handle->ok() || !*handle->value) return std::nullopt;
    session.setClientPtr(*handle->value);
    const auto state = await(api.clientConnect(*handle->value, camsim_->initString(), 0, 0));
    if (!state || !state->ok() || *state->value != device::ClientConnectState::CONNECT_STATUS_ONLINE) {
      return std::nullopt;
    }
    session.p2pConnect().setP2PConnectState(*state->value);
    await(session.p2pCommand().setCommandListener());
    const auto client = *handle->value;
    const std::string password = session.password;
    const auto login = await(session.p2pCommand().sendAndWait(
        [client, password]() -> QCoro::Task<bool> {
          const auto ok = co_await device::AppP2PApi::getInstance().clientLogin(client, "admin", password);
          co_return ok.ok() && *ok.value;
        },
        [](int id, const std::vector<uint8_t>&) { return id == 0x6001; }, 30s));
    if (!login || !login->isSuccess) return std::nullopt;
    session.setConnectState(device::CameraConnectState::connected);
    return client;
  }

  // A status request through the session's handle answers.
  bool answers(device::CameraDevice& session) {
    const auto reply = await(session.p2pCommand().writeCgiAndWait(
        "get_status.cgi?", [](int id, const std::vector<uint8_t>&) { return id == 0x6001; }));
    return reply && reply->isSuccess;
  }

  bool sessionClosed(const std::string& id) {
    // The tear-down's channel calls need the event loop: poll the log while it runs.
    return QTest::qWaitFor(
        [&] {
          for (const auto& e : camsim_->readLog()) {
            if (e.value("event", "") == "session_close" && e.value("device", "") == id) return true;
          }
          return false;
        },
        5000);
  }

  engine::Engine engine_;
  std::optional<testsupport::ScopedP2PWorld> p2p_;
  DeviceInfo::WakeUpLookup savedLookup_;
};


TEST_F(DeviceListSimTest, SessionSurvivesAReloadAndClearTearsItDown) {
  auto entry = std::dynamic_pointer_cast<DeviceInfo>(devices().addDevice(listed("LISTA1", "first-pw")));
  ASSERT_TRUE(entry);
  auto session = entry->device();
  ASSERT_TRUE(session);
  EXPECT_EQ(session->password, "first-pw");
  const auto handle = connect(*session);
  ASSERT_TRUE(handle);
  EXPECT_EQ(devices().getDeviceInfoByHandle(*handle), entry);

  // The list is loaded again with a new password: same entry, same session, same handle.
  auto reloaded = devices().addDevice(listed("LISTA1", "second-pw"));
  EXPECT_EQ(reloaded, entry);
  EXPECT_EQ(entry->device(), session);
  EXPECT_EQ(session->password, "second-pw");
  EXPECT_EQ(session->clientPtr(), handle);
  EXPECT_TRUE(answers(*session));

  // Sign-out: every session of the list is torn down and the device sees it go, also
  // when the list held the last reference to the entry.
  const std::weak_ptr<device::CameraDevice> weakSession = session;
  session.reset();
  entry.reset();
  reloaded.reset();
  devices().clear();
  EXPECT_TRUE(devices().getDeviceList().empty());
  EXPECT_TRUE(sessionClosed("LISTA1"));
  if (auto still = weakSession.lock()) {
    EXPECT_TRUE(still->isDestroyed());
  }
}

TEST_F(DeviceListSimTest, RemovingADeviceLeavesItsSessionToTheCaller) {
  auto entry = std::dynamic_pointer_cast<DeviceInfo>(devices().addDevice(listed("LISTB1", "b-pw")));
  ASSERT_TRUE(entry);
  auto session = entry->device();
  ASSERT_TRUE(connect(*session));
  EXPECT_EQ(devices().removeDevice("LISTB1"), entry);
  devices().clear();
  EXPECT_FALSE(session->isDestroyed());
  EXPECT_TRUE(answers(*session));
  entry->destroySession();
  EXPECT_TRUE(QTest::qWaitFor([&] { return session->isDestroyed(); }, 5000));
  EXPECT_TRUE(sessionClosed("LISTB1"));
}

}  // namespace
}  // namespace model
