// The device-list fetch and load against cloudsim: records with passwords in the three
// enciphered forms (deciphered through the device-key plugin), owners and shares,
// "SORTING", an element without "info" and one without a usable time; the repeat after
// a failure, the fallback to the last pushed list, and the reconciliation that keeps
// listed entries and removes vanished ones.
#include <gtest/gtest.h>

#include <set>

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <stdlib.h>

#include "await_task.h"
#include "cloud_environments.h"
#include "cloudsim_fixture.h"
#include "core/fake_clock.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "device/scoped_device_state.h"
#include "device/device_config.h"
#include "device/p2p_device/client_identity_settings.h"
#include "device/p2p_device/service_param_source.h"
#include "appinfo_bridge/appinfo_bridge_plugin_c_api.h"
#include "device/device_cgi_manager.h"
#include "device/p2p_device/service_param_source.h"
#include "device/records/status_result.h"
#include "device_key/device_key_plugin_c_api.h"
#include "stores/firmware_manager.h"
#include "engine/engine.h"
#include "model/providers/device/device_bloc.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/services/ai_provider.h"
#include "model/providers/services/device_service_parts.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "platform/platform_messenger.h"
#include "platform/user_manager.h"
#include "probe_figures.h"
#include "recording_providers.h"
#include "store_fixture.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace model {
namespace {

constexpr int64_t kOwner = 100001;
constexpr const char* kOwnerKey = "ak-owner-7f3c9e21b4";
constexpr const char* kSecret = "corvane-test-device-key-secret";

nlohmann::ordered_json device(const std::string& did, nlohmann::json record, nlohmann::json passwords = nullptr) {
  nlohmann::ordered_json entry = {{"did", did}, {"owner", kOwner}, {"record", record}};
  if (!passwords.is_null()) entry["passwords"] = passwords;
  return entry;
}

nlohmann::ordered_json fixture() {
  auto data = testsupport::CloudsimFixture::defaultFixture();
  const auto pw = [](const char* plain, const char* key) { return nlohmann::json{{"plain", plain}, {"key", key}}; };
  data["devices"] = nlohmann::ordered_json::array({
      device("CAM1", {{"type", "IPC"}, {"time", "2024-03-01 10:00:00"}, {"info", {{"nickname", "Porch"}}}},
             {{"securityPwd", pw("Cam1Pass", "100001")}}),
      device("CAM2", {{"type", "IPC"}, {"time", "2024-03-02 10:00:00"}, {"info", {{"name", "Yard"}}}},
             {{"encryptionPwd", {{"plain", "Old9pass"}, {"userid", "100001"}, {"accountPassword", ""}}}}),
      device("CAM3", {{"type", "IPC"}, {"time", "2024-03-03 10:00:00"}, {"info", nlohmann::json::object()}},
             {{"security", pw("Cam3Pass", "100001")}}),
      device("SHARED", {{"type", "IPC"}, {"time", "2024-03-04 10:00:00"}, {"doubleCheck", "555"}, {"role", "admin"},
                        {"info", nlohmann::json::object()}},
             {{"security", pw("Share9", "555")}}),
      device("PLAIN", {{"type", "IPC"}, {"time", "2024-03-05 10:00:00"}, {"info", {{"password", "730592"}}}}),
      device("NVR1", {{"type", "NVR"}, {"time", "2024-03-06 10:00:00"}, {"info", nlohmann::json::object()}},
             {{"element", {{"security", pw("pswrNvr1", "100001")}}}}),
      device("SORTING", {{"type", "0"}, {"time", "2024-03-07 10:00:00"}, {"info", nlohmann::json::object()}}),
      device("NOINFO", {{"type", "IPC"}, {"time", "2024-03-08 10:00:00"}}),
      device("NOTIME", {{"type", "IPC"}, {"info", nlohmann::json::object()}}),
  });
  data["initStrings"] = {{"CAM1", "init-cam1"}};
  data["aiBox"]["languages"]["AI-DP9V-TULMOKA-7"] = "fr";
  data["firmware"] = {{"29.1.2.3",
                       {{"version", "29.1.2.4"},
                        {"level", "强提醒"},
                        {"description", "fixes"},
                        {"url", "{host}/fw/cam-29.1.2.4.bin"},
                        {"MD5", "0123abcd"}}}};
  return data;
}

class DeviceListCloudTest : public stores::testing::StoreTest {
 protected:
  static void SetUpTestSuite() {
    setenv("CORVANE_DEVICE_KEY_SECRET", kSecret, 1);
    testsupport::CloudsimFixture::Options options;
    options.fixture = fixture();
    options.listen = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
    sim_ = new testsupport::CloudsimFixture(options);
  }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }

  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_TRUE(sim_->started()) << sim_->error();
    clock_.setNow(QDateTime::currentDateTime());
    core::Locator::global().reset();
    DeviceKeyPluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("DeviceKeyPluginCApi")->ref());
    AppinfoBridgePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("AppinfoBridgePluginCApi")->ref());
    world_.emplace(engine_);
    ASSERT_TRUE(stores::DeviceManager::getInstance().setRegionByCode("1"));
    testing::useCloudsim(*sim_, cache_.path().toStdString(), &kv(), testing::testAppInfo());
    ASSERT_TRUE(platform::UserManager::getInstance().login(kOwner, "owner@example.com", kOwnerKey));
    DeviceProvider::resetSharedState();
    savedLookup_ = DeviceInfo::wakeUpLookup();
    DeviceInfo::wakeUpLookup() = nullptr;
    devices().setEntryFactory(makeDeviceInfo);
    before_ = sim_->requestsTo("/device/v2/show").size();
  }
  void TearDown() override {
    // The init strings a fetch asked for are answered within this test: an answer
    // arriving later would be stored and counted in the next one.
    EXPECT_TRUE(QTest::qWaitFor([] { return device::ServiceParamSource::instance().requestsOut() == 0; }, 10000));
    (void)sim_->setStatus("/device/v2/show", 0);
    (void)listExtras(nlohmann::json::array());
    DeviceProvider::resetSharedState();
    devices().clear();
    devices().setEntryFactory(nullptr);
    DeviceInfo::wakeUpLookup() = savedLookup_;
    world_.reset();
    model::testing::leaveCloudsim();
    StoreTest::TearDown();
  }

  static stores::DeviceManager& devices() { return stores::DeviceManager::getInstance(); }
  static std::shared_ptr<DeviceInfo> listed(const std::string& id) { return devices().getDeviceInfoAs<DeviceInfo>(id); }
  size_t listRequests() const { return sim_->requestsTo("/device/v2/show").size() - before_; }
  bool fail(int times) {
    return sim_->control({{"cmd", "set_status"}, {"path", "/device/v2/show"}, {"status", 500}, {"times", times}});
  }
  // Whether a load ends with an error (waited for on the event loop).
  static bool loadFails(DeviceProvider& provider) {
    auto outcome = std::make_shared<std::optional<bool>>();
    provider.loadDevices(false).then([outcome](const ModelList&) { *outcome = false; },
                                     [outcome](const std::exception&) { *outcome = true; });
    return QTest::qWaitFor([outcome] { return outcome->has_value(); }, 10000) && **outcome;
  }
  bool fetch(bool useCache) { return QCoro::waitFor(DeviceProvider::deviceBloc().getDevice(useCache)); }
  // Elements the owner's device-list answers end with, as the cloud sends them.
  static bool listExtras(nlohmann::json elements) {
    return sim_->control({{"cmd", "list_extras"}, {"userid", kOwner}, {"elements", std::move(elements)}});
  }
  // An entry stored by an earlier list.
  static void stored(const std::string& id, const std::string& password) {
    stores::NewDeviceEntry entry;
    entry.id = id;
    entry.password = password;
    entry.type = "IPC";
    entry.addTime = QDateTime(QDate(2024, 1, 1), QTime(10, 0));
    ASSERT_TRUE(devices().addDevice(entry)) << id;
  }

  static testsupport::CloudsimFixture* sim_;
  engine::Engine engine_;
  std::optional<testsupport::ScopedP2PWorld> world_;  // sessions and the P2P API end before the engine
  QTemporaryDir cache_;
  DeviceInfo::WakeUpLookup savedLookup_;
  size_t before_ = 0;
};

testsupport::CloudsimFixture* DeviceListCloudTest::sim_ = nullptr;

TEST_F(DeviceListCloudTest, TheListIsAppliedWithDecipheredPasswords) {
  ASSERT_TRUE(fetch(false));
  struct Case {
    const char* id;
    const char* password;
  } cases[] = {{"CAM1", "Cam1Pass"}, {"CAM2", "Old9pass"}, {"CAM3", "Cam3Pass"}, {"SHARED", "Share9"},
               {"PLAIN", "730592"},  {"NVR1", "pswrNvr1"}};
  for (const Case& c : cases) {
    const auto entry = listed(c.id);
    ASSERT_TRUE(entry) << c.id;
    EXPECT_EQ(entry->password(), std::optional<std::string>(c.password)) << c.id;
  }
  EXPECT_EQ(listed("CAM1")->name(), "Porch");
  EXPECT_EQ(listed("CAM2")->name(), "Yard");
  EXPECT_EQ(listed("SHARED")->doubleCheck, "555");
  EXPECT_EQ(listed("SHARED")->role, "admin");
  // "SORTING", the element without "info" and the one without a time are no devices;
  // the elements after them were still applied.
  for (const char* id : {"SORTING", "NOINFO", "NOTIME"}) EXPECT_FALSE(listed(id)) << id;
  EXPECT_EQ(devices().getDeviceList().size(), 6u);
}

TEST_F(DeviceListCloudTest, AFetchAsksOnceForTheInitStringOfEachListedGroup) {
  // The source is process-wide: asks an earlier test left running end first (new ones
  // go nowhere meanwhile), what they kept is dropped, and this test's asks go to an
  // address of their own.
  const std::multiset<std::string> expected{"CAM1", "CAM2", "CAM3", "SHAR", "PLAI", "NVR1", "NOIN", "NOTI"};
  auto& identity = device::ClientIdentitySettings::current();
  identity.deviceAuthServiceUrl = "https://127.0.0.1:1/devauth";
  for (const std::string& group : std::set<std::string>(expected.begin(), expected.end())) {
    ASSERT_TRUE(
        testsupport::awaitTask(device::ServiceParamSource::instance().paramOf(group), std::chrono::seconds(10)));
    ASSERT_TRUE(device::DeviceCgiManager::getInstance().saveServiceParam(group, ""));
  }
  identity.deviceAuthServiceUrl = sim_->baseUrl("127.0.0.2") + "/devauth";
  const auto requests = [] {
    std::vector<nlohmann::json> mine;
    for (const auto& entry : sim_->requestsTo("/devauth/getInitstring"))
      if (entry.value("host", "").starts_with("127.0.0.2:")) mine.push_back(entry);
    return mine;
  };
  // The groups asked for from request `from` on, once `count` of them have come.
  const auto groupsAsked = [&](size_t from, size_t count) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests().size() - from >= count; }, 10000));
    QTest::qWait(50);  // and no more than those
    const auto asked = requests();
    std::multiset<std::string> groups;
    for (size_t i = from; i < asked.size(); ++i) groups.insert(asked[i]["body"]["uid"][0].get<std::string>());
    return groups;
  };
  const size_t before = requests().size();
  ASSERT_TRUE(fetch(false));
  // "SORTING" is no device; every other element's group (its id's first four
  // characters) is asked for once, whether or not the element is usable.
  EXPECT_EQ(groupsAsked(before, expected.size()), expected);
  EXPECT_TRUE(QTest::qWaitFor(
      [] { return device::DeviceCgiManager::getInstance().getServiceParamCache("CAM1") == "init-cam1"; }, 5000));

  // The next fetch asks again for the groups without an answer, not for the stored one.
  ASSERT_TRUE(fetch(false));
  const auto second = groupsAsked(before + expected.size(), expected.size() - 1);
  EXPECT_EQ(second.count("CAM1"), 0u);
  EXPECT_EQ(second.size(), expected.size() - 1);
}

TEST_F(DeviceListCloudTest, AFailedAnswerIsAskedOnceMore) {
  ASSERT_TRUE(fail(1));
  ASSERT_TRUE(fetch(false));
  EXPECT_EQ(listRequests(), 2u);
  EXPECT_TRUE(listed("CAM1"));
}

TEST_F(DeviceListCloudTest, AListAskedEarlyIsTakenOnceByTheNextFetchOfItsUser) {
  auto& early = DeviceProvider::deviceBloc().early();
  early.ask(kOwner, kOwnerKey);
  ASSERT_TRUE(fetch(false));
  EXPECT_EQ(listRequests(), 1u) << "the fetch took the early answer";
  EXPECT_TRUE(listed("CAM1"));
  ASSERT_TRUE(fetch(false));
  EXPECT_EQ(listRequests(), 2u) << "taken once";

  early.ask(kOwner + 1, "ak-someone-else");  // another account's answer is not this user's list
  ASSERT_TRUE(fetch(false));
  EXPECT_EQ(listRequests(), 4u);

  ASSERT_TRUE(fail(1));  // a failed early answer is asked once more, as a fetch's own
  early.ask(kOwner, kOwnerKey);
  ASSERT_TRUE(fetch(false));
  EXPECT_EQ(listRequests(), 6u);

  core::FakeClock clock;
  core::Clock::setInstance(&clock);
  early.ask(kOwner, kOwnerKey);
  ASSERT_TRUE(QTest::qWaitFor([&] { return listRequests() == 7u; }, 10000));
  QTest::qWait(200);  // its answer is in
  clock.advance(EarlyDeviceList::kKept);
  core::Clock::setInstance(nullptr);
  ASSERT_TRUE(fetch(false));
  EXPECT_EQ(listRequests(), 8u) << "an answer older than its time is not taken";
}

TEST_F(DeviceListCloudTest, TwoFailuresFallBackToThePushedList) {
  ASSERT_TRUE(stores::ConfigManager::getInstance().setMqttDeviceList(
      std::to_string(kOwner),
      R"([{"did":"PUSHED1","type":"IPC","time":"2024-04-01 08:00:00","info":{"password":"plain-pw"}}])"));
  ASSERT_TRUE(fail(2));
  ASSERT_TRUE(fetch(false));
  EXPECT_EQ(listRequests(), 2u);
  ASSERT_TRUE(listed("PUSHED1"));
  EXPECT_EQ(listed("PUSHED1")->password(), std::optional<std::string>("plain-pw"));

  // With the cache allowed there is no repeat; no usable copy means nothing applied.
  ASSERT_TRUE(stores::ConfigManager::getInstance().setMqttDeviceList(std::to_string(kOwner), "[]"));
  ASSERT_TRUE(fail(1));
  EXPECT_FALSE(fetch(true));
  EXPECT_EQ(listRequests(), 3u);
  EXPECT_TRUE(listed("PUSHED1"));  // the previous list stays
}

TEST_F(DeviceListCloudTest, AVanishedDeviceLeavesAndAListedOneKeepsItsEntry) {
  ASSERT_TRUE(fetch(false));
  const auto cam1 = listed("CAM1");
  const auto session = cam1->device();
  const auto cam3Session = listed("CAM3")->device();
  // The next list (the pushed copy) lacks CAM3.
  ASSERT_TRUE(stores::ConfigManager::getInstance().setMqttDeviceList(
      std::to_string(kOwner), R"([{"did":"CAM1","type":"IPC","time":"2024-03-01 10:00:00","info":{"nickname":"Porch 2"}}])"));
  ASSERT_TRUE(fail(2));
  ASSERT_TRUE(fetch(false));
  EXPECT_EQ(listed("CAM1"), cam1);
  EXPECT_EQ(listed("CAM1")->device(), session);
  EXPECT_EQ(listed("CAM1")->name(), "Porch 2");
  EXPECT_FALSE(listed("CAM3"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return cam3Session->isDestroyed(); }, 5000));
  EXPECT_FALSE(session->isDestroyed());
}

// An element the fetch cannot read (no id, an id of another type, a text or null
// instead of a record) may be a device the account still holds: a list that could not
// be read whole removes no stored device and no password. A password field that is a
// number or does not decipher keeps the stored password; a new device gets the
// factory one.
TEST_F(DeviceListCloudTest, AListThatCannotBeReadWholeRemovesNothing) {
  const auto record = [](nlohmann::json did, nlohmann::json info) {
    nlohmann::json element = {{"type", "IPC"}, {"time", "2024-03-10 10:00:00"}, {"info", std::move(info)}};
    if (!did.is_discarded()) element["did"] = std::move(did);
    return element;
  };
  const nlohmann::json passwords = nlohmann::json::array({
      record("CAM4", {{"security", 12345}}),
      record("CAM5", {{"security", "not-enciphered"}}),
      record("CAM6", {{"security", "not-enciphered"}}),
  });
  struct Kind {
    const char* name;
    nlohmann::json element;
  };
  const std::vector<Kind> kinds = {
      {"no did", record(nlohmann::json::value_t::discarded, nlohmann::json::object())},
      {"did a number", record(7, nlohmann::json::object())},
      {"did an object", record({{"id", "CAM7"}}, nlohmann::json::object())},
      {"did null", record(nullptr, nlohmann::json::object())},
      {"a text", "CAM8"},
      {"null", nullptr},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    stored("GONE", "Gone1pass");
    stored("CAM4", "Stored4");
    stored("CAM5", "Stored5");
    nlohmann::json elements = passwords;
    elements.push_back(kind.element);
    ASSERT_TRUE(listExtras(elements));
    const testsupport::ProbeFigures probe(std::string("unreadable_element_") + kind.name);
    EXPECT_TRUE(fetch(false));
    (void)probe.answered();
    ASSERT_TRUE(listed("GONE"));
    EXPECT_EQ(listed("GONE")->password(), std::optional<std::string>("Gone1pass"));
    ASSERT_TRUE(listed("CAM1"));
    EXPECT_EQ(listed("CAM1")->password(), std::optional<std::string>("Cam1Pass"));
    EXPECT_EQ(listed("CAM4")->password(), std::optional<std::string>("Stored4"));
    EXPECT_EQ(listed("CAM5")->password(), std::optional<std::string>("Stored5"));
    EXPECT_EQ(listed("CAM6")->password(), std::optional<std::string>("730592"));
    devices().clear();
  }
  // A list read whole removes what it leaves out.
  stored("GONE", "Gone1pass");
  ASSERT_TRUE(listExtras(passwords));
  ASSERT_TRUE(fetch(false));
  EXPECT_FALSE(listed("GONE"));
  EXPECT_TRUE(listed("CAM4"));
}

TEST_F(DeviceListCloudTest, LoadingBuildsOrderedModelsAndNvrChannels) {
  DeviceProvider provider;
  const ModelList list = QCoro::waitFor(provider.loadDevices(false));
  std::vector<std::string> ids;
  for (const auto& model : list) ids.push_back(model->id);
  // Default order: newest first.
  EXPECT_EQ(ids, (std::vector<std::string>{"NVR1", "PLAIN", "SHARED", "CAM3", "CAM2", "CAM1"}));
  EXPECT_EQ(provider.getDeviceModel("SHARED")->isSharedDevice.value(), std::optional<bool>(true));
  EXPECT_EQ(provider.getDeviceModel("SHARED")->role.value(), "admin");
  EXPECT_EQ(provider.getDeviceModel("CAM1")->name.value(), "Porch");
  const auto* channels = devices().deviceModels("NVR1");
  ASSERT_TRUE(channels);
  ASSERT_EQ(channels->size(), 10u);
  const auto last = std::dynamic_pointer_cast<DeviceModel>(channels->back());
  EXPECT_EQ(last->id, "NVR1_9");
  EXPECT_EQ(last->nvrId, "NVR1_9");
  EXPECT_EQ(last->currentChn, 9);

  // A device that left while another joined: the leaver's model goes too.
  ASSERT_TRUE(stores::ConfigManager::getInstance().setMqttDeviceList(
      std::to_string(kOwner), R"([{"did":"CAM1","type":"IPC","time":"2024-03-01 10:00:00","info":{}},
                                  {"did":"NEW1","type":"IPC","time":"2024-05-01 10:00:00","info":{}},
                                  {"did":"CAM2","type":"IPC","time":"2024-03-02 10:00:00","info":{}},
                                  {"did":"CAM3","type":"IPC","time":"2024-03-03 10:00:00","info":{}},
                                  {"did":"SHARED","type":"IPC","time":"2024-03-04 10:00:00","info":{}},
                                  {"did":"PLAIN","type":"IPC","time":"2024-03-05 10:00:00","info":{}}])"));
  ASSERT_TRUE(fail(2));
  QCoro::waitFor(provider.loadDevices(false));
  EXPECT_FALSE(provider.getDeviceModel("NVR1"));
  EXPECT_TRUE(provider.getDeviceModel("NEW1"));
  EXPECT_EQ(DeviceProvider::deviceList().size(), 6u);
}

TEST_F(DeviceListCloudTest, AFailedFetchFailsTheLoadOnlyWhileNoListWasEverApplied) {
  DeviceProvider provider;
  // 500 twice and no pushed copy before any list: there is nothing to show.
  ASSERT_TRUE(fail(2));
  EXPECT_TRUE(loadFails(provider));
  EXPECT_EQ(listRequests(), 2u);

  ASSERT_EQ(QCoro::waitFor(provider.loadDevices(false)).size(), 6u);
  // Later failures keep the previous list.
  ASSERT_TRUE(fail(2));
  EXPECT_EQ(QCoro::waitFor(provider.loadDevices(false)).size(), 6u);

  // Another user signed in on the same process has no list of their own yet.
  ASSERT_TRUE(platform::UserManager::getInstance().login(kOwner + 1, "other@example.com", kOwnerKey));
  ASSERT_TRUE(fail(2));
  EXPECT_TRUE(loadFails(provider));
}

TEST_F(DeviceListCloudTest, AProviderGoneDuringALoadLeavesTheSharedListWhole) {
  {
    DeviceProvider first;
    ASSERT_EQ(QCoro::waitFor(first.loadDevices(false)).size(), 6u);
  }
  auto provider = std::make_unique<DeviceProvider>();
  ASSERT_TRUE(sim_->setDelay("/device/v2/show", std::chrono::milliseconds(300)));
  auto answered = std::make_shared<std::optional<size_t>>();
  provider->loadDevices(false).then([answered](const ModelList& list) { *answered = list.size(); });
  provider.reset();
  const bool ended = QTest::qWaitFor([answered] { return answered->has_value(); }, 10000);
  ASSERT_TRUE(sim_->setDelay("/device/v2/show", std::chrono::milliseconds(0)));
  ASSERT_TRUE(ended);
  EXPECT_EQ(**answered, 6u);
  EXPECT_EQ(DeviceProvider::deviceList().size(), 6u) << "the load's answer is a copy of the kept list";
}

TEST_F(DeviceListCloudTest, LoadingAsksTheAccountAndSettingsProviders) {
  auto users = std::make_shared<testing::RecordingUserProvider>(kOwner);
  auto settings = std::make_shared<testing::RecordingSettingProvider>();
  settings->arrangement = {DeviceSortModel{"CAM3", 5}, DeviceSortModel{"CAM1", std::nullopt}};
  core::Locator::global().put<IUserProvider>(users);
  core::Locator::global().put<IDeviceSettingProvider>(settings);
  DeviceProvider provider;
  const ModelList list = QCoro::waitFor(provider.loadDevices(false));
  ASSERT_EQ(list.size(), 6u);
  // The arrangement names CAM3 last (index 5); the others keep index 0.
  EXPECT_EQ(list.back()->id, "CAM3");
  EXPECT_EQ(provider.getDeviceModel("CAM1")->index, 0);
  ASSERT_EQ(users->cleanups.size(), 1u);
  std::vector<std::string> ids;
  for (const auto& model : list) ids.push_back(model->id);
  EXPECT_EQ(users->cleanups.front(), ids);
  EXPECT_EQ(users->configFetches, 1);
  // Nothing stored about low power yet: every device's status is asked for.
  EXPECT_EQ(std::count(settings->calls.begin(), settings->calls.end(), "getStatus"), 6);

  QCoro::waitFor(provider.loadDevices(true));
  EXPECT_EQ(users->configFetches, 1);  // only for loads that skip the cache
  EXPECT_EQ(users->cleanups.size(), 2u);
  core::Locator::global().reset();
}

TEST_F(DeviceListCloudTest, AnExpiredShareLeavesTheListButNotTheEntries) {
  core::Locator::global().put<IClientProvider>(std::make_shared<testing::FixedClientProvider>("RUVO"));
  ASSERT_TRUE(devices().setDeviceSharePermission(
      std::to_string(kOwner), "SHARED", nlohmann::json{{"expirationType", "limited"}, {"expiresAt", "2020-01-01T00:00:00Z"}}));
  DeviceProvider provider;
  QCoro::waitFor(provider.loadDevices(false));
  EXPECT_FALSE(provider.getDeviceModel("SHARED"));
  EXPECT_TRUE(listed("SHARED"));
  EXPECT_TRUE(provider.getDeviceModel("CAM1"));
  core::Locator::global().reset();
}

TEST_F(DeviceListCloudTest, APendingPasswordChangeReachesTheCloud) {
  const auto sealed = QCoro::waitFor(device::DeviceConfig::getInstance().encrypt(std::to_string(kOwner), "NewPass1"));
  ASSERT_TRUE(sealed.ok() && sealed.value && *sealed.value);
  ASSERT_TRUE(devices().savePassword("CAM1", **sealed.value));
  const size_t updatesBefore = sim_->requestsTo("/device/v2/update").size();
  ASSERT_TRUE(fetch(false));
  EXPECT_EQ(listed("CAM1")->password(), std::optional<std::string>("NewPass1"));
  EXPECT_EQ(listed("CAM1")->device()->password, "NewPass1");
  ASSERT_EQ(sim_->requestsTo("/device/v2/update").size(), updatesBefore + 1);
  EXPECT_EQ(sim_->requestsTo("/device/v2/update").back()["body"]["did"], "CAM1");
  // The list came again from the network: the pending value is gone.
  EXPECT_FALSE(devices().getPassword("CAM1"));
}

TEST_F(DeviceListCloudTest, TheCloudsNewerFirmwareIsOfferedUntilInstalled) {
  ASSERT_TRUE(fetch(false));
  DeviceProvider provider;
  const ModelPtr cam = provider.getOrCreateModel(listed("CAM1"));
  auto report = [&](const char* version) {
    auto reply = std::make_shared<device::StatusResult>();
    reply->result = "0";
    reply->sys_ver = version;
    QCoro::waitFor(provider._checkFirmwareUpgrade(cam, reply));
  };
  report("29.1.2.3");
  EXPECT_EQ(cam->firmwareLevel.value(), 3);  // "强提醒"
  ASSERT_TRUE(cam->firmwareInfo.value());
  EXPECT_EQ(cam->firmwareInfo.value()->url, sim_->hostPort("127.0.0.1"));
  EXPECT_EQ(cam->firmwareInfo.value()->fileName, std::optional<std::string>("fw"));
  EXPECT_EQ(cam->seviceSystemVer.value(), std::optional<std::string>("29.1.2.4"));
  EXPECT_EQ(stores::FirmwareManager::getInstance().getCheckServerFirmwareInfo("CAM1"), std::optional<bool>(true));
  EXPECT_EQ(sim_->requestsTo("/firmware").size(), 1u);

  // The device now runs the offered version: done, the record gone, no new question.
  report("29.1.2.4");
  EXPECT_EQ(cam->firmwareLevel.value(), 20);
  EXPECT_FALSE(stores::FirmwareManager::getInstance().getFirmwareInfo("CAM1"));
  EXPECT_EQ(sim_->requestsTo("/firmware").size(), 1u);
}

// The restore gives the activation time with its time of day, and a companion device
// without a stored language gets its type's language from the AI box.
TEST_F(DeviceListCloudTest, TheRestoreShowsTheActivationTimeAndAsksACompanionsLanguage) {
  auto ai = std::make_shared<services::AiProvider>();
  core::Locator::global().put<IAiProvider>(ai);
  ASSERT_EQ(QCoro::waitFor(ai->requestAiLogin()), std::optional<bool>(true));
  ASSERT_TRUE(devices().setValue("CAM1", stores::keys::deviceProductType, std::string("AI-DP9V-TULMOKA-7")));
  ASSERT_TRUE(devices().setValue("CAM2", stores::keys::deviceProductType, std::string("AI-DP9V-PET")));
  auto parts = std::make_unique<services::DeviceServiceParts>([](ModelPtr) -> QCoro::Task<bool> { co_return true; });
  DeviceProvider provider(std::move(parts));
  QCoro::waitFor(provider.loadDevices(false));
  const ModelPtr cam1 = provider.getDeviceModel("CAM1");
  ASSERT_TRUE(cam1);
  EXPECT_EQ(cam1->activation.value(), std::optional<std::string>("2024-03-01 10:00:00"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return cam1->aiDeviceLanguage.value() == "fr"; }, 5000));
  EXPECT_EQ(provider.getDeviceModel("CAM2")->aiDeviceLanguage.value(), "") << "not that companion";
  core::Locator::global().reset();
}

// The account services' parts behind the provider: the cloud operations delegate to the
// cloud state, and the load starts the operator configuration (row 100), the agent-mode
// read of DP9V devices (rows 117, 119) and the AI voucher status of the whole list.
TEST_F(DeviceListCloudTest, TheLoadAndTheCloudOperationsReachTheServiceParts) {
  std::vector<std::string> agentReads;
  auto parts = std::make_unique<services::DeviceServiceParts>([&agentReads](ModelPtr model) -> QCoro::Task<bool> {
    agentReads.push_back(model->id);
    co_return true;
  });
  auto provider = std::make_shared<DeviceProvider>(std::move(parts));
  core::Locator::global().put<IDeviceProvider>(provider);  // the parts find models here
  ASSERT_TRUE(devices().setValue("CAM1", stores::keys::deviceProductType, std::string("AI-DP9V-PET")));
  ASSERT_TRUE(stores::ConfigManager::getInstance().setYunYingDeviceConfigData(
      "CAM2", std::string(R"({"targetId":"CAM2","ipc_device":{"cellBanner":1}})")));
  const int64_t threeDays = clock_.now().addDays(3).toMSecsSinceEpoch();
  const std::string vouchers = "/cfg/voucherClient/currentVoucher/selectVoucherByDeviceIds";
  ASSERT_TRUE(sim_->setStatus(
      vouchers, 200,
      {{"status", 200},
       {"data", {{"CAM3", nlohmann::json::array({{{"bizType", "AI103"}, {"status", 2}, {"finalExpireTime", threeDays}}})}}}}));
  const size_t voucherAsks = sim_->requestsTo(vouchers).size();

  QCoro::waitFor(provider->loadDevices(false));
  EXPECT_EQ(agentReads, (std::vector<std::string>{"CAM1", "CAM1"})) << "no stored mode, no stored language";
  const ModelPtr cam2 = provider->getDeviceModel("CAM2");
  ASSERT_TRUE(cam2->operationConfig.value());
  EXPECT_EQ(cam2->operationConfig.value()->cellBanner, 1);
  ASSERT_TRUE(sim_->waitForRequests(vouchers, voucherAsks + 1));
  const ModelPtr cam3 = provider->getDeviceModel("CAM3");
  EXPECT_TRUE(QTest::qWaitFor([&] { return cam3->aiJoyStatus.value() == 2; }, 5000));
  EXPECT_EQ(cam3->aiJoyDiffDays.value(), std::optional<int64_t>(3));
  (void)sim_->setStatus(vouchers, 0);

  // The cloud operations: the reply as a map, and the low-power hint choosing the query.
  ASSERT_TRUE(sim_->setStatus("/D004/info", 200, {{"isOpen", true}, {"key", "7day"}}));
  const auto info = QCoro::waitFor(provider->getDeviceCloudInfo("CAM1"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->at("isOpen"), Json(true));
  ASSERT_TRUE(sim_->setStatus("/D004/info", 500));
  EXPECT_FALSE(QCoro::waitFor(provider->getDeviceCloudInfo("CAM1"))) << "a refusal is no answer";
  (void)sim_->setStatus("/D004/info", 0);
  const size_t lowPowerAsks = sim_->requestsTo("/D015/status/show").size();
  ASSERT_TRUE(sim_->setStatus("/D015/status/show", 200, {{"isOpen", false}}));
  const auto model = QCoro::waitFor(provider->getDeviceCloudInfoModel("CAM1", Json(true)));
  ASSERT_TRUE(model);
  EXPECT_EQ(model->isOpen, std::optional<bool>(false));
  EXPECT_EQ(sim_->requestsTo("/D015/status/show").size(), lowPowerAsks + 1);
  (void)sim_->setStatus("/D015/status/show", 0);
  core::Locator::global().reset();
}

}  // namespace
}  // namespace model
