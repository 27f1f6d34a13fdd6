// Login, status, second and AI-companion status, parameters and factory records of a
// session against camsim over the P2P bridge plugin and engine (loopback).
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

#include "connect_fixture.h"
#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/factory_command.h"
#include "device/commands/params_command.h"
#include "device/commands/status_command.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/scoped_device_state.h"
#include "engine/engine.h"
#include "p2p_bridge/p2p_bridge_plugin_c_api.h"
#include "platform/platform_messenger.h"
#include "stores/preferences.h"

using namespace std::chrono_literals;

namespace device {
namespace status_sim_test {

// Drives a camera session's login, status, parameter and factory commands against the camsim
// simulator and checks both the records that come back and the requests camsim logged. The JSON
// below scripts each device by id: its password, its reply fields, and for some a reply that is
// silent or reshaped. Tests go through open, login and setConnectState in that order, because the
// commands need a client handle and a listener first. Await turns each coroutine into a blocking
// call that keeps the Qt event loop running. Where a time-out matters, a fake clock replaces real
// waiting.
const char* kFixture = R"({"devices": [
  {"id": "CAMS1", "password": "pw1",
   "status": {"alias": "porch", "support_g711a": 1, "manaul_zoom_0": 2, "manaul_zoom_1": 4,
              "support_parrot_train": 1, "ble_support": "abc", "temp_value": 21,
              "support_binocular": 1, "binocular_num": 2, "binocular_zoom0": 10, "binocular_zoom1": 30,
              "binocular_offset_x": 5, "pwdfactory": 0},
   "params": {"now": 1700000000, "tz": -28800, "CPU": "arm", "wifi_ssid": "home", "alarm_motion_armed": 1},
   "factory": {"support_cloud_storage": 1, "support_low_power": 0},
   "families": {"trans_cmd_string.cgi": {"cmds": {
     "8000": {"category": 7, "audio_16k": 1, "get_stream_fail": "x", "support_work_mode_plan": 1,
              "support_smoke_adc_sensor": "2", "tf_capacity": 64, "no_work_mode": "y"},
     "4121": {"ai_enable": 1, "gimbal_type": 2, "platform_type": "p1", "appid": "app9", "control_dial": "bad",
              "product_type": "dog", "factory_name": "acme", "action_set": 5, "function_options": 2,
              "region_value": "eu"}}}}},
  {"id": "MUTE1", "password": "pw", "families": {"get_params.cgi": {"silent": true}}},
  {"id": "ONLY1", "password": "pw", "families": {"login": {"reply_id": 24785, "keys": ["result"]}}},
  {"id": "USERS1", "password": "pw", "families": {"login": {"reply_id": 24785, "keys": ["result", "current_users"]}}}
]})";

class StatusSimTest : public connect_test::ConnectFixture {
 protected:
  static void SetUpTestSuite() { startCamsim(nlohmann::json::parse(kFixture)); }
  static void TearDownTestSuite() { stopCamsim(); }

  // Blocks the test until the task ends, or gives nullopt after 10 s of real time. A task whose
  // own result is optional comes back doubly wrapped, which is why callers flatten it with
  // value_or(std::nullopt).
  template <typename T>
  std::optional<T> await(QCoro::Task<T>&& task) {
    // The slot is shared with the callback, so a task that finishes after the time-out still
    // writes to live memory and not to this function's dead stack frame.
    auto slot = std::make_shared<std::optional<T>>();
    std::move(task).then([slot](T value) { *slot = std::move(value); });
    // qWaitFor processes events while it polls; a plain sleep would stall the replies that the
    // task is waiting for.
    if (!QTest::qWaitFor([&] { return slot->has_value(); }, 10000)) return std::nullopt;
    return *slot;
  }

  // A connected session with its command listener (not logged in).
  std::shared_ptr<CameraDevice> open(const std::string& id) {
    auto session = CameraDevice::create(id, id, "", "C1", "1.0");
    // The fixture's list holds its own reference, so the session lives on after a failed return
    // here, and the raw pointers taken from it stay usable.
    sessions_.push_back(session);
    auto& api = AppP2PApi::getInstance();
    const auto handle = await(api.clientCreate(id, std::nullopt));
    // Three separate failures end here: no answer in time, an error result, and a success whose
    // handle is empty or zero.
    if (!handle || !handle->ok() || !*handle->value) return nullptr;
    session->setClientPtr(*handle->value);
    const auto state = await(api.clientConnect(*handle->value, camsim_->initString(), 0, 0));
    if (!state || !state->ok()) return nullptr;
    session->p2pConnect().setP2PConnectState(*state->value);
    // Lets events that are already queued run before the listener is installed.
    QTest::qWait(0);
    // Only completion is tested, as await returns an optional and the bool inside it is not looked
    // at. The session goes in as a parameter because a coroutine copies its parameters into its
    // frame, while a capture would live in the temporary lambda.
    if (!await([](CameraDevice* s) -> QCoro::Task<bool> {
          co_await s->p2pCommand().setCommandListener();
          co_return true;
        }(session.get())))
      return nullptr;
    return session;
  }

  // A refused password still yields a record, so callers must read result and not just test the
  // pointer for null.
  std::shared_ptr<StatusResult> login(CameraDevice& session, const std::string& password) {
    return await(session.layer<StatusCommand>()->login("admin&userId=7", password)).value_or(nullptr);
  }

  // Neither open nor login sets the connected state here, so it is set by hand once the verdict is
  // "0". Every failure on the way gives null, which tests assert on before they use the session.
  std::shared_ptr<CameraDevice> loggedIn(const std::string& id, const std::string& password) {
    auto session = open(id);
    if (!session) return nullptr;
    const auto record = login(*session, password);
    if (!record || record->result != "0") return nullptr;
    session->setConnectState(CameraConnectState::connected);
    return session;
  }

  // Counts exact matches of the whole command text, so a command logged with anything appended
  // does not count. Entries without a "command" key compare as empty text and are skipped instead
  // of throwing.
  int commandCount(const std::string& device, const std::string& command) const {
    int count = 0;
    for (const auto& entry : camsim_->commands(device))
      if (entry.value("command", "") == command) ++count;
    return count;
  }
};


TEST_F(StatusSimTest, LoginAndStatusFillTheRecordAndTellTheListeners) {
  auto session = open("CAMS1");
  ASSERT_TRUE(session);
  auto* status = session->layer<StatusCommand>();
  ASSERT_TRUE(status);
  std::vector<std::shared_ptr<const StatusResult>> heard;
  QObject owner;
  session->addListener(StatusListener::function(
      &owner, [&](P2PBasisDevice&, std::shared_ptr<const StatusResult> record, const DeviceModel* model) {
        EXPECT_EQ(model, nullptr);
        heard.push_back(record);
      }));

  // Refused first: the verdict is in the record.
  auto refused = login(*session, "wrong");
  ASSERT_TRUE(refused);
  // isSuccess means that the camera answered, not that it agreed: a wrong password gives true here
  // with result "-1".
  EXPECT_TRUE(refused->isSuccess);
  EXPECT_EQ(refused->result, "-1");

  ASSERT_EQ(login(*session, "pw1")->result, "0");
  session->setConnectState(CameraConnectState::connected);
  const auto record = await(status->getStatus(false)).value_or(nullptr);
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->isSuccess);
  EXPECT_EQ(record->alias, "porch");
  // The reply key differs from the field name for this one, the two zooms and bird training:
  // support_g711a, manaul_zoom_0, manaul_zoom_1 and support_parrot_train. The odd spelling is what
  // the camera sends, so correcting it would lose the values.
  EXPECT_EQ(record->support_audio_g711a, "1");
  EXPECT_EQ(record->manual_zoom_0, "2");
  EXPECT_EQ(record->manual_zoom_1, "4");
  EXPECT_EQ(record->support_bird_training, "1");
  // maxchn, recordmod and support_manual_light are not in the fixture, so these three are the
  // defaults of a filled record.
  EXPECT_EQ(record->maxchn, "0");
  EXPECT_EQ(record->recordmod, "1");
  EXPECT_EQ(record->support_manual_light, "");
  // The fixture sends "abc". A value that is present but not a number leaves the field unset,
  // whereas an absent key would count as 0.
  EXPECT_EQ(record->ble_support, std::nullopt);
  EXPECT_EQ(record->temp_value, 21);
  // binocular_num is 2, so binocular_zoom0 and binocular_zoom1 are read, giving 10 and 30 in that
  // order.
  EXPECT_EQ(record->binoculars, (std::vector<int>{10, 30}));
  EXPECT_EQ(record->binocular_offset_x, 5);
  EXPECT_EQ(record->pwdfactory, "0");
  EXPECT_EQ(record->sourceData.value("alias"), "porch");

  // Within the interval the cached record comes back without a request.
  EXPECT_EQ(await(status->getStatus(false, std::nullopt, std::chrono::seconds(60))).value_or(nullptr), record);
  EXPECT_EQ(commandCount("CAMS1", "get_status.cgi?"), 1);
  EXPECT_EQ(await(status->getStatus(true)).value_or(nullptr), record);

  // Three replies came in, the refused login, the accepted one and the status, so three reports
  // are awaited. The reads that returned the existing record add none.
  ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 3; }, 2000));
  EXPECT_EQ(heard.back(), record);
}

TEST_F(StatusSimTest, SecondAndCompanionQueriesFillFieldsAndPersistTheirKeys) {
  auto session = loggedIn("CAMS1", "pw1");
  ASSERT_TRUE(session);
  auto* status = session->layer<StatusCommand>();
  // Seeded with values the reply does not contain, so that "left alone" can be told from "reset to
  // 0" in the checks below.
  status->smartToAovBattery = 9;
  status->getStreamFail = 3;
  EXPECT_EQ(await(status->getStatusOther()), true);
  EXPECT_EQ(status->category, 7);
  EXPECT_EQ(status->getStreamFail, 3);  // "x": keeps its value, and the rest is read
  EXPECT_EQ(status->supportWorkModePlan, 1);
  EXPECT_EQ(status->tfCapacity, 64);
  EXPECT_EQ(status->noWorkMode, 0);      // lenient: not a number gives 0
  EXPECT_EQ(status->noNightMode, 0);     // absent: set to 0
  EXPECT_EQ(status->smartToAovBattery, 9);  // absent: unchanged

  // Answered from the fixture's "4121" entry, as getStatusOther is from "8000".
  EXPECT_EQ(await(status->getStatusDP6V()), true);
  EXPECT_EQ(status->ai_enable, 1);
  EXPECT_EQ(status->control_dial, 0);  // "bad": keeps its value
  EXPECT_EQ(status->actionType, 5);
  // function_options is 2 in the fixture, which turns the light off and the water on.
  EXPECT_FALSE(status->funcLight);
  EXPECT_TRUE(status->funcWater);
  EXPECT_EQ(status->region_value, "eu");

  auto& prefs = stores::Preferences::instance();
  // Values are stored per device id, and the stored type depends on the key: category stays a
  // number, while audio_16k arrives as the number 1 and is kept as the text "1".
  EXPECT_EQ(prefs.get(stores::keys::deviceCategory, "CAMS1"), 7);
  EXPECT_EQ(prefs.get(stores::keys::supportAudio16k, "CAMS1"), "1");
  EXPECT_EQ(prefs.get(stores::keys::supportWorkModePlan, "CAMS1"), 1);
  EXPECT_EQ(prefs.get(stores::keys::supportSmokeAdcSensor, "CAMS1"), "2");
  EXPECT_EQ(prefs.get(stores::keys::deviceAiChat, "CAMS1"), 1);
  EXPECT_EQ(prefs.get(stores::keys::deviceCarPtz, "CAMS1"), 2);
  EXPECT_EQ(prefs.get(stores::keys::aiDevicePlateFormType, "CAMS1"), "p1");
  EXPECT_EQ(prefs.get(stores::keys::aiDeviceAppId, "CAMS1"), "app9");
  EXPECT_EQ(prefs.get(stores::keys::deviceMorePtz, "CAMS1"), -1);  // never written
  EXPECT_EQ(prefs.get(stores::keys::deviceProductType, "CAMS1"), "dog");
  EXPECT_EQ(prefs.get(stores::keys::deviceFactoryName, "CAMS1"), "acme");
  EXPECT_EQ(prefs.get(stores::keys::deviceCarAction, "CAMS1"), 5);
  EXPECT_EQ(prefs.get(stores::keys::deviceCarLight, "CAMS1"), false);
  EXPECT_EQ(prefs.get(stores::keys::deviceCarWater, "CAMS1"), true);
  EXPECT_EQ(prefs.get(stores::keys::deviceRegion, "CAMS1"), "eu");
}

TEST_F(StatusSimTest, ParamsBootSoundAndFactory) {
  auto session = loggedIn("CAMS1", "pw1");
  ASSERT_TRUE(session);
  auto* params = session->layer<ParamsCommand>();
  ASSERT_TRUE(params);
  auto first = await(params->getParams(false)).value_or(std::nullopt);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isSuccess);
  EXPECT_EQ(first->tzParam, "-28800");
  EXPECT_EQ(first->cpu, "arm");
  EXPECT_EQ(first->LightingLamp, 0);
  EXPECT_EQ(first->wifiParam->wifi_ssid, "home");
  EXPECT_EQ(first->alarmMotionParam->cloudVideoDuration, "-1");

  EXPECT_EQ(await(params->setBootSound(1)), true);
  // The first read would otherwise still be fresh and be returned again. disable_audio is not in
  // the fixture, so the 1 found below stems from setBootSound.
  core::FakeClock clock(QDateTime::currentDateTimeUtc().addSecs(5));  // past the interval
  core::ScopedClock scoped(clock);
  const auto after = await(params->getParams(false)).value_or(std::nullopt);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->disable_audio, 1);

  auto* factory = session->layer<FactoryCommand>();
  ASSERT_TRUE(factory);
  const auto record = await(factory->getFactory()).value_or(nullptr);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->support_cloud_storage, "1");
  EXPECT_EQ(await(factory->getFactory()).value_or(nullptr), record);
  EXPECT_EQ(commandCount("CAMS1", "get_factory_param.cgi?"), 1);
}

// A read that comes while another is out waits for that one's answer: both callers get
// the camera's record from one query; a query never answered ends both at its time-out.
TEST_F(StatusSimTest, ParamsReadsAtOnceShareOneQueryThatEndsForEveryCaller) {
  auto session = loggedIn("CAMS1", "pw1");
  ASSERT_TRUE(session);
  auto* params = session->layer<ParamsCommand>();
  // Other tests also read the parameters of CAMS1, so the check is on the increase and not on an
  // absolute count.
  const size_t before = commandCount("CAMS1", "get_params.cgi?");
  // An interval of 0 s rules out the cached record, so only joining the query in flight can keep
  // the count at one. The task runs up to its first suspension before the call returns, which is
  // why isLoading is already true.
  auto first = params->getParams(false, 0s);
  EXPECT_TRUE(params->isLoading());
  auto second = params->getParams(false, 0s);
  const auto one = await(std::move(first)).value_or(std::nullopt);
  const auto other = await(std::move(second)).value_or(std::nullopt);
  ASSERT_TRUE(one && other);
  EXPECT_TRUE(one->isSuccess);
  EXPECT_TRUE(other->isSuccess);
  EXPECT_EQ(other->wifiParam->wifi_ssid, "home");
  EXPECT_EQ(commandCount("CAMS1", "get_params.cgi?"), before + 1);
  EXPECT_FALSE(params->isLoading());

  auto mute = loggedIn("MUTE1", "pw");
  ASSERT_TRUE(mute);
  // Installed after the login, which therefore runs on real time. From here the time-out moves
  // only through advance.
  core::FakeClock clock(QDateTime::currentDateTimeUtc());
  core::ScopedClock scoped(clock);
  auto* silent = mute->layer<ParamsCommand>();
  auto asked = silent->getParams(false);
  auto joined = silent->getParams(false);
  // The query has to reach camsim before the clock jumps, so that it is a sent query that times
  // out.
  ASSERT_TRUE(QTest::qWaitFor([&] { return commandCount("MUTE1", "get_params.cgi?") == 1; }, 5000));
  QTest::qWait(100);
  EXPECT_TRUE(silent->isLoading());
  clock.advance(6000ms);
  const auto unanswered = await(std::move(asked)).value_or(std::nullopt);
  const auto alsoUnanswered = await(std::move(joined)).value_or(std::nullopt);
  ASSERT_TRUE(unanswered && alsoUnanswered);
  // A time-out gives a record marked unsuccessful, not an empty optional, and paramResult stays
  // empty so that the failure is not kept as an answer.
  EXPECT_FALSE(unanswered->isSuccess);
  EXPECT_FALSE(alsoUnanswered->isSuccess);
  EXPECT_FALSE(silent->isLoading());
  EXPECT_FALSE(silent->paramResult);
}

// The fixture's reply_id 24785 is 0x60D1. With "result" as its only key the reply is taken as the
// login verdict; with "current_users" beside it the filter passes it over and the login runs into
// its time-out.
TEST_F(StatusSimTest, LoginFilterTakesA60D1VerdictAloneButNotWithOnlySomeUserCounts) {
  auto only = open("ONLY1");
  ASSERT_TRUE(only);
  const auto accepted = login(*only, "pw");
  ASSERT_TRUE(accepted);
  EXPECT_TRUE(accepted->isSuccess);
  EXPECT_EQ(accepted->result, "0");

  auto users = open("USERS1");
  ASSERT_TRUE(users);
  core::FakeClock clock(QDateTime::currentDateTimeUtc());  // the 30 s wait runs out at once
  core::ScopedClock scoped(clock);
  auto pending = users->layer<StatusCommand>()->login("admin", "pw");
  ASSERT_TRUE(QTest::qWaitFor([&] { return commandCount("USERS1", "login user=admin") == 1; }, 5000));
  QTest::qWait(200);  // the reply arrives and is refused by the filter
  clock.advance(31000ms);
  const auto refused = await(std::move(pending)).value_or(nullptr);
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->isSuccess);

  // Not online: no plugin call at all.
  auto offline = CameraDevice::create("NOPE1", "NOPE1", "", "C1", "1.0");
  sessions_.push_back(offline);
  EXPECT_FALSE(await(offline->layer<StatusCommand>()->login("admin", "pw")).value_or(nullptr)->isSuccess);
}

}  // namespace status_sim_test
}  // namespace device
