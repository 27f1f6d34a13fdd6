#include "edit_world.h"

#include <QCoroTask>
#include <cstdlib>
#include <fstream>

#include "cloud_environments.h"
#include "cloudfile_bridge/cloudfile_bridge_plugin_c_api.h"
#include "core/service_locator.h"
#include "device/lan_search/device_search.h"
#include "device/wakeup/device_wakeup_server.h"
#include "device_key/device_key_plugin_c_api.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "logging/log_coder.h"
#include "p2p_bridge/p2p_bridge_plugin_c_api.h"
#include "platform/user_manager.h"
#include "sim_world_settings.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"
#include "shortened_durations.h"

namespace model::testing {

testsupport::CloudsimFixture* DeviceEditTest::cloud_ = nullptr;
testsupport::CamsimFixture* DeviceEditTest::cam_ = nullptr;
QTemporaryDir* DeviceEditTest::logDir_ = nullptr;
QTemporaryDir* DeviceEditTest::uploadDir_ = nullptr;

namespace edit_world {

using Json = nlohmann::ordered_json;

// Channel cameras of ENVR01: camera A with two sensors on channels 0 and 1, B and C.
const char* kCameras = R"({"devices": [
  {"id": "EDOWN1", "password": "pw-own1", "status": {"alias": "owned"}},
  {"id": "EDSHR1", "password": "pw-shr1"},
  {"id": "EDLOC1", "password": "pw-loc1"},
  {"id": "EDFAIL1", "password": "pw-fail1"},
  {"id": "ENVR01", "kind": "nvr", "password": "nvr-pw", "devinfo": {"support_timeset": 1},
   "channels": [{"camera_id": "A", "sensornum": 2, "status": {"alias": "a1"}},
                {"camera_id": "A", "sensornum": 1, "status": {"alias": "a2"}},
                {"camera_id": "B", "status": {"alias": "b"}},
                {"camera_id": "C", "status": {"alias": "c"}}]},
  {"id": "ENVR02", "kind": "nvr", "password": "nvr-pw2", "refuse_binding": true},
  {"id": "ELAN01", "password": "pw", "lan": {"address": "127.0.0.1", "mac": "00:11:22:33:44:55"}}
]})";

const std::vector<std::string> kGroups = {"EDOW", "EDSH", "EDLO", "EDFA", "ENVR", "ELAN", "EDMQ", "EDHE", "EDDO"};

Json record(const std::string& name, const std::string& type, const std::string& model) {
  return Json{{"name", name}, {"type", type}, {"model", model}, {"mode", "18"}, {"time", "2026-01-02 03:04:05"},
              {"info", {{"nickname", name}, {"model", model}, {"mode", "18"}}}};
}

Json cloudDevice(const std::string& did, int64_t owner, Json entry) {
  return Json{{"did", did}, {"owner", owner}, {"record", std::move(entry)}};
}

Json account(int64_t id, const std::string& key, const std::string& name, std::optional<std::string> realname) {
  Json entry = {{"userid", id},  {"authkey", key}, {"region", "1"}, {"email", name + "@example.com"},
                {"password", "x"}, {"name", name}};
  if (realname) entry["profile"] = {{"realname", *realname}};
  return entry;
}

Json cloudFixture(const std::string& uploads) {
  Json fixture = testsupport::CloudsimFixture::defaultFixture();
  fixture["accounts"].push_back(account(kHolder, "ak-holder-10", "holder10", "Hana Holder"));
  fixture["accounts"].push_back(account(200011, "ak-holder-11", "noreal11", std::nullopt));
  fixture["accounts"].push_back(account(200012, "ak-holder-12", "", std::nullopt));
  auto& devices = fixture["devices"];
  // The owner's list answers EDOWN1 without "doubleCheck", its password enciphered.
  Json owned = cloudDevice("EDOWN1", kOwner, record("Owned cam", "IPC", "QRT3"));
  owned["passwords"] = {{"securityPwd", {{"plain", "pw-own1"}, {"key", std::to_string(kOwner)}}}};
  devices.push_back(owned);
  devices.push_back(cloudDevice("EDOWN2", kOwner, record("Owned elsewhere", "IPC", "QRT3")));
  devices.push_back(cloudDevice("EDFAIL1", kOwner, record("Refused cam", "IPC", "QRT3")));
  Json shared = cloudDevice("EDSHR1", kHolder, record("Shared cam", "IPC", "QRT3"));
  shared["sharedWith"] = Json::array({kOwner});
  devices.push_back(shared);
  devices.push_back(cloudDevice("EDHELD1", kHolder, record("Held", "IPC", "QRT3")));
  devices.push_back(cloudDevice("EDHELD2", 200011, record("Held", "IPC", "QRT3")));
  devices.push_back(cloudDevice("EDHELD3", 200012, record("Held", "IPC", "QRT3")));
  devices.push_back(cloudDevice("ENVR01", kOwner, record("Recorder", "NVR", "NVR8")));
  for (const auto& [did, code] : std::vector<std::pair<std::string, Json>>{{"EDMQCODE9", 20009}, {"EDMQCODE12", 20012},
                                                                           {"EDMQNONE", Json()}}) {
    Json refusing = cloudDevice(did, 0, Json::object());
    refusing["bindCode"] = code;
    devices.push_back(refusing);
  }
  Json mqtt = cloudDevice("EDMQTT1", 0, Json::object());
  mqtt["p2pDid"] = "EDMQTT1-P2P";
  devices.push_back(mqtt);
  fixture["uploadFolder"] = uploads;
  return fixture;
}

}  // namespace edit_world

void DeviceEditTest::SetUpTestSuite() {
  testsupport::suiteDurations().emplace(nlohmann::json{{"p2pLoginTimeoutMs", 400}});
  ::setenv("CORVANE_DEVICE_KEY_SECRET", "corvane-test-device-key-secret", 1);
  logDir_ = new QTemporaryDir();
  uploadDir_ = new QTemporaryDir();
  KQLog::init({.folder = logDir_->path().toStdString(), .prefix = "KQLog-"});
  testsupport::CloudsimFixture::Options options;
  options.fixture = edit_world::cloudFixture(uploadDir_->path().toStdString());
  cloud_ = new testsupport::CloudsimFixture(options);
  std::string error;
  cam_ = testsupport::CamsimFixture::start(nlohmann::json::parse(edit_world::kCameras), &error).release();
  ASSERT_TRUE(cam_) << error;
  ::setenv("CORVANE_CLOUDFILE_UPLOAD_URL",
           ("http://127.0.0.1:" + std::to_string(cloud_->httpPort()) + "/objects/upload").c_str(), 1);
}

void DeviceEditTest::TearDownTestSuite() {
  testsupport::suiteDurations().reset();
  KQLog::shutdown();
  delete cam_;
  cam_ = nullptr;
  delete cloud_;
  cloud_ = nullptr;
  delete logDir_;
  delete uploadDir_;
}

void DeviceEditTest::SetUp() {
  StoreTest::SetUp();
  ASSERT_TRUE(cloud_ && cloud_->started()) << (cloud_ ? cloud_->error() : "no cloudsim");
  ASSERT_TRUE(cam_);
  requestsBefore_ = cloud_->requests().size();
  clock_.setNow(QDateTime::currentDateTime());
  core::Locator::global().reset();
  ASSERT_TRUE(stores::DeviceManager::getInstance().setRegionByCode("1"));
  useCloudsim(*cloud_, cache_.path().toStdString(), &kv(), testAppInfo());
  ASSERT_TRUE(platform::UserManager::getInstance().login(kOwner, "owner@example.com", kOwnerKey));
  savedLookup_ = DeviceInfo::wakeUpLookup();
  DeviceInfo::wakeUpLookup() = nullptr;
  stores::DeviceManager::getInstance().setEntryFactory(makeDeviceInfo);
  documents_.emplace(path("documents"));

  auto& identity = device::ClientIdentitySettings::current();
  savedIdentity_ = identity;
  identity.clientIdGlobalUrl = "http://127.0.0.1:1/vuid/";
  identity.clientIdRegionalUrl = "http://127.0.0.1:1/vuid/";
  identity.deviceAuthServiceUrl = "http://127.0.0.1:1/devauth";
  identity.probeServers.clear();
  for (const auto& group : edit_world::kGroups) identity.initStrings[group] = cam_->initString();
  device::WakeupSettings wake;
  wake.defaultMasterHost = "127.0.0.1";
  wake.wifiPort = 1;
  wake.mobilePort = 1;
  device::DeviceWakeUpServer::setSettings(wake);
  P2pBridgePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("P2pBridgePluginCApi")->ref());
  DeviceKeyPluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("DeviceKeyPluginCApi")->ref());
  CloudfileBridgePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("CloudfileBridgePluginCApi")->ref());
  p2p_.emplace(engine_);
  auto& lan = device::LanSearchSettings::current();
  lan.probeHost = "127.0.0.1";
  lan.probePort = cam_->lanPort();
  lan.bindPort = 0;
  DeviceProvider::resetSharedState();
  provider_ = std::make_shared<DeviceProvider>();
}

void DeviceEditTest::TearDown() {
  provider_.reset();
  DeviceProvider::resetSharedState();
  testing::leaveSimDeviceWorld(p2p_, savedLookup_, savedIdentity_);
  documents_.reset();
  core::Locator::global().reset();
  model::testing::leaveCloudsim();
  StoreTest::TearDown();
}

std::vector<nlohmann::json> DeviceEditTest::requestsTo(const std::string& path) const {
  std::vector<nlohmann::json> found;
  const auto all = cloud_->requests();
  for (size_t i = requestsBefore_; i < all.size(); ++i)
    if (all[i].value("path", "") == path) found.push_back(all[i]);
  return found;
}

std::vector<std::string> DeviceEditTest::pathsSinceStart() const {
  std::vector<std::string> paths;
  const auto all = cloud_->requests();
  for (size_t i = requestsBefore_; i < all.size(); ++i) paths.push_back(all[i].value("path", ""));
  return paths;
}

std::vector<nlohmann::json> DeviceEditTest::commandsWith(const std::string& device, const std::string& part) const {
  std::vector<nlohmann::json> found;
  for (const auto& entry : cam_->commands(device))
    if (entry.value("command", "").find(part) != std::string::npos) found.push_back(entry);
  return found;
}

std::shared_ptr<DeviceInfo> DeviceEditTest::addEntry(const std::string& id, const std::string& password,
                                                     const std::string& type, const std::string& owner) {
  stores::NewDeviceEntry fresh;
  fresh.id = id;
  fresh.password = password;
  fresh.name = id;
  fresh.type = type;
  fresh.model = "QRT3";
  fresh.mode = "18";
  fresh.addTime = clock_.now();
  fresh.doubleCheck = owner;
  return std::dynamic_pointer_cast<DeviceInfo>(stores::DeviceManager::getInstance().addDevice(fresh));
}

ModelPtr DeviceEditTest::listModel(const std::shared_ptr<DeviceInfo>& entry) {
  ModelPtr model = provider_->getOrCreateModel(entry);
  model->data = entry;
  return model;
}

std::string DeviceEditTest::decodedAppLog() {
  KQLog::flush();
  std::ifstream in(KQLog::logFile());
  std::string everything;
  std::string encoded;
  while (std::getline(in, encoded)) everything += logDecode(encoded).value_or("") + "\n";
  return everything;
}

bool DeviceEditTest::runVoid(QCoro::Task<void>&& task, int timeoutMs) {
  auto done = std::make_shared<bool>(false);
  std::move(task).then([done] { *done = true; });
  return waitFor([&] { return *done; }, timeoutMs);
}

bool DeviceEditTest::waitFor(const std::function<bool()>& done, int timeoutMs) {
  return QTest::qWaitFor(
      [&] {
        clock_.advance(std::chrono::milliseconds(10));
        return done();
      },
      timeoutMs);
}

}  // namespace model::testing
