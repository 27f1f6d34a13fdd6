// The P2P identity of a session end to end: cloudsim's client-id and init-string
// services and its network probe, camsim behind the P2P bridge plugin and engine.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

#include "await_task.h"
#include "camsim_fixture.h"
#include "camsim_suite.h"
#include "cloud_api/http/tls_config.h"
#include "cloudsim_fixture.h"
#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/params_command.h"
#include "device/commands/status_command.h"
#include "device/device_cgi_manager.h"
#include "device/p2p_device/client_identity_settings.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/p2p_device/service_param_source.h"
#include "device/scoped_device_state.h"
#include "engine/engine.h"
#include "p2p_bridge/p2p_bridge_plugin_c_api.h"
#include "platform/platform_messenger.h"
#include "reserved_port.h"
#include "stores/preferences.h"

namespace device {
namespace {

// The same id stands literally as "vuid" in kCamsimFixture, because the raw string cannot refer to
// this constant. Change both together, or cloudsim resolves an id that camsim has no device for.
// The same holds for kSecondOfGroup.
constexpr const char* kVirtualId = "VSTA1234567ABC";
constexpr const char* kSecondOfGroup = "VSTC1234567ABC";
constexpr const char* kRejectedId = "VSTB1234567ABC";

// Both real ids begin with REAL, which is the group key cloudsim serves the init string under. The
// status and params values come back in the first test's expectations, and access_point in the
// access point test's.
const char* kCamsimFixture = R"({"devices": [
  {"id": "REALV1", "password": "pw", "vuid": "VSTA1234567ABC",
   "access_point": {"deviceid": "KQTK0000001", "server": "127.0.0.1:9"},
   "status": {"alias": "barn", "support_binocular": 1, "binocular_num": 2, "binocular_zoom0": 1, "binocular_zoom1": 4},
   "params": {"tz": 3600, "LightingLamp": 1}},
  {"id": "REALV2", "password": "pw", "vuid": "VSTC1234567ABC"}
]})";

// The two simulators are started once and shared by the suite, so their request logs grow from
// test to test. Settings, preferences, engine and sessions are made anew for each test.
class IdentitySimTest : public testsupport::CamsimSuite {
 protected:
  static void SetUpTestSuite() {
    startCamsim(nlohmann::json::parse(kCamsimFixture));
    // cloudsim's fixture needs camsim's init string, so nothing more is set up without camsim. The
    // assertion in SetUp then fails each test instead of letting it use a null pointer.
    if (!camsim_) return;
    testsupport::CloudsimFixture::Options options;
    options.fixture = testsupport::CloudsimFixture::defaultFixture();
    options.fixture["clientIds"] = {
        {kVirtualId, {{"uid", "REALV1"}, {"supplier", "s1"}, {"cluster", "c1"}}},
        {kSecondOfGroup, {{"uid", "REALV2"}, {"supplier", "s1"}, {"cluster", "c1"}}},
        {kRejectedId, {{"rejected", true}}}};
    // The key is the group, not a device id: REALV1 and REALV2 both ask for REAL. The value is
    // camsim's own init string, so tests can compare an answer with camsim_->initString().
    options.fixture["initStrings"] = {{"REAL", camsim_->initString()}};
    options.probe = true;
    cloudsim_ = new testsupport::CloudsimFixture(options);
    ASSERT_TRUE(cloudsim_->started()) << cloudsim_->error();
    probePort_ = static_cast<uint16_t>(cloudsim_->probePort());
    ASSERT_NE(probePort_, 0);
  }
  // cloudsim_ is a raw static pointer, so it must be deleted here by hand.
  static void TearDownTestSuite() {
    delete cloudsim_;
    cloudsim_ = nullptr;
    stopCamsim();
  }

  void SetUp() override {
    ASSERT_TRUE(camsim_ && cloudsim_);
    ASSERT_TRUE(cloud_api::http::setExtraCaFile(cloudsim_->caPath()));
    auto& settings = ClientIdentitySettings::current();
    // settings is a reference to the process-wide object, so the copy must be taken before the
    // first assignment below. It covers the whole struct, including fields that single tests
    // change later.
    saved_ = settings;
    settings.clientIdGlobalUrl = cloudsim_->baseUrl() + "/vuid/";
    // Only the port is filled in here; the text {region} goes into the settings as it stands.
    settings.clientIdRegionalUrl = "https://127.0.0.{region}:" + std::to_string(cloudsim_->port()) + "/vuid/";
    settings.deviceAuthServiceUrl = cloudsim_->baseUrl() + "/devauth";
    settings.probeServers = {"127.0.0.1"};
    settings.probePort = probePort_;
    settings.probeLocalPort = 0;
    ASSERT_TRUE(dir_.isValid());
    // gtest builds a new fixture object for each test, so the directory is new and the store
    // starts empty. Ids and init strings kept by an earlier test are not found in it.
    store_ = core::KvStore::open(dir_.filePath("prefs.db").toStdString());
    stores::Preferences::instance().attach(store_.get());
    P2pBridgePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("P2pBridgePluginCApi")->ref());
    p2p_.emplace(engine_);  // the P2P API listens once the plugin is there
    QTest::qWait(20);
  }
  // Sessions are released while the P2P world still exists. The preferences let go of the store
  // before the store_ member is destroyed, which happens only after TearDown.
  void TearDown() override {
    sessions_.clear();
    p2p_.reset();
    stores::Preferences::instance().attach(nullptr);
    ClientIdentitySettings::current() = saved_;
  }

  // The outer optional tells whether the task delivered anything within the timeout. When the
  // task's own answer is optional too, callers flatten the two with value_or(std::nullopt), or
  // check them one after the other.
  template <typename T>
  std::optional<T> await(QCoro::Task<T>&& task, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    return testsupport::awaitTask(std::move(task), timeout);
  }

  // sessions_ holds a reference until TearDown, so a task started on a temporary such as
  // session(id)->getServiceParam() does not outlive its device.
  std::shared_ptr<CameraDevice> session(const std::string& id) {
    auto device = CameraDevice::create(id, id, "pw", "C1", "1.0");
    sessions_.push_back(device);
    return device;
  }

  static testsupport::CloudsimFixture* cloudsim_;
  static uint16_t probePort_;
  ClientIdentitySettings saved_;
  // Members are destroyed in reverse order, so the store closes before its directory is removed,
  // and the engine outlives the P2P world built on it. Keep this order when adding members.
  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> store_;
  engine::Engine engine_;
  std::optional<testsupport::ScopedP2PWorld> p2p_;
  std::vector<std::shared_ptr<CameraDevice>> sessions_;
};

testsupport::CloudsimFixture* IdentitySimTest::cloudsim_ = nullptr;
uint16_t IdentitySimTest::probePort_ = 0;

TEST_F(IdentitySimTest, AVirtualIdGetsItsIdentityConnectsLogsInAndReadsItsRecords) {
  auto device = session(kVirtualId);
  ASSERT_TRUE(device->isVirtualId);
  const auto handle = await(device->getClientPtr()).value_or(std::nullopt);
  ASSERT_TRUE(handle);
  EXPECT_EQ(device->clientId(), "REALV1");
  const auto asked = cloudsim_->requestsTo("/vuid/");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]["query"].dump().find(kVirtualId) != std::string::npos, true);
  EXPECT_EQ(P2PBasisDevice::getDevUid(kVirtualId), "REALV1");

  // The two arguments reappear in camsim's log as connect_mode 126 and p2p_type 0, which the wait
  // below checks. Its defaults of -1 keep a missing field from passing as 0.
  EXPECT_EQ(await(device->p2pConnect().p2pConnect(126, 0)), ClientConnectState::CONNECT_STATUS_ONLINE);
  EXPECT_EQ(cloudsim_->requestsTo("/devauth/getInitstring").size(), 1u);
  ASSERT_TRUE(camsim_->waitForLog([](const nlohmann::json& e) {
    return e.value("event", "") == "session_request" && e.value("device", "") == "REALV1" &&
           e.value("connect_mode", -1) == 126 && e.value("p2p_type", -1) == 0;
  }));

  // The wrapper returns true so that the assertion has a value to test. The device is passed as a
  // parameter because parameters are copied into the coroutine frame, while captures would stay in
  // the temporary lambda.
  ASSERT_TRUE(await([](CameraDevice* d) -> QCoro::Task<bool> {
    co_await d->p2pCommand().setCommandListener();
    co_return true;
  }(device.get())));
  auto* status = device->layer<StatusCommand>();
  const auto login = await(status->login("admin&userId=7", "pw")).value_or(nullptr);
  ASSERT_TRUE(login && login->isSuccess);
  EXPECT_EQ(login->result, "0");
  // The login reports the id the session was created with, not the real id REALV1 that the
  // connection uses.
  EXPECT_EQ(login->realdeviceid, kVirtualId);
  // This test runs connect and login as separate steps instead of calling the device's whole
  // connect, so it sets the connected state itself before reading records.
  device->setConnectState(CameraConnectState::connected);
  const auto record = await(status->getStatus(false)).value_or(nullptr);
  ASSERT_TRUE(record && record->isSuccess);
  EXPECT_EQ(record->result, "0");  // camsim checked "vuid=" against its virtual id
  EXPECT_EQ(record->support_vuid, "1");
  EXPECT_EQ(record->maxchn, "0");
  // The list is built from binocular_zoom0 = 1 and binocular_zoom1 = 4 in the fixture, in index
  // order.
  EXPECT_EQ(record->binoculars, (std::vector<int>{1, 4}));
  EXPECT_TRUE(camsim_->waitForLog([](const nlohmann::json& e) {
    return e.value("command", "") == std::string("get_status.cgi?vuid=") + kVirtualId + "&";
  }));
  const auto params = await(device->layer<ParamsCommand>()->getParams(false)).value_or(std::nullopt);
  ASSERT_TRUE(params && params->isSuccess);
  // The fixture's number 3600 is expected as text here, while LightingLamp stays a number.
  EXPECT_EQ(params->tzParam, "3600");
  EXPECT_EQ(params->LightingLamp, 1);

  // Another id of the same group finds the service parameter cached.
  auto second = session(kSecondOfGroup);
  EXPECT_EQ(await(second->getServiceParam()).value_or(std::nullopt), camsim_->initString());
  EXPECT_EQ(cloudsim_->requestsTo("/devauth/getInitstring").size(), 1u);
}

TEST_F(IdentitySimTest, OneGroupIsAskedForItsInitStringOnceAtATimeAndAFailedAnswerIsAskedForAgain) {
  const auto asked = [] { return cloudsim_->requestsTo("/devauth/getInitstring").size(); };
  // Earlier tests may have left requests in the shared log, so only the difference from this count
  // is checked.
  const size_t before = asked();
  // The list's prefetch and two connects of the group at the same time: one request.
  ServiceParamSource::instance().prefetch({"REALV1", "REALV2", kVirtualId});  // a virtual id has no group yet
  // A QCoro task starts running when it is called, so both questions are open before either is
  // awaited. Awaiting the first before making the second would no longer test the sharing.
  auto first = session("REALV1")->getServiceParam();
  auto second = session("REALV2")->getServiceParam();
  EXPECT_EQ(await(std::move(first)).value_or(std::nullopt), camsim_->initString());
  EXPECT_EQ(await(std::move(second)).value_or(std::nullopt), camsim_->initString());
  EXPECT_EQ(asked() - before, 1u);
  EXPECT_EQ(DeviceCgiManager::getInstance().getServiceParamCache("REAL"), camsim_->initString());

  // A group the service has nothing for: no answer, and nothing kept that would stop
  // the next connect from asking again.
  for (size_t round = 1; round <= 2; ++round) {
    const auto none = await(ServiceParamSource::instance().paramOf("NONE"));
    // This separates a finished question with an empty answer from one that ran out of time; only
    // the first is the expected result.
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());
    // One request was for REAL, and each round adds one for NONE: 1 + 1 = 2 after the first, 1 + 2
    // = 3 after the second.
    EXPECT_EQ(asked() - before, 1u + round);
  }
  // Once the service knows the group (a fleet that came up later), the next ask gets it.
  ASSERT_TRUE(cloudsim_->control({{"cmd", "set_init_string"}, {"group", "NONE"}, {"value", camsim_->initString()}}));
  const auto late = await(ServiceParamSource::instance().paramOf("NONE"));
  ASSERT_TRUE(late.has_value());
  EXPECT_EQ(*late, camsim_->initString());
}

TEST_F(IdentitySimTest, ARejectedIdDropsItsStoredClientId) {
  // An old client id is stored first, so that its absence afterwards shows that the rejection
  // removed it.
  P2PBasisDevice::saveDevUid(kRejectedId, "OLDID1");
  auto device = session(kRejectedId);
  EXPECT_EQ(await(device->getClientId()).value_or(std::nullopt), std::nullopt);
  EXPECT_EQ(P2PBasisDevice::getDevUid(kRejectedId), std::nullopt);
  // Asked globally and then by region (no region known: the global endpoint again).
  EXPECT_GE(cloudsim_->requestsTo("/vuid/").size(), 2u);
}

TEST_F(IdentitySimTest, NetworkProbeAnswersAtOnceOrFailsWithoutWaiting) {
  // The test never advances this clock, so a wait timed on it cannot run out. The five seconds
  // given to await are meant as the outer limit.
  core::FakeClock clock(QDateTime::currentDateTimeUtc());
  core::ScopedClock installed(clock);
  auto device = session("PROBE1");
  EXPECT_EQ(await(device->checkServiceNetwork(), std::chrono::seconds(5)), true);
  // The probe's answer can arrive before its log entry is seen, so the log is polled. The id is
  // searched for inside the raw message text, which must therefore be compact JSON.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const auto& entry : cloudsim_->requests())
          if (entry.value("probe", "") == "udp" && entry.value("message", "").find("\"id\":\"PROBE1\"") != std::string::npos)
            return true;
        return false;
      },
      5000));

  const testsupport::ReservedPort nobody(testsupport::ReservedPort::Protocols::tcpAndUdp);
  ClientIdentitySettings::current().probePort = nobody.port();  // nobody there
  EXPECT_EQ(await(device->checkServiceNetwork(), std::chrono::seconds(5)), false);  // no time passes on the clock
}

TEST_F(IdentitySimTest, AccessPointAnswersByRealDeviceIdAndRetriesAFailedRequest) {
  auto& settings = ClientIdentitySettings::current();
  settings.accessPointHost = "127.0.0.1";
  settings.accessPointPort = camsim_->apPort();
  auto device = session(kVirtualId);
  EXPECT_EQ(await(device->checkDeviceAp(kVirtualId, "pw")), true);
  // The record is looked up under the virtual id, though the did inside it is the fixture's access
  // point deviceid.
  const auto record = DeviceCgiManager::getInstance().getP2PDeviceid(kVirtualId);
  ASSERT_TRUE(record);
  EXPECT_EQ(nlohmann::json::parse(*record),
            nlohmann::json({{"did", "KQTK0000001"}, {"address", "127.0.0.1:9"}, {"type", 63}}));

  // The access point of another camera: false, and its record is not taken.
  const std::string other = "VSTD1234567ABC";
  auto stranger = session(other);
  EXPECT_EQ(await(stranger->checkDeviceAp(other, "pw")), false);
  EXPECT_FALSE(DeviceCgiManager::getInstance().getP2PDeviceid(other));
  // The password never reaches camsim's log.
  for (const auto& entry : camsim_->readLog()) EXPECT_EQ(entry.dump().find("loginpas"), std::string::npos);

  std::string error;
  // A second camsim serves the failing access point, so the one shared by the suite keeps
  // answering normally.
  auto broken = testsupport::CamsimFixture::start(
      nlohmann::json::parse(R"({"devices":[{"id":"APX1","password":"pw","access_point":{"http_error":503}}]})"),
      &error);
  ASSERT_TRUE(broken) << error;
  settings.accessPointPort = broken->apPort();
  EXPECT_EQ(await(device->checkDeviceAp(kVirtualId, "pw"), std::chrono::seconds(30)), false);
  int requests = 0;
  for (const auto& entry : broken->readLog()) requests += entry.value("event", "") == "ap_request";
  // With a 503 each time, one call sends six requests in all before it reports false, hence the
  // longer timeout above.
  EXPECT_EQ(requests, 6);
}

}  // namespace
}  // namespace device
