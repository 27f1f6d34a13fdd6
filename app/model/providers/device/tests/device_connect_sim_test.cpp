// Connecting list entries against camsim: the connect states the model takes (connected,
// wrong password), the admin rule for another owner and for a shared device, status
// replies reaching the model through the registered listener, the video-call push
// (command 29184) and an NVR channel's status asked through its NVR.
#include <gtest/gtest.h>

#include <algorithm>

#include "connect_fixture.h"
#include "core/scoped_locator.h"
#include "device/commands/status_command.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/device/status_write_batcher.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "platform/scoped_user_manager.h"
#include "platform/user_manager.h"
#include "recording_providers.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace model {
namespace {

// Each test logs in to device ids of its own from this list. WRON7's password is one its test
// misses on purpose, and the four channels of NVRC7 differ in sys_ver, so an expected version also
// tells which channel answered.
const char* kConnectFixture = R"({"devices": [
  {"id": "CONN7", "password": "Cam7Pass",
   "status": {"sys_ver": "29.45.506.1", "hardwareTestFunc": "522", "haveWifi": "1", "support_low_power": "0"}},
  {"id": "CONN8", "password": "pw8"},
  {"id": "CONN9", "password": "pw9"},
  {"id": "WRON7", "password": "right-one"},
  {"id": "CONN4M", "password": "pw4m", "status": {"support_4G_module": "1"}},
  {"id": "CONN4G", "password": "730592", "factory_password": true,
   "status": {"support_pininpic": "1", "support_mqtt_add_bind": "1", "support_4G_module": "1",
              "support_bird_recognition": "1"}},
  {"id": "CONNB1", "password": "pwb1", "status": {"support_low_power": "1", "support_bird_recognition": "1"}},
  {"id": "NVRC7", "kind": "nvr", "password": "pswrNvr7",
   "channels": [{"status": {"sys_ver": "5.0.0.1"}}, {"status": {"sys_ver": "5.0.0.2"}},
                {"status": {"sys_ver": "5.0.0.3", "haveMotor": "1"}}, {"status": {"sys_ver": "5.0.0.4"}}]}
]})";

class DeviceConnectSimTest : public device::connect_test::ConnectFixture {
 protected:
  // One simulator serves the whole suite, so its command log can already hold entries when a test
  // starts. Tests that care about traffic compare counts before and after a step.
  static void SetUpTestSuite() { startCamsim(nlohmann::json::parse(kConnectFixture)); }

  void SetUp() override {
    ConnectFixture::SetUp();
    DeviceProvider::resetSharedState();
    // The look-up is static and shared by all entries. It is put aside here and restored in
    // TearDown, so entries made by these tests start without one.
    savedLookup_ = DeviceInfo::wakeUpLookup();
    DeviceInfo::wakeUpLookup() = nullptr;
    // listed() and TearDown cast list entries to DeviceInfo, so the store must build entries of
    // that type. The factory has to be set before the first addDevice.
    devices().setEntryFactory(makeDeviceInfo);
    users_.attach(store_.get());
    // No protector here: the record is not stored, the signed-in user is kept in memory.
    (void)platform::UserManager::getInstance().login(100001, "owner", "ak");
    ASSERT_TRUE(platform::UserManager::getInstance().currentUser());
    provider_ = std::make_unique<DeviceProvider>();
  }
  void TearDown() override {
    // The probe session and the sessions of listed entries are copied to sessions_ before the
    // provider and the list let go of them. That keeps the session objects alive until the base
    // fixture's own tear-down.
    if (provider_->globalBasicDevice) sessions_.push_back(provider_->globalBasicDevice);
    provider_.reset();
    DeviceProvider::resetSharedState();
    for (const auto& entry : devices().getDeviceList()) sessions_.push_back(std::dynamic_pointer_cast<DeviceInfo>(entry)->device());
    devices().clear();
    devices().setEntryFactory(nullptr);
    DeviceInfo::wakeUpLookup() = savedLookup_;
    (void)platform::UserManager::getInstance().logout();
    // The user manager was attached to store_, which belongs to the base fixture, so it is
    // detached before that fixture tears down.
    users_.attach(nullptr);
    ConnectFixture::TearDown();
  }

  static stores::DeviceManager& devices() { return stores::DeviceManager::getInstance(); }
  // Puts an entry in the store's list and returns the provider's model for it, without connecting.
  // The password is the one the login will try, so a wrong one can be given. An empty doubleCheck
  // names no other owner, and the signed-in user then counts as admin.
  ModelPtr listed(const std::string& id, const std::string& password, const std::string& type = "IPC",
                  const std::string& doubleCheck = "") {
    stores::NewDeviceEntry fresh;
    fresh.id = id;
    fresh.password = password;
    fresh.name = id;
    fresh.type = type;
    fresh.model = "C1";
    fresh.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    fresh.doubleCheck = doubleCheck;
    return provider_->getOrCreateModel(std::dynamic_pointer_cast<DeviceInfo>(devices().addDevice(fresh)));
  }
  // A task that gives no value is turned into none, so the caller's comparison with a real state
  // fails instead of reading an empty optional.
  DeviceConnectState connect(const ModelPtr& model) {
    return await(provider_->connectDevice(model)).value_or(DeviceConnectState::none);
  }

  testsupport::ScopedUserManager users_;
  std::unique_ptr<DeviceProvider> provider_;
  DeviceInfo::WakeUpLookup savedLookup_;
};

TEST_F(DeviceConnectSimTest, ConnectStatesAndStatusReachTheModel) {
  const auto cam = listed("CONN7", "Cam7Pass");
  EXPECT_EQ(connect(cam), DeviceConnectState::connected);
  EXPECT_EQ(cam->connectState.value(), DeviceConnectState::connected);
  EXPECT_TRUE(cam->data->device()->isAdminUser);
  // The status after login comes through the registered status listener.
  EXPECT_TRUE(QTest::qWaitFor([&] { return cam->currentSystemVer.value() == std::optional<std::string>("29.45.506.1"); },
                              5000));
  EXPECT_TRUE(cam->isSupportVideoCall.value());
  EXPECT_EQ(cam->alarmType.value(), std::optional<int64_t>(0));
  EXPECT_EQ(cam->isSupportWifi.value(), std::optional<bool>(true));

  // A video-call push whose status is not a number sets 0.
  cam->videoCallConnectState.set(5);
  // Starting from 5 makes the wait prove that the push was handled, since a model already at 0
  // would pass without it. The text x cannot be read as a number and so takes the fallback.
  ASSERT_TRUE(camsim_->control({{"cmd", "push"}, {"device", "CONN7"}, {"reply_id", 29184}, {"text", "var status=\"x\";\r\n"}}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return cam->videoCallConnectState.value() == 0; }, 5000));

  // A refresh round reads every listed device and commits its values once.
  const int commits = provider_->statusWrites().commits();
  // Only CONN7 is listed at this point, hence the single result below. WRON7 is added after the
  // refresh for that reason.
  const auto refreshed = await(provider_->refreshDeviceState());
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(refreshed->size(), 1u);
  // The counter rises once per flushed batch, so exactly one more means that all writes of the
  // round shared a transaction. It counts refused commits too, which is why the stored version is
  // read back next.
  EXPECT_EQ(provider_->statusWrites().commits(), commits + 1);
  EXPECT_EQ(devices().getDeviceCurrentSystemVersion("CONN7"), std::optional<std::string>("29.45.506.1"));

  const auto wrong = listed("WRON7", "not-the-password");
  EXPECT_EQ(connect(wrong), DeviceConnectState::password);
  EXPECT_EQ(wrong->connectState.value(), DeviceConnectState::password);
}

// A battery camera that can tell birds, for a user in a bird-recognition country: its
// first such status asks the settings provider for the cloud's bird switch, later ones
// do not.
TEST_F(DeviceConnectSimTest, TheFirstBirdCapableStatusAsksForTheBirdSwitchOnce) {
  // The recording provider goes into a scoped global locator, so the status listener finds it
  // there and the registration does not outlast the test.
  testsupport::ScopedGlobalLocator locator;
  auto settings = std::make_shared<testing::RecordingSettingProvider>();
  core::Locator::global().put<IDeviceSettingProvider>(settings);
  ASSERT_TRUE(devices().setUserSelectedCountryCode("840"));
  const auto asked = [&] { return std::count(settings->calls.begin(), settings->calls.end(), "getAiBirdDetect"); };
  const auto cam = listed("CONNB1", "pwb1");
  EXPECT_EQ(connect(cam), DeviceConnectState::connected);
  EXPECT_TRUE(QTest::qWaitFor([&] { return cam->isSupportBirdDetect.value(); }, 5000));
  // The model's flag is waited for first: the request is tied to the arriving status, not to the
  // login, so counting straight after connect() could be too early.
  EXPECT_EQ(asked(), 1);
  EXPECT_EQ(devices().getBirdRecognitionFirstValue("CONNB1"), std::optional<int64_t>(1));
  EXPECT_EQ(devices().getSupportBirdRecognition("CONNB1"), std::optional<int64_t>(1));

  // Another status reply of the session goes through the same listener.
  const size_t statusReads = camsim_->commands("CONNB1").size();
  // The second status is asked for directly on the session. The command count is compared around
  // it, because the unchanged request count below means something only if another read really
  // reached the simulator.
  ASSERT_TRUE(await(cam->data->device()->layer<device::StatusCommand>()->getStatus(false)).value_or(nullptr));
  EXPECT_GT(camsim_->commands("CONNB1").size(), statusReads);
  // A request that must not happen cannot be waited for, so a repeated one gets 50 ms to show up
  // before the count is checked.
  QTest::qWait(50);
  EXPECT_EQ(asked(), 1);
}

// Each camera breaks one condition of the admin rule. CONN8 names owner 555 while user 100001 is
// signed in; CONN9 names no owner but is marked as shared. Both still connect, so lacking admin
// rights does not stop a login.
TEST_F(DeviceConnectSimTest, AnotherOwnerOrAShareIsNotAdmin) {
  const auto other = listed("CONN8", "pw8", "IPC", "555");
  EXPECT_EQ(connect(other), DeviceConnectState::connected);
  EXPECT_FALSE(other->data->device()->isAdminUser);

  const auto shared = listed("CONN9", "pw9");
  // The shared mark must be set before connect(), since the admin flag is read right after the
  // login.
  shared->isSharedDevice.set(true);
  EXPECT_EQ(connect(shared), DeviceConnectState::connected);
  EXPECT_FALSE(shared->data->device()->isAdminUser);
}

TEST_F(DeviceConnectSimTest, ChannelStatusComesThroughTheNvr) {
  const auto nvr = listed("NVRC7", "pswrNvr7", "NVR");
  EXPECT_EQ(connect(nvr), DeviceConnectState::connected);
  auto channel = std::make_shared<DeviceModel>("NVRC7_2", nvr->data);
  channel->nvrId = "NVRC7_2";
  EXPECT_EQ(await(provider_->dealNvrChnResult(2, channel)), std::optional<bool>(true));
  EXPECT_EQ(channel->currentSystemVer.value(), std::optional<std::string>("5.0.0.3"));
  EXPECT_EQ(devices().getSupportMotor("NVRC7_2"), std::optional<std::string>("1"));

  // Channels [0, 0, 1]: a reply for channel 0 serves the first two models.
  ModelList models;
  for (int i = 0; i < 3; ++i) {
    auto model = std::make_shared<DeviceModel>("NVRC7_" + std::to_string(i), nvr->data);
    model->nvrId = model->id;
    models.push_back(model);
  }
  // The list gives the group of each model by position. Channel 0's answer goes to positions 0 and
  // 1, whose group is 0, while position 2 is in group 1 and stays without a version.
  EXPECT_EQ(await(provider_->getNvrStatusSaveToModel(nvr, 0, {0, 0, 1}, models)), std::optional<bool>(true));
  EXPECT_EQ(models[0]->currentSystemVer.value(), std::optional<std::string>("5.0.0.1"));
  EXPECT_EQ(models[1]->currentSystemVer.value(), std::optional<std::string>("5.0.0.1"));
  EXPECT_FALSE(models[2]->currentSystemVer.value().has_value());
  EXPECT_EQ(await(provider_->wakeupNVRChn(channel, 2)), std::optional<bool>(false));  // a channel model
}

TEST_F(DeviceConnectSimTest, ADirectProbeKeepsWhatTheDeviceCan) {
  // CONN4G is never added to the list. The probe logs in by id alone, keeps its session in
  // globalBasicDevice and stores the abilities under the id, where they can be read without a
  // model.
  const auto state = await(provider_->connectDeviceDirectly2("CONN4G", nlohmann::json()));
  // The outer optional tells whether the task gave a result, the inner one is the probe's own
  // answer. Both need checking.
  ASSERT_TRUE(state);
  EXPECT_EQ(*state, std::optional<DeviceConnectState>(DeviceConnectState::connected));
  ASSERT_TRUE(provider_->globalBasicDevice);
  EXPECT_EQ(provider_->globalBasicDevice->id, "CONN4G");
  EXPECT_EQ(devices().value("CONN4G", stores::keys::cacheSupportPinInPic), std::optional<int64_t>(1));
  EXPECT_EQ(devices().getSupportMqttBind("CONN4G"), std::optional<int64_t>(1));
  EXPECT_EQ(devices().getSupportBirdRecognition("CONN4G"), std::optional<int64_t>(1));
}

TEST_F(DeviceConnectSimTest, AFourGCameraReportsItsMobileNetwork) {
  const auto cam = listed("CONN4M", "pw4m");
  EXPECT_EQ(connect(cam), DeviceConnectState::connected);
  // SIM support comes with the status after login, so it is awaited before the refresh that brings
  // the mobile network values. Those values are not in the fixture; they are the simulator's own
  // answers.
  EXPECT_TRUE(QTest::qWaitFor([&] { return cam->isSupportSIMCard.value() == std::optional<bool>(true); }, 5000));
  ASSERT_TRUE(await(provider_->refreshDeviceState()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return cam->modeStr4g.value() == std::optional<std::string>("LTE"); }, 5000));
  EXPECT_EQ(cam->simCardCcid.value(), std::optional<std::string>("89860000000000000001"));
  EXPECT_EQ(cam->simCardOperator.value(), std::optional<std::string>("1"));
  EXPECT_EQ(cam->simCardSignalStrength.value(), std::optional<int64_t>(4));
  EXPECT_EQ(devices().getDeviceModeStr4g("CONN4M"), std::optional<std::string>("LTE"));
  EXPECT_EQ(devices().getSupportSimCard("CONN4M"), std::optional<std::string>("1"));
}

}  // namespace
}  // namespace model
