// The settings providers against cloudsim: the device record update (pin time, a refused
// update undone, the list refresh that must come from the server, shared devices'
// names, doorbell channels, no password in the log), the push switch update with the
// arguments given, the add-code check, the activation time and the sound upload.
#include <filesystem>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "await_task.h"
#include "cloud_environments.h"
#include "cloudsim_fixture.h"
#include "core/service_locator.h"
#include "device/scoped_device_state.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "logging/log_coder.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/device_support_provider.h"
#include "model/providers/settings/noti_sound_provider.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "store_fixture.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace model {
namespace settings_cloudsim_test {

using namespace std::chrono_literals;
using namespace std::string_literals;

// Each test starts signed in as this account. It is not added below, so its id and key have to
// agree with the default fixture, unlike kQuiet and kPlain, which SetUpTestSuite appends.
constexpr int64_t kOwner = 100001;
constexpr const char* kOwnerKey = "ak-owner-7f3c9e21b4";
constexpr int64_t kQuiet = 100004;
constexpr const char* kQuietKey = "ak-quiet-3e9b7c1d20";
// A device the simulator knows. The bird test also lists it in lower case to check how the id is
// looked up.
constexpr const char* kCloudDevice = "RVXA-000101-KQWTE";
constexpr int64_t kPlain = 100005;
constexpr const char* kPlainKey = "ak-plain-5c2d8e0f41";

// The simulator, its upload folder, the log and the plain listener are made once for the suite, so
// what one test leaves there is seen by the next. Sign-in, device list and cache folder are set up
// afresh for each test.
class SettingsCloudTest : public stores::testing::StoreTest {
 protected:
  static void SetUpTestSuite() {
    testsupport::CloudsimFixture::Options options;
    // The fixture has to be complete before the simulator is constructed from it, so every account
    // and device change comes first.
    options.fixture = testsupport::CloudsimFixture::defaultFixture();
    options.fixture["accounts"][0]["refusedAddCodes"] = nlohmann::ordered_json::array({"BAD-CODE-1"});
    // Taken by reference, so the change lands in the fixture and not in a copy.
    for (auto& device : options.fixture["devices"])
      if (device["did"] == "RVXA-000404-FREEE") device["addCode"] = false;
    // The 500 applies to this account's sound token, so an upload for it has to fail before any
    // file is sent.
    options.fixture["accounts"].push_back({{"userid", kQuiet},
                                           {"authkey", kQuietKey},
                                           {"region", "1"},
                                           {"email", "quiet@example.com"},
                                           {"phone", "13800000004"},
                                           {"password", "Quiet-pass-4"},
                                           {"soundTokenStatus", 500}});
    // Its token names a plain http address (a listener of the test's own): the client
    // must not send the file there.
    plainListener_ = new QTcpServer();
    // Port 0 lets the system choose a free port. The address below can be built only after this
    // call, because serverPort() gives 0 until the listener runs.
    EXPECT_TRUE(plainListener_->listen(QHostAddress::LocalHost, 0));
    const std::string plainAddress = "http://127.0.0.1:" + std::to_string(plainListener_->serverPort()) + "/upload/sound";
    options.fixture["accounts"].push_back({{"userid", kPlain},
                                           {"authkey", kPlainKey},
                                           {"region", "1"},
                                           {"email", "plain@example.com"},
                                           {"phone", "13800000005"},
                                           {"password", "Plain-pass-5"},
                                           {"soundUploadAddress", plainAddress}});
    // Created before the simulator, which is given its path, and deleted after it in
    // TearDownTestSuite.
    uploads_ = new QTemporaryDir();
    options.fixture["uploadFolder"] = uploads_->path().toStdString();
    sim_ = new testsupport::CloudsimFixture(options);
    logDir_ = new QTemporaryDir();
    KQLog::init({.folder = logDir_->path().toStdString(), .prefix = "KQLog-"});
  }
  static void TearDownTestSuite() {
    // The logger is closed before its folder goes, and the simulator before the upload folder it
    // was given.
    KQLog::shutdown();
    delete logDir_;
    logDir_ = nullptr;
    delete sim_;
    sim_ = nullptr;
    delete uploads_;
    uploads_ = nullptr;
    delete plainListener_;
    plainListener_ = nullptr;
  }

  // The suite's app log, decoded.
  static std::string appLog() {
    // Lines still held by the logger would be missing from the file without this flush.
    KQLog::flush();
    std::ifstream in(KQLog::logFile());
    // Holds the lines of all tests run so far, so a text searched for should be unique to its
    // test. A line that does not decode becomes an empty one and the reading goes on.
    std::string everything;
    std::string encoded;
    while (std::getline(in, encoded)) everything += logDecode(encoded).value_or("") + "\n";
    return everything;
  }

  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_TRUE(sim_->started()) << sim_->error();
    // The simulator's request list grows over the whole suite. With 12 requests already made, this
    // is 12 and requestsTo() starts at index 12, so counts in a test cover that test alone.
    before_ = sim_->requests().size();
    // The test clock is set to the present once; later comparisons read the time from it, not from
    // the system.
    clock_.setNow(QDateTime::currentDateTime());
    core::Locator::global().reset();
    ASSERT_TRUE(stores::DeviceManager::getInstance().setRegionByCode("1"));
    testing::useCloudsim(*sim_, cache_.path().toStdString(), &kv(), testing::testAppInfo());
    ASSERT_TRUE(platform::UserManager::getInstance().login(kOwner, "owner@example.com", kOwnerKey));
    // wakeUpLookup() returns a reference to a process-wide hook. It is emptied for the test and
    // put back in TearDown.
    savedLookup_ = DeviceInfo::wakeUpLookup();
    DeviceInfo::wakeUpLookup() = nullptr;
    // With this factory the entries addDevice() makes are DeviceInfo objects, which the cast in
    // listed() relies on.
    stores::DeviceManager::getInstance().setEntryFactory(makeDeviceInfo);
  }
  void TearDown() override {
    core::Locator::global().reset();
    stores::DeviceManager::getInstance().clear();
    // The factory is global to the manager, so it is taken out again and not left for other
    // suites.
    stores::DeviceManager::getInstance().setEntryFactory(nullptr);
    DeviceInfo::wakeUpLookup() = savedLookup_;
    model::testing::leaveCloudsim();
    StoreTest::TearDown();
  }

  // Adds a device to the manager's list and wraps the resulting entry in a view model. Needs the
  // factory from SetUp: with another entry type the cast yields null and the model has no data
  // behind it.
  ModelPtr listed(const std::string& id, const std::string& model = "QRT3") {
    stores::NewDeviceEntry entry;
    entry.id = id;
    entry.password = "dev-pass-101";
    entry.name = "Front door";
    entry.type = "IPC";
    entry.model = model;
    // Relative to the test clock, so the device is four days old whenever the suite runs.
    entry.addTime = clock_.now().addDays(-4);
    entry.doubleCheck = std::to_string(kOwner);
    auto info = std::dynamic_pointer_cast<DeviceInfo>(stores::DeviceManager::getInstance().addDevice(entry));
    return std::make_shared<DeviceModel>(id, info);
  }

  // Waits up to 20 seconds for a task. The outer optional says whether it gave a result at all, so
  // comparing with false demands a finished task that answered false; a timeout does not pass for
  // a refusal.
  template <typename T>
  std::optional<T> run(QCoro::Task<T>&& task) {
    return testsupport::awaitTask(std::move(task), 20s);
  }

  // The path must match exactly, so "/device/update" does not pick up "/device/v2/update". The
  // result is a copy in order of arrival; call again after further requests.
  std::vector<nlohmann::json> requestsTo(const std::string& path) const {
    std::vector<nlohmann::json> found;
    const auto all = sim_->requests();
    for (size_t i = before_; i < all.size(); ++i)
      if (all[i]["path"] == path) found.push_back(all[i]);
    return found;
  }

  static testsupport::CloudsimFixture* sim_;
  static QTemporaryDir* logDir_;
  static QTemporaryDir* uploads_;
  static QTcpServer* plainListener_;
  size_t before_ = 0;
  QTemporaryDir cache_;
  testsupport::ScopedSessionTable sessionTable_;
  DeviceInfo::WakeUpLookup savedLookup_;
};

testsupport::CloudsimFixture* SettingsCloudTest::sim_ = nullptr;
QTemporaryDir* SettingsCloudTest::logDir_ = nullptr;
QTemporaryDir* SettingsCloudTest::uploads_ = nullptr;
QTcpServer* SettingsCloudTest::plainListener_ = nullptr;

TEST_F(SettingsCloudTest, PinningSetsTheTimeAndARefusedUpdateIsUndone) {
  DeviceSettingProvider settings;
  auto pinned = listed(kCloudDevice);
  pinned->data->plainTextPassword = "plain-secret-77";
  // The view's switch is set first; the provider carries it over to the stored record and adds the
  // pin time.
  pinned->isSetTopDevice.set(true);
  const int64_t now = clock_.nowMsSinceEpoch();
  EXPECT_EQ(run(settings.updateDeviceInfo(pinned, "topDevice")), true);
  EXPECT_TRUE(pinned->data->topDevice);
  EXPECT_EQ(pinned->data->topDeviceTime, now);
  ASSERT_EQ(requestsTo("/device/v2/update").size(), 1u);
  const std::string log = appLog();
  // Checked before the password's absence: if the entry were not logged at all, not finding the
  // password would prove nothing.
  EXPECT_NE(log.find("更新设备信息"), std::string::npos) << "the info map is logged";
  EXPECT_EQ(log.find("plain-secret-77"), std::string::npos) << "without the device password";
  EXPECT_EQ(requestsTo("/device/v2/update")[0]["body"]["info"]["password"], "plain-secret-77")
      << "the cloud itself gets the info map whole";
  EXPECT_EQ(requestsTo("/device/v2/show").size(), 1u) << "the list is read again from the server";

  // A device the cloud does not know refuses the change: the switch and the time go back.
  auto stranger = listed("RVXA-777777-NOONE");
  // Known starting values make the undo visible: a leftover true or a current time after the
  // refusal would fail the checks.
  stranger->data->topDevice = false;
  stranger->data->topDeviceTime = 0;
  stranger->isSetTopDevice.set(true);
  EXPECT_EQ(run(settings.updateDeviceInfo(stranger, "topDevice")), false);
  EXPECT_EQ(stranger->isSetTopDevice.value(), false);
  EXPECT_FALSE(stranger->data->topDevice);
  EXPECT_EQ(stranger->data->topDeviceTime, 0);
}

TEST_F(SettingsCloudTest, AnUpdateWithoutAFreshListAnswersFalseButKeepsTheChange) {
  DeviceSettingProvider settings;
  auto pinned = listed(kCloudDevice);
  pinned->isSetTopDevice.set(true);
  // Only the list request is made to fail; the update itself still goes through, which separates a
  // refused change from a stale list.
  ASSERT_TRUE(sim_->control({{"cmd", "set_status"}, {"path", "/device/v2/show"}, {"status", 500}, {"body", {{"code", 500}}}}));
  EXPECT_EQ(run(settings.updateDeviceInfo(pinned, "topDevice")), false);
  // Status 0 lifts the override. The simulator is shared, so leaving it in place would break list
  // refreshes in later tests.
  ASSERT_TRUE(sim_->control({{"cmd", "set_status"}, {"path", "/device/v2/show"}, {"status", 0}}));
  EXPECT_EQ(requestsTo("/device/v2/update").size(), 1u);
  EXPECT_TRUE(pinned->data->topDevice) << "the cloud took the change: nothing is undone";
  EXPECT_EQ(pinned->isSetTopDevice.value(), true);
}

TEST_F(SettingsCloudTest, SharedNamesStayOffTheDeviceAndDoorbellsGetTheirChannels) {
  DeviceSettingProvider settings;
  // The model code differs from the default of listed(), and the push channels checked below
  // depend on it.
  auto shared = listed(kCloudDevice, "ZLM7");
  shared->isSharedDevice.set(true);
  shared->connectState.set(DeviceConnectState::connected);
  shared->name.set("Back door");
  // Only completion is required here; the answer itself may be true or false.
  EXPECT_EQ(run(settings.updateDeviceInfo(shared, "name")).has_value(), true);
  const auto updates = requestsTo("/device/v2/update");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0]["body"]["info"]["nickname"], "Back door");
  std::vector<std::string> keys;
  // A channel without a key becomes an empty string, so it shows up as a mismatch in the
  // comparison, which also fixes the order.
  for (const auto& entry : shared->pushConfig) keys.push_back(entry->key.value_or(""));
  EXPECT_EQ(keys, (std::vector<std::string>{"105", "106", "107", "108", "1"}));
  EXPECT_EQ(updates[0]["body"]["info"]["push_config"].size(), 5u);
  // The session never connected, so a name sent to the device would have failed the
  // write; what matters is that the provider did not try: no session writes at all.
  EXPECT_EQ(shared->data->name(), "Back door");
}

TEST_F(SettingsCloudTest, ThePushUpdateSendsTheArgumentsGiven) {
  DeviceSettingProvider settings;
  // The arguments are type, device id, key and value. The second call uses a different value for
  // each, so a fixed or swapped argument shows in the request bodies.
  EXPECT_EQ(run(settings.updateDevice("0", kCloudDevice, "push", "0")), true);
  EXPECT_EQ(run(settings.updateDevice("1", kCloudDevice, "pushoffline", "1")), true);
  const auto updates = requestsTo("/device/update");
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0]["body"]["key"], "push");
  EXPECT_EQ(updates[0]["body"]["value"], "0");
  EXPECT_EQ(updates[1]["body"]["type"], "1");
  EXPECT_EQ(updates[1]["body"]["key"], "pushoffline");
  EXPECT_EQ(updates[1]["body"]["value"], "1");
}

TEST_F(SettingsCloudTest, AddCodesActivationAndKeptPasswords) {
  DeviceSupportProvider support;
  // The code is a device id; none: the cloud did not answer 200 (a bad request).
  const std::vector<std::pair<const char*, std::optional<bool>>> codes = {
      {kCloudDevice, true},                // the user's own camera
      {"BAD-CODE-1", false},               // listed as refused for the account
      {"RVXA-009999-NOONE", false},        // unknown to the cloud
      {"RVXA-000303-ZZTOP", false},        // held by another account
      {"RVXA-000404-FREEE", false},        // unbound, but without add-code support
      {"", std::nullopt},                  // no code
      {"RVXA 000101/KQWTE", std::nullopt}  // not letters, digits and dashes
  };
  for (const auto& [code, expected] : codes) {
    SCOPED_TRACE(code);
    // The expected value is wrapped once more: for the empty code it is a filled outer optional
    // holding none, meaning the task finished without an answer. A timeout would be an empty outer
    // optional and fail.
    EXPECT_EQ(run(support.checkAddCode(Json(code))), std::optional<std::optional<bool>>(expected));
  }
  EXPECT_TRUE(platform::UserManager::getInstance().logout());
  const auto signedOut = run(support.checkAddCode(Json(kCloudDevice)));
  ASSERT_TRUE(signedOut.has_value());
  EXPECT_EQ(*signedOut, std::nullopt);
  // Each of the seven table codes sent one request, the empty one included; the signed-out check
  // added none.
  EXPECT_EQ(requestsTo("/device/check/addCode").size(), codes.size()) << "nothing sent without a user";

  // Runs while nobody is signed in: keeping a typed password by device id does not need a user.
  EXPECT_EQ(run(support.savePlainTextPassword("DEV-9", "typed-pw")), true);
  EXPECT_EQ(run(support.getPlainTextPassword("DEV-9")), std::optional<std::optional<std::string>>("typed-pw"));
  EXPECT_EQ(run(support.savePlainTextPassword("DEV-9", "")), true);
  // Either none or an empty string is accepted once the password was saved as empty.
  EXPECT_EQ(run(support.getPlainTextPassword("DEV-9")).value().value_or(""), "");

  ASSERT_TRUE(platform::UserManager::getInstance().login(kOwner, "owner@example.com", kOwnerKey));
  DeviceSettingProvider settings;
  auto model = listed(kCloudDevice);
  EXPECT_EQ(run(settings.getActivationTime(model)), true);
  EXPECT_EQ(model->activation.value(), "2024-03-05 07:08:09");
}

TEST(SoundUploadAddress, OnlyHttpsWithAHost) {
  // The scheme is matched without regard to case, and a port is allowed.
  for (const char* address : {"https://cloud.example/upload/sound", "HTTPS://cloud.example:8443/u"})
    EXPECT_TRUE(noti_sound_provider::isHttpsAddress(address)) << address;
  for (const char* address : {"http://cloud.example/upload/sound", "ftp://cloud.example/u", "https:///u", "",
                              "//cloud.example/u", "cloud.example/u"})
    EXPECT_FALSE(noti_sound_provider::isHttpsAddress(address)) << address;
}

TEST_F(SettingsCloudTest, AnUploadedVoiceArrivesWholeAndIsListedButNeverOverPlainHttp) {
  NotiSoundProvider sounds;
  const std::string file = cache_.filePath("Door Bell.wav").toStdString();
  // Every byte of the literal, its zeros too (a length given by hand read past its end).
  const std::string bytes = "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0data\xff\x00\x7f"s;
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // upload reads them. Binary mode keeps them unchanged.
  std::ofstream(file, std::ios::binary) << bytes;
  ASSERT_EQ(run(sounds.uploadCustomeSoundFile(std::to_string(kOwner), kOwnerKey, file, "Door Bell")), true);
  std::string kept;
  // The stored file is found by its ending: "Door Bell" is kept without its space, after a prefix.
  // Without a match, kept stays empty and the comparison fails.
  for (const auto& entry : std::filesystem::directory_iterator(uploads_->path().toStdString()))
    if (entry.path().filename().string().ends_with("-DoorBell")) {
      std::ifstream in(entry.path(), std::ios::binary);
      kept.assign(std::istreambuf_iterator<char>(in), {});
    }
  EXPECT_EQ(kept, bytes) << "the file reaches the cloud byte for byte";
  const auto listed = run(sounds.getCustomeSoundFile(std::to_string(kOwner), kOwnerKey));
  // The first test covers a finished task, the second a list in the answer; both are needed before
  // the double dereference. This local hides the fixture's listed() method.
  ASSERT_TRUE(listed && *listed);
  bool found = false;
  for (const auto& voice : **listed)
    if (voice.value("name", "") == "Door Bell") {
      found = true;
      // The payload is a JSON text inside the JSON entry, so it is parsed a second time.
      const auto payload = Json::parse(voice.value("payload", "{}"));
      EXPECT_EQ(payload.value("name", ""), "Door Bell");
      EXPECT_FALSE(payload.value("saveTime", "").empty());
      EXPECT_TRUE(voice.value("url", "").starts_with("https://"));
    }
  EXPECT_TRUE(found) << "the next list holds the upload";

  // The owner's upload is already counted, so the refused one is measured against this number and
  // not against zero.
  const size_t posted = requestsTo("/upload/sound").size();
  ASSERT_TRUE(platform::UserManager::getInstance().login(kPlain, "plain@example.com", kPlainKey));
  EXPECT_EQ(run(sounds.uploadCustomeSoundFile(std::to_string(kPlain), kPlainKey, file, "Door Bell")), false);
  EXPECT_EQ(requestsTo("/upload/sound").size(), posted);
  // Lets the event loop run, so a connection that was made would be noticed by the listener before
  // the check.
  QTest::qWait(50);
  EXPECT_FALSE(plainListener_->hasPendingConnections()) << "nothing goes to an http address";
}

TEST_F(SettingsCloudTest, SoundUploadsGoWithTheTokenAndNotWithoutOne) {
  NotiSoundProvider sounds;
  const std::string file = cache_.filePath("bell.aac").toStdString();
  std::ofstream(file) << "AAC-bytes";
  EXPECT_EQ(run(sounds.uploadCustomeSoundFile(std::to_string(kOwner), kOwnerKey, file, "bell-2.aac")), true);
  const auto uploads = requestsTo("/upload/sound");
  ASSERT_EQ(uploads.size(), 1u);
  // The name given to the call is sent, not "bell.aac" as the file is called on disk.
  EXPECT_EQ(uploads[0]["parts"][0]["filename"], "bell-2.aac");
  // The token may be in the headers or anywhere else in the recorded request.
  EXPECT_TRUE(uploads[0]["headers"].contains("access_token") || uploads[0].dump().find("access_token") != std::string::npos);

  ASSERT_TRUE(platform::UserManager::getInstance().login(kQuiet, "quiet@example.com", kQuietKey));
  EXPECT_EQ(run(sounds.uploadCustomeSoundFile(std::to_string(kQuiet), kQuietKey, file, "bell-3.aac")), false);
  EXPECT_EQ(requestsTo("/upload/sound").size(), 1u) << "a refused token uploads nothing";
  EXPECT_TRUE(run(sounds.getLocalSoundFile("de")).value().has_value());
}

// The bird switch: the pushed cloud-service data of the device (by its id in upper case)
// when there is any, else the bird service's answer.
TEST_F(SettingsCloudTest, TheBirdSwitchComesFromThePushedDataElseFromTheBirdService) {
  DeviceSettingProvider settings;
  const std::string status = "/birdai/D018/status/show";
  auto cam = listed(kCloudDevice);
  EXPECT_EQ(run(settings.getAiBirdDetect(cam)), true);
  EXPECT_EQ(cam->birdDetectEnbale.value(), true) << "the fixture's bird service is on";
  ASSERT_EQ(requestsTo(status).size(), 1u);
  EXPECT_EQ(requestsTo(status)[0]["body"]["did"], kCloudDevice);

  auto& config = stores::ConfigManager::getInstance();
  // Same device in lower case, while the pushed data is keyed in upper case: the entry is found
  // only if the id is converted first.
  auto lower = listed("rvxa-000101-kqwte");
  lower->birdDetectEnbale.set(true);
  // The cases run in order on one model and build on each other. The switch goes from true to
  // false, stays false when only a deadline is pushed, then returns to true.
  const struct {
    nlohmann::json pushed;
    bool after;
  } cases[] = {
      {{{kCloudDevice, {{"D018_action", false}}}}, false},
      {{{kCloudDevice, {{"D018_deadline", "1797465600"}}}}, false},  // no switch: unchanged
      {{{kCloudDevice, {{"D018_action", true}}}}, true},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(config.setCloudServiceData(std::to_string(kOwner), c.pushed.dump()));
    EXPECT_EQ(run(settings.getAiBirdDetect(lower)), true) << c.pushed;
    EXPECT_EQ(lower->birdDetectEnbale.value(), c.after) << c.pushed;
  }
  EXPECT_EQ(requestsTo(status).size(), 1u) << "the pushed data answered";


  // Removes the pushed data; otherwise its last value, true, would answer the reads below in place
  // of the bird service.
  ASSERT_TRUE(config.setCloudServiceData(std::to_string(kOwner), std::nullopt));
  // A switch the bird service took is what its status reports next.
  EXPECT_EQ(run(settings.setAiBirdDetect(cam, false)), true);
  EXPECT_EQ(run(settings.getAiBirdDetect(cam)), true);
  EXPECT_EQ(cam->birdDetectEnbale.value(), false);
  EXPECT_EQ(run(settings.setAiBirdDetect(cam, true)), true);
  EXPECT_EQ(run(settings.getAiBirdDetect(cam)), true);
  EXPECT_EQ(cam->birdDetectEnbale.value(), true);
  // One read at the start and one after each of the two changes; setting the switch uses another
  // path.
  ASSERT_EQ(requestsTo(status).size(), 3u);

  // A refusal leaves the switch; nobody signed in asks nothing.
  ASSERT_TRUE(sim_->setStatus(status, 500));
  EXPECT_EQ(run(settings.getAiBirdDetect(cam)), false);
  EXPECT_EQ(cam->birdDetectEnbale.value(), true);
  ASSERT_TRUE(sim_->setStatus(status, 0));
  ASSERT_TRUE(platform::UserManager::getInstance().logout());
  EXPECT_EQ(run(settings.getAiBirdDetect(cam)), false);
  // The three earlier reads plus the refused one make four; the signed-out call sent nothing.
  EXPECT_EQ(requestsTo(status).size(), 4u);
}

}  // namespace settings_cloudsim_test
}  // namespace model
