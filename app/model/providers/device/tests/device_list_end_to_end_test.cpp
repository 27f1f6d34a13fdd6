// The device list, the settings provider and the D004 index together against cloudsim
// and camsim: a list load logs every camera in with the password deciphered from its
// cloud record (and the app log holds none of them), an empty D004 summary has the
// device told its push user through the real settings provider and a camsim session, and
// a sleeping battery camera is watched through cloudsim's wake-up servers.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <map>
#include <stdlib.h>

#include "appinfo_bridge/appinfo_bridge_plugin_c_api.h"
#include "camsim_fixture.h"
#include "cloud_environments.h"
#include "cloudsim_fixture.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "device/p2p_device/client_identity_settings.h"
#include "device/scoped_device_state.h"
#include "device/wakeup/device_wakeup_server.h"
#include "device_key/device_key_plugin_c_api.h"
#include "engine/engine.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "logging/log_coder.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/video/cloud_video_providers.h"
#include "model/providers/video/video_index_common.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "p2p_bridge/p2p_bridge_plugin_c_api.h"
#include "platform/user_manager.h"
#include "sim_world_settings.h"
#include "store_fixture.h"
#include "stores/device_manager.h"
#include "shortened_durations.h"

namespace model {
namespace device_list_end_to_end {

constexpr int64_t kOwner = 100001;
constexpr const char* kOwnerKey = "ak-owner-7f3c9e21b4";
constexpr const char* kEmptySummary = "RSUM04";
constexpr const char* kBattery = "RSUM05";
constexpr const char* kWakeAccessKey = "AKwake0123456789";
constexpr const char* kWakeSigningKey = "SKwake0123456789";

// Each camera's password and the cloud record form that carries it enciphered.
struct Camera {
  const char* id;
  const char* password;
  const char* form;
};
constexpr Camera kCameras[] = {{"RSUM01", "Porch-7kq2", "securityPwd"},
                               {"RSUM02", "Yard-old9x", "encryptionPwd"},
                               {"RSUM03", "Gate-3mzp", "security"},
                               {kEmptySummary, "Shed-5tqw", "securityPwd"}};

nlohmann::ordered_json cloudFixture() {
  auto data = testsupport::CloudsimFixture::defaultFixture();
  data["devices"] = nlohmann::ordered_json::array();
  int day = 1;
  for (const Camera& camera : kCameras) {
    const std::string form = camera.form;
    const nlohmann::json password =
        form == "encryptionPwd"
            ? nlohmann::json{{"plain", camera.password}, {"userid", std::to_string(kOwner)}, {"accountPassword", ""}}
            : nlohmann::json{{"plain", camera.password}, {"key", std::to_string(kOwner)}};
    nlohmann::ordered_json entry = {
        {"did", camera.id},
        {"owner", kOwner},
        {"record",
         {{"type", "IPC"},
          {"time", "2024-03-0" + std::to_string(day++) + " 10:00:00"},
          {"info", {{"nickname", camera.id}, {"autoWakeup", true}}}}},
        {"passwords", {{form, password}}}};
    if (std::string(camera.id) == kEmptySummary)
      entry["cloud"] = {{"licenseKey", "lk-rsum-04"}, {"summary", nlohmann::json::object()}};
    data["devices"].push_back(entry);
  }
  // The battery camera is not woken for the list: its state is watched.
  data["devices"].push_back({{"did", kBattery},
                             {"owner", kOwner},
                             {"record",
                              {{"type", "IPC"},
                               {"time", "2024-03-09 10:00:00"},
                               {"info", {{"nickname", kBattery}, {"autoWakeup", false}}}}},
                             {"passwords", {{"securityPwd", {{"plain", "Bat-8wqe"}, {"key", std::to_string(kOwner)}}}}}});
  data["wakeup"] = {{"accessKey", kWakeAccessKey},
                    {"signingKey", kWakeSigningKey},
                    {"nodes", {{"wifi", 1}, {"mobile", 1}}},
                    {"devices", nlohmann::json::array({{{"did", kBattery}, {"server", "wifi"}, {"node", 0}, {"status", "sleep"}}})}};
  return data;
}

nlohmann::json camsimFixture(int wakeNode) {
  nlohmann::json devices = nlohmann::json::array();
  for (const Camera& camera : kCameras) devices.push_back({{"id", camera.id}, {"password", camera.password}});
  devices.push_back({{"id", kBattery},
                     {"kind", "battery"},
                     {"password", "Bat-8wqe"},
                     {"wake_state", "sleep"},
                     {"wake_node", "127.0.0.1:" + std::to_string(wakeNode)}});
  return {{"devices", devices}};
}

class DeviceListEndToEndTest : public stores::testing::StoreTest {
 protected:
  static void SetUpTestSuite() {
    testsupport::suiteDurations().emplace(nlohmann::json{{"p2pLoginTimeoutMs", 400}});
    ::setenv("CORVANE_DEVICE_KEY_SECRET", "corvane-test-device-key-secret", 1);
    logDir_ = new QTemporaryDir();
    KQLog::init({.folder = logDir_->path().toStdString(), .prefix = "KQLog-"});
    testsupport::CloudsimFixture::Options options;
    options.fixture = cloudFixture();
    options.listen = {"127.0.0.1"};
    cloud_ = new testsupport::CloudsimFixture(options);
    ASSERT_TRUE(cloud_->started()) << cloud_->error();
    std::string error;
    cam_ = testsupport::CamsimFixture::start(camsimFixture(cloud_->wakeupPorts()["wifi"]["nodes"][0].get<int>()), &error)
               .release();
    ASSERT_TRUE(cam_) << error;
  }
  static void TearDownTestSuite() {
    testsupport::suiteDurations().reset();
    KQLog::shutdown();
    delete cam_;
    cam_ = nullptr;
    delete cloud_;
    cloud_ = nullptr;
    delete logDir_;
  }

  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_TRUE(cloud_ && cloud_->started()) << (cloud_ ? cloud_->error() : "no cloudsim");
    ASSERT_TRUE(cam_);
    clock_.setNow(QDateTime::currentDateTime());
    core::Locator::global().reset();
    ASSERT_TRUE(stores::DeviceManager::getInstance().setRegionByCode("1"));
    testing::useCloudsim(*cloud_, cache_.path().toStdString(), &kv(), testing::testAppInfo());
    ASSERT_TRUE(platform::UserManager::getInstance().login(kOwner, "owner@example.com", kOwnerKey));
    savedLookup_ = DeviceInfo::wakeUpLookup();
    DeviceInfo::wakeUpLookup() = nullptr;
    stores::DeviceManager::getInstance().setEntryFactory(makeDeviceInfo);
    documents_.emplace(path("documents"));

    savedIdentity_ = testing::pointSessionsAtSims(*cloud_, *cam_, "RSUM", kWakeAccessKey, kWakeSigningKey);
    P2pBridgePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("P2pBridgePluginCApi")->ref());
    DeviceKeyPluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("DeviceKeyPluginCApi")->ref());
    AppinfoBridgePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("AppinfoBridgePluginCApi")->ref());
    p2p_.emplace(engine_);
    clearVideoIndexCaches();
    DeviceProvider::resetSharedState();
    provider_ = std::make_shared<DeviceProvider>();
    core::Locator::global().put<IDeviceSettingProvider>(std::make_shared<DeviceSettingProvider>());
  }

  void TearDown() override {
    provider_.reset();
    DeviceProvider::resetSharedState();
    clearVideoIndexCaches();
    testing::leaveSimDeviceWorld(p2p_, savedLookup_, savedIdentity_);
    documents_.reset();
    core::Locator::global().reset();
    model::testing::leaveCloudsim();
    StoreTest::TearDown();
  }

  // Runs the event loop, the fake clock following along, until `done` holds.
  bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    return QTest::qWaitFor(
        [&] {
          clock_.advance(std::chrono::milliseconds(10));
          return done();
        },
        timeoutMs);
  }
  template <typename T>
  std::optional<T> run(QCoro::Task<T>&& task) {
    auto slot = std::make_shared<std::optional<T>>();
    std::move(task).then([slot](T value) { *slot = std::move(value); });
    return waitFor([&] { return slot->has_value(); }) ? *slot : std::nullopt;
  }
  bool runVoid(QCoro::Task<void>&& task) {
    auto done = std::make_shared<bool>(false);
    std::move(task).then([done] { *done = true; });
    return waitFor([&] { return *done; });
  }

  // camsim's command entries of a device whose text holds `part`.
  static std::vector<nlohmann::json> commandsWith(const std::string& device, const std::string& part) {
    std::vector<nlohmann::json> found;
    for (const auto& entry : cam_->commands(device))
      if (entry.value("command", "").find(part) != std::string::npos) found.push_back(entry);
    return found;
  }

  static std::string decodedAppLog() {
    KQLog::flush();
    std::ifstream in(KQLog::logFile());
    std::string everything;
    std::string encoded;
    while (std::getline(in, encoded)) everything += logDecode(encoded).value_or("") + "\n";
    return everything;
  }

  static testsupport::CloudsimFixture* cloud_;
  static testsupport::CamsimFixture* cam_;
  static QTemporaryDir* logDir_;
  engine::Engine engine_;
  std::optional<testsupport::ScopedDocumentsRoot> documents_;
  std::optional<testsupport::ScopedP2PWorld> p2p_;
  std::shared_ptr<DeviceProvider> provider_;
  QTemporaryDir cache_;
  device::ClientIdentitySettings savedIdentity_;
  DeviceInfo::WakeUpLookup savedLookup_;
};

testsupport::CloudsimFixture* DeviceListEndToEndTest::cloud_ = nullptr;
testsupport::CamsimFixture* DeviceListEndToEndTest::cam_ = nullptr;
QTemporaryDir* DeviceListEndToEndTest::logDir_ = nullptr;

// camsim refuses a wrong password ("result=-1") and then answers no command of that
// session, so a login followed by an answered (not refused) command of the same session
// is a login with the right password.
TEST_F(DeviceListEndToEndTest, ALoadLogsEveryCameraInWithItsDecipheredPasswordAndLogsNone) {
  const ModelList list = run(provider_->loadDevices(false)).value_or(ModelList{});
  ASSERT_EQ(list.size(), std::size(kCameras) + 1);
  for (const Camera& camera : kCameras) {
    SCOPED_TRACE(camera.id);
    const auto entry = stores::DeviceManager::getInstance().getDeviceInfoAs<DeviceInfo>(camera.id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->password(), std::optional<std::string>(camera.password));
    const auto session = entry->device();
    ASSERT_TRUE(session);
    EXPECT_TRUE(waitFor([&] { return session->connectState() == device::CameraConnectState::connected; }))
        << static_cast<int>(session->connectState());
    const auto logins = commandsWith(camera.id, "login user=admin");
    ASSERT_FALSE(logins.empty());
    const int sessionId = logins.back().value("session", 0);
    // The session's first command may reach camsim's log after the connected state.
    const bool answered = waitFor([&] {
      for (const auto& entry : cam_->commands(camera.id))
        if (entry.value("kind", "") == "cgi" && entry.value("session", 0) == sessionId && !entry.contains("refused"))
          return true;
      return false;
    });
    EXPECT_TRUE(answered) << "no command of the logged-in session was answered";
    for (const auto& entry : cam_->commands(camera.id)) EXPECT_FALSE(entry.contains("refused")) << entry.dump();
  }
  const std::string log = decodedAppLog();
  ASSERT_FALSE(log.empty());
  for (const Camera& camera : kCameras) EXPECT_EQ(log.find(camera.password), std::string::npos) << camera.id;
}

// A later answer whose elements for three known cameras cannot be used (no "time", no
// "type", a password field without a value) keeps those cameras as they were; the
// cameras the answer leaves out are removed.
TEST_F(DeviceListEndToEndTest, AnUnusableElementKeepsItsDeviceListedConnectedAndWithItsPassword) {
  ASSERT_TRUE(run(provider_->loadDevices(false)).has_value());
  auto& devices = stores::DeviceManager::getInstance();
  const std::vector<std::string> kept = {"RSUM01", "RSUM02", "RSUM03"};
  std::map<std::string, std::shared_ptr<device::CameraDevice>> sessions;
  for (const std::string& id : kept) {
    const auto entry = devices.getDeviceInfoAs<DeviceInfo>(id);
    ASSERT_TRUE(entry && entry->device()) << id;
    sessions[id] = entry->device();
    ASSERT_TRUE(waitFor([&] { return sessions[id]->connectState() == device::CameraConnectState::connected; })) << id;
    ASSERT_TRUE(devices.savePassword(id, "pending-" + id));  // a password change not yet in the cloud
  }
  const auto leaver = devices.getDeviceInfoAs<DeviceInfo>(kEmptySummary);
  ASSERT_TRUE(leaver && leaver->device());
  const auto leaverSession = leaver->device();

  const nlohmann::json answer = nlohmann::json::array({
      {{"did", "RSUM01"}, {"type", "IPC"}, {"info", {{"nickname", "RSUM01"}}}},
      {{"did", "RSUM02"}, {"time", "2024-03-02 10:00:00"}, {"info", {{"nickname", "RSUM02"}}}},
      {{"did", "RSUM03"}, {"type", "IPC"}, {"time", "2024-03-03 10:00:00"}, {"info", {{"securityPwd", nullptr}}}},
  });
  ASSERT_TRUE(cloud_->control(
      {{"cmd", "set_status"}, {"path", "/device/v2/show"}, {"status", 200}, {"body", answer}, {"times", 1}}));
  ASSERT_TRUE(run(provider_->loadDevices(false)).has_value());
  for (const Camera& camera : kCameras) {
    const std::string id = camera.id;
    const auto entry = devices.getDeviceInfoAs<DeviceInfo>(id);
    if (id == kEmptySummary) {
      EXPECT_FALSE(entry);
      EXPECT_FALSE(provider_->getDeviceModel(id));
      continue;
    }
    SCOPED_TRACE(id);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(provider_->getDeviceModel(id));
    EXPECT_EQ(entry->device(), sessions[id]);
    EXPECT_FALSE(sessions[id]->isDestroyed());
    EXPECT_EQ(sessions[id]->connectState(), device::CameraConnectState::connected);
    EXPECT_EQ(entry->password(), std::optional<std::string>(camera.password));
    EXPECT_EQ(devices.getPassword(id), std::optional<std::string>("pending-" + id));
  }
  EXPECT_FALSE(devices.getDeviceInfoAs<DeviceInfo>(kBattery));
  EXPECT_TRUE(waitFor([&] { return leaverSession->isDestroyed(); }));
}

TEST_F(DeviceListEndToEndTest, AnEmptyD004SummaryHasTheDeviceToldItsPushUser) {
  ASSERT_TRUE(run(provider_->loadDevices(false)).has_value());
  const auto entry = stores::DeviceManager::getInstance().getDeviceInfoAs<DeviceInfo>(kEmptySummary);
  ASSERT_TRUE(entry && entry->device());
  // The list's own connect has settled, as when a user opens the recordings.
  ASSERT_TRUE(waitFor([&] { return entry->device()->connectState() == device::CameraConnectState::connected; }));
  const size_t before = commandsWith(kEmptySummary, "set_update_push_user.cgi").size();
  CloudVideoProvider videos;
  auto days = std::make_shared<DateList>();
  auto counted = std::make_shared<DateList>();
  ASSERT_TRUE(runVoid(videos.requestCloudVideoSummaryExist(kEmptySummary, days, counted)));
  EXPECT_TRUE(days->empty());
  EXPECT_TRUE(counted->empty());
  EXPECT_TRUE(waitFor([&] { return commandsWith(kEmptySummary, "set_update_push_user.cgi").size() > before; }));
  // Only the device whose summary was empty is asked.
  for (const Camera& camera : kCameras) {
    if (std::string(camera.id) == kEmptySummary) continue;
    EXPECT_TRUE(commandsWith(camera.id, "set_update_push_user.cgi").empty()) << camera.id;
  }
}

// Listed with auto wake-up off, the battery camera is not connected: the load asks the
// wake-up servers for its state, and a state the server pushes later reaches the model.
TEST_F(DeviceListEndToEndTest, ASleepingBatteryCameraIsWatchedThroughTheWakeUpServers) {
  ASSERT_TRUE(run(provider_->loadDevices(false)).has_value());
  const ModelPtr model = provider_->getDeviceModel(kBattery);
  ASSERT_TRUE(model);
  EXPECT_TRUE(waitFor([&] { return model->onLineStatus.value() == DeviceOnLineState::sleep; }))
      << static_cast<int>(model->onLineStatus.value());
  ASSERT_TRUE(cloud_->control({{"cmd", "wake_state"}, {"server", "wifi"}, {"device", kBattery}, {"status", "activation"}}));
  EXPECT_TRUE(waitFor([&] { return model->onLineStatus.value() == DeviceOnLineState::online; }))
      << static_cast<int>(model->onLineStatus.value());
  ASSERT_TRUE(cloud_->control({{"cmd", "wake_state"}, {"server", "wifi"}, {"device", kBattery}, {"status", "sleep"}}));
  EXPECT_TRUE(waitFor([&] { return model->onLineStatus.value() == DeviceOnLineState::sleep; }));
  // Watching never woke it.
  EXPECT_TRUE(cam_->commands(kBattery).empty());
}

}  // namespace device_list_end_to_end
}  // namespace model
