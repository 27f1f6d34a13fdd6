// The settings provider against camsim: the exact texts each family sends for the
// provider's operations (and that refused or skipped ones send nothing), Wi-Fi joins
// with encoded names and keys, and the reboot's delayed disconnect on the fake clock.
#include <QTest>
#include <functional>

#include "connect_fixture.h"
#include "device_key/device_key_plugin_c_api.h"
#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_api/app_web_api_environment.h"
#include "core/fake_clock.h"
#include "device/commands/camera_command.h"
#include "device/commands/detect/alarm_command.h"
#include "device/commands/record_command.h"
#include "logging/kq_log.h"
#include "core/scoped_locator.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/firmware_hosts.h"
#include "model/providers/settings/motor_provider.h"
#include "model/providers/settings/voice_type.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace model {
namespace settings_sim_test {

using device::CameraConnectState;
using namespace std::chrono_literals;

// Most devices belong to a single test, because the writers, joins and upgrades change the
// simulated camera for whatever runs later. SETA01 and SETA02 serve two tests each, so check both
// before changing their values. SETA05 is left out on purpose: its model never gets a session.
nlohmann::json settingsFixture() {
  nlohmann::json fixture = nlohmann::json::parse(R"({"devices": [
    {"id": "SETA01", "password": "pw", "status": {"haveWifi": "1", "support_low_power": "1",
      "support_remote_poweroff": "1", "support_4G_module": "1", "support_record_resolution_switch": "1",
      "support_voiceTypedef": "1", "support_double_sim": "1"},
     "params": {"operator": "3", "signal": "5", "iccid": "8986001"}},
    {"id": "SETA02", "password": "pw", "status": {"haveWifi": "1"},
     "families": {"wifi_scan.cgi": {"networks": [
       {"ssid": "home", "mac": "aa:bb", "security": "4", "dbm0": "-40", "dbm1": "-45", "mode": "0", "channel": "6"}]}}},
    {"id": "SETA03", "password": "pw"},
    {"id": "SETA07", "password": "pw", "status": {"support_low_power": "1"},
     "params": {"support_mode": "0", "sleep_level_low": "55", "work_mode": "2"}},
    {"id": "SETA06", "password": "pw", "status": {"support_4G_module": "1"}, "params": {"operator": "1", "iccid": "0"}},
    {"id": "SETN01", "kind": "nvr", "password": "npw", "channel_count": 2, "disk_count": 2},
    {"id": "SETA04", "password": "ap-pw", "access_point": {"deviceid": "KQTK0000004", "server": "127.0.0.1:9"}}
  ]})");
  // Cameras whose detection, alarm push, recording and Wi-Fi settings differ from
  // every default, one per writer (each starts on a fresh session); SETA16 and SETA17
  // refuse the alarm commands.
  for (const char* id : {"SETA11", "SETA12", "SETA13", "SETA14", "SETA15", "SETA16", "SETA17"}) {
    // These values are the starting point of the write table: detection reads as {3, 2, 0}, alarm
    // push as {0, 1, 20, 1} and recording as {7, 1, 0}. A change here has to be carried into the
    // expected values of that table.
    nlohmann::json device = nlohmann::json::parse(R"({"password": "pw", "status": {"haveWifi": "1"},
      "params": {"humanDetection": "3", "DistanceAdjust": "2", "HumanoidDetection": "0", "pirPushSwitch": "0",
                 "pirPushSwitchVideo": "1", "CloudVideoDuration": "20", "autoRecordMode": "1", "wifi_ssid": "home"},
      "card": {"record": {"record_timer": 7, "record_audio": 1, "record_time_enable": 0}}})");
    device["id"] = id;
    // Comparing as text works because the ids have the same length and prefix, so "SETA15" sorts
    // before "SETA16". The missing "families" objects are created on access, and the braces make a
    // one-element array rather than a bare number.
    if (std::string(id) >= "SETA16") device["families"]["trans_cmd_string.cgi"]["unsupported"] = {2106};
    fixture["devices"].push_back(device);
  }
  // Drops the link at its first upgrade command.
  fixture["devices"].push_back(
      {{"id", "SETA18"}, {"password", "pw"}, {"families", {{"auto_download_file.cgi", {{"drop_links", 1}}}}}});
  // Upgrades a camera gives up (the firmware_fault control line).
  fixture["devices"].push_back({{"id", "SETA19"}, {"password", "pw"}, {"status", {{"sys_ver", "3.2.1.5"}}}});
  return fixture;
}

// Puts every test on a device list whose entries are DeviceInfo objects with a session to the
// simulator. The device list, the init strings and the wake-up lookup are shared beyond one test,
// so SetUp prepares them and TearDown empties the list and resets its factory and the lookup.
class SettingsSimTest : public device::connect_test::ConnectFixture {
 protected:
  // One simulator serves the whole suite, so a device setting or fault left behind by a test can
  // still be there in the next one. Tests therefore compare against a count taken beforehand or
  // use a device of their own.
  static void SetUpTestSuite() { startCamsim(settingsFixture()); }
  static void TearDownTestSuite() { stopCamsim(); }

  void SetUp() override {
    // The base goes first because the simulator handle and the engine used below come from it.
    ConnectFixture::SetUp();
    // The keys are the four letters the fixture's ids begin with. A device with another prefix
    // would need its own entry here.
    device::ClientIdentitySettings::current().initStrings["SETA"] = camsim_->initString();
    device::ClientIdentitySettings::current().initStrings["SETN"] = camsim_->initString();
    DeviceKeyPluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("DeviceKeyPluginCApi")->ref());
    // Saved and emptied so that a lookup installed elsewhere takes no part in a test; TearDown
    // puts it back.
    savedLookup_ = DeviceInfo::wakeUpLookup();
    DeviceInfo::wakeUpLookup() = nullptr;
    // The cast in connectedModel depends on this factory: with entries of another type it would
    // yield null and no model would be made.
    devices().setEntryFactory(makeDeviceInfo);
  }
  void TearDown() override {
    // The list outlives the test object, so its entries are dropped here, before the base takes
    // its own state down. The next test can then add the same id afresh.
    devices().clear();
    devices().setEntryFactory(nullptr);
    ConnectFixture::TearDown();
    DeviceInfo::wakeUpLookup() = savedLookup_;
  }

  static stores::DeviceManager& devices() { return stores::DeviceManager::getInstance(); }

  // A list entry whose session is connected and whose creation pass ran, and its model.
  ModelPtr connectedModel(const std::string& id) {
    stores::NewDeviceEntry entry;
    entry.id = id;
    // Has to match the password in the fixture. SETN01 and SETA04 have other passwords, so their
    // tests build their entries by hand.
    entry.password = "pw";
    entry.name = id;
    entry.type = "IPC";
    entry.model = "C1";
    entry.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    auto info = std::dynamic_pointer_cast<DeviceInfo>(devices().addDevice(entry));
    EXPECT_TRUE(info) << id;
    // The fatal ASSERT macros cannot be used in a function that returns a value, so a failure is
    // recorded and null returned. Callers must check the model with ASSERT_TRUE before using it.
    if (!info) return nullptr;
    auto session = info->device();
    sessions_.push_back(session);
    EXPECT_EQ(connect(*session), CameraConnectState::connected) << id;
    // A read that gives no result and one that gives a null status both end up as null here and
    // fail. Because the read is awaited, a count taken after this helper returns does not include
    // it.
    EXPECT_TRUE(await(session->layer<device::CameraCommand>()->getStatus(false, std::nullopt, 0s)).value_or(nullptr));
    return std::make_shared<DeviceModel>(id, info);
  }

  // An entry without a command still adds an empty text, so positions in this list match positions
  // in the simulator's log. Callers rely on that when they remember a size and later look only at
  // what came after it.
  std::vector<std::string> texts(const std::string& device) {
    std::vector<std::string> all;
    for (const auto& entry : camsim_->commands(device)) all.push_back(entry.value("command", ""));
    return all;
  }

  DeviceInfo::WakeUpLookup savedLookup_;
};

// One table of provider operations and the text the device must receive for each (an
// empty text: nothing may be sent).
TEST_F(SettingsSimTest, TheDeviceReceivesTheTextsOfEachFamily) {
  auto model = connectedModel("SETA01");
  ASSERT_TRUE(model);
  DeviceSettingProvider settings;
  MotorProvider motors;
  // With this set, the "up" row has to succeed without sending anything, while "left" on the same
  // second motor still goes out with channel=1.
  model->secondMotorNoVertical.set(1);
  // The two volumes differ so that a mix-up shows: parameter 24 must carry 7 and parameter 25 must
  // carry 9.
  model->inVolume.set(7);
  model->outVolume.set(9);

  struct Row {
    const char* what;
    // Holds the operation unstarted until its row's turn, since a QCoro task begins running as
    // soon as it is created. Some of these functions are coroutines themselves and reach their
    // captures through the stored closure, so the table has to stay alive while a row is awaited.
    std::function<QCoro::Task<bool>()> run;
    bool answer;
    std::string text;
  };
  const Row rows[] = {
      {"low power, smart mode",
       [&] {
         // Set when the row runs, not when the table is built, because both low power rows share
         // one model. Set up front, the second value would replace the first and both rows would
         // send lowPower=30.
         model->lowMode.set(LowMode::smart);
         return settings.controlLowPowerMode(model);
       },
       true, "trans_cmd_string.cgi?cmd=2106&command=2&lowPower=0&AOV_mode_enable=0&"},
      {"low power, low",
       [&] {
         model->lowMode.set(LowMode::low);
         return settings.controlLowPowerMode(model);
       },
       true, "trans_cmd_string.cgi?cmd=2106&command=2&lowPower=30&AOV_mode_enable=0&"},
      {"V2 work modes", [&] { return settings.getSupportMode(model); }, true, "trans_cmd_string.cgi?cmd=2310&command=1&"},
      {"check interval V3", [&] { return settings.getCheckIntervalV3(model); }, true,
       "trans_cmd_string.cgi?cmd=2311&command=1&"},
      {"continue power", [&] { return settings.getContinuePowerSwitch(model); }, true,
       "trans_cmd_string.cgi?cmd=4113&command=1&"},
      {"SIM", [&] { return settings.getSIMInfo(model); }, true, "trans_cmd_string.cgi?cmd=2138&command=0&"},
      {"second SIM", [&] { return settings.modifyCurrentSim(model, 2); }, true,
       "trans_cmd_string.cgi?cmd=4119&command=4&sim=2&"},
      {"right with lens and speed",
       [&] { return motors.cameraControlMotorDirection(MotorDirection::startRight, model, 1, 0, 5); }, true,
       "decoder_control.cgi?command=6&onestep=0&curr_binocular=1&motor_speed=5&"},
      {"up on a motor without tilt", [&] { return motors.cameraControlMotorDirection(MotorDirection::startUp, model, {}, 1); },
       true, ""},
      {"left on the second motor", [&] { return motors.cameraControlMotorDirection(MotorDirection::startLeft, model, {}, 1); },
       true, "decoder_control.cgi?command=4&onestep=0&channel=1&"},
      {"stop preset cruise", [&] { return motors.cameraControlMotorDirection(MotorDirection::stopPresetCruise, model); },
       true, "decoder_control.cgi?command=23&onestep=0&"},
      {"store preset 2", [&] { return motors.setPresetLocation(2, model); }, true,
       "decoder_control.cgi?command=34&onestep=0&"},
      {"delete preset 4", [&] { return motors.deletePresetLocation(4, model); }, true,
       "decoder_control.cgi?command=66&onestep=0&"},
      {"preset 5", [&] { return motors.toPresetLocation(5, model); }, false, ""},
      {"guard 17", [&] { return motors.configCameraSensorGuard(17, model); }, false, ""},
      {"motion voice", [&]() -> QCoro::Task<bool> { co_return co_await settings.getVoiceInfo(model, VoiceType::MotionDetection) != nullptr; },
       true, "trans_cmd_string.cgi?cmd=2135&command=1&voicetype=3&"},
      {"human voice", [&]() -> QCoro::Task<bool> { co_return co_await settings.getVoiceInfo(model, VoiceType::HumanDetection) != nullptr; },
       true, "trans_cmd_string.cgi?cmd=2135&command=1&voicetype=1&"},
      {"area voice", [&]() -> QCoro::Task<bool> { co_return co_await settings.getVoiceInfo(model, VoiceType::VoiceTypeAreaIntrusion) != nullptr; },
       true, "trans_cmd_string.cgi?cmd=2135&command=1&voicetype=9&"},
      {"card status", [&] { return settings.tfStatus(model); }, true, "get_record.cgi?"},
      {"card format", [&] { return settings.tfFormat(model); }, true, "set_formatsd.cgi?"},
      {"record resolution", [&] { return settings.getTFRecordResolution(model); }, true,
       "trans_cmd_string.cgi?cmd=2204&command=1&"},
      {"record sound off",
       [&] {
         model->recordSound.set(false);
         return settings.recordSound(model);
       },
       true, "set_recordsch.cgi?record_audio=0&"},
      {"microphone volume", [&] { return settings.controlVolume(model, 24); }, true, "camera_control.cgi?param=24&value=7&"},
      {"speaker volume", [&] { return settings.controlVolume(model, 25); }, true, "camera_control.cgi?param=25&value=9&"},
      {"volume 26", [&] { return settings.controlVolume(model, 26); }, false, ""},
      {"boot sound", [&] { return settings.setDevBootSound(model, 1); }, true,
       "trans_cmd_string.cgi?cmd=4102&command=1&ctrl=1&"},
      {"time overlay",
       [&] {
         model->timeOSD.set(true);
         return settings.setTime(model);
       },
       true, "set_misc.cgi?osdenable=1&"},
      {"12-hour mode", [&] { return settings.get12HourMode(model); }, true, "trans_cmd_string.cgi?cmd=4109&command=0&"},
      {"decoding mode", [&] { return settings.getVideoDecodeMode(model); }, true,
       "trans_cmd_string.cgi?cmd=2105&command=1&mark=112233445566_1234&"},
      {"name", [&] { return settings.changeDeviceName(model, "front door"); }, true, "set_alias.cgi?alias=front door&"},
  };
  // Taken after connecting, so the texts of the connection and its status read are not credited to
  // the first row.
  size_t seen = texts("SETA01").size();
  for (const Row& row : rows) {
    // An operation that gives no result yields an empty optional, which equals neither true nor
    // false. A row that expects false therefore fails on it too, instead of passing by accident.
    EXPECT_EQ(await(row.run()), row.answer) << row.what;
    QTest::qWait(30);  // moves are written without a reply
    const auto now = texts("SETA01");
    // The minimum keeps the start inside the vector: with 5 texts seen and only 3 in the log it
    // gives the end and an empty range, where adding 5 would run past it.
    std::vector<std::string> fresh(now.begin() + static_cast<std::ptrdiff_t>(std::min(seen, now.size())), now.end());
    // Moved on before the empty-text case leaves the loop body, so each row is judged only on
    // texts logged since the row before it.
    seen = now.size();
    if (row.text.empty()) {
      EXPECT_TRUE(fresh.empty()) << row.what << ": " << (fresh.empty() ? "" : fresh.front());
      continue;
    }
    // The expected text only has to be among the new ones, so an operation may send further
    // commands around it. The rows with an empty text are stricter: there a single command of any
    // kind fails.
    EXPECT_NE(std::find(fresh.begin(), fresh.end(), row.text), fresh.end())
        << row.what << ": " << (fresh.empty() ? std::string("nothing") : fresh.back());
  }
  // Beyond the texts, the model must hold what the rows left: the mode of the second low power row
  // and the card number and operator that the SIM reply carried from the fixture.
  EXPECT_EQ(model->lowMode.value(), LowMode::low);
  EXPECT_EQ(model->simCardCcid.value(), "8986001");
  EXPECT_EQ(model->simCardOperator.value(), "3");
  EXPECT_EQ(model->recordSound.value(), false);
  EXPECT_TRUE(model->sdtotal.value().has_value()) << "the card status was copied";
}

// A writer on a fresh session sends what the device has for every value it carries but
// does not change (it reads them first), and sends nothing when that read fails; the
// device's other settings stay as they were.
TEST_F(SettingsSimTest, WritersOnAFreshSessionKeepTheDevicesOtherSettings) {
  DeviceSettingProvider settings;
  const auto alarmOf = [](const ModelPtr& model) { return model->data->device()->layer<device::AlarmCommand>(); };
  // The detection values as the device reports them now.
  const auto detection = [&](const ModelPtr& model) {
    auto* alarm = alarmOf(model);
    // Cleared first so that the values compared come from the camera's reply. Otherwise the
    // numbers the writer itself left in the session could make the check pass without the camera
    // having taken them.
    alarm->pirLevel.reset();
    alarm->distanceAdjust.reset();
    alarm->humanoidDetection.reset();
    EXPECT_TRUE(await(alarm->getDetectionRange()).value_or(false));
    return std::vector<std::optional<int>>{alarm->pirLevel, alarm->distanceAdjust, alarm->humanoidDetection};
  };
  const auto push = [&](const ModelPtr& model) {
    auto* alarm = alarmOf(model);
    // The time kept with the alarm values is put back to 0 before they are read again, because
    // this check is about what the camera holds, not about what the session remembers.
    alarm->_alarmParamTime = 0;
    EXPECT_TRUE(await(alarm->getAlarmParam(0)).value_or(false));
    // The two switches become 0 or 1, and a missing one counts as 0. Duration and recording mode
    // stay empty when missing, so a reply without them cannot equal the expected 20 and 1.
    return std::vector<std::optional<int>>{alarm->pirPushEnable.value_or(false), alarm->pirPushVideoEnable.value_or(false),
                                           alarm->pirCloudVideoDuration, alarm->autoRecordVideoMode};
  };
  const auto record = [&](const ModelPtr& model) {
    auto* record = model->data->device()->layer<device::RecordCommand>();
    record->recordResult = {};
    EXPECT_TRUE(await(record->getRecordParam()).value_or(false));
    // Record values are kept as text. A missing one stays empty and so differs from any expected
    // number; a text that does not start with a number makes std::stoi throw.
    const auto number = [](const std::optional<std::string>& text) {
      return text ? std::optional<int>(std::stoi(*text)) : std::nullopt;
    };
    return std::vector<std::optional<int>>{number(record->recordResult.record_timer),
                                           number(record->recordResult.record_audio),
                                           number(record->recordResult.record_time_enable)};
  };
  using Values = std::vector<std::optional<int>>;
  // A null reader skips the comparison of the device's values, and then the expected list is
  // unused. The prefix is needed even when nothing may be sent, since it says which text must be
  // absent.
  struct Row {
    const char* id;
    const char* what;
    std::function<QCoro::Task<bool>(const ModelPtr&)> write;
    bool answer;
    std::function<Values(const ModelPtr&)> read;
    Values after;
    const char* written;  // how the write's text starts
    bool sent;
  };
  // Each expected list differs from the fixture in one place, which is the value being written.
  // Detection starts at {3, 2, 0}: SETA11 turns the last into 1 and SETA12 the middle one into 4.
  // Alarm push goes from {0, 1, 20, 1} to {0, 0, 20, 1}, and recording from {7, 1, 0} to {7, 1,
  // 1}. A writer that filled in defaults for the rest would change more than one.
  const Row rows[] = {
      {"SETA11", "humanoid detection", [&](const ModelPtr& m) { return settings.setHuanoidDetection(m, 1); }, true,
       detection, {3, 2, 1}, "trans_cmd_string.cgi?cmd=2106&command=4&", true},
      {"SETA12", "detection distance", [&](const ModelPtr& m) { return settings.setDetectionRange(m, 4); }, true,
       detection, {3, 4, 0}, "trans_cmd_string.cgi?cmd=2106&command=4&", true},
      {"SETA13", "alarm video off",
       [&](const ModelPtr& m) {
         m->alarmVideoType.set(false);
         return settings.ControlAlarmVideoType(m);
       },
       true, push, {0, 0, 20, 1}, "trans_cmd_string.cgi?cmd=2106&command=9&", true},
      {"SETA14", "all-day recording", [&](const ModelPtr& m) { return settings.setRecordParams(m, 1); }, true, record,
       {7, 1, 1}, "set_recordsch.cgi?", true},
      {"SETA15", "Wi-Fi without a chosen network",
       [&](const ModelPtr& m) -> QCoro::Task<bool> { co_return (co_await settings.setCurrentWifi(m)).value_or(false); },
       false, nullptr, {}, "set_wifi.cgi?", false},
      {"SETA16", "humanoid detection, read refused", [&](const ModelPtr& m) { return settings.setHuanoidDetection(m, 1); },
       false, nullptr, {}, "trans_cmd_string.cgi?cmd=2106&command=4&", false},
      {"SETA17", "alarm push, read refused",
       [&](const ModelPtr& m) {
         m->alarmVideoType.set(true);
         return settings.ControlAlarmVideoType(m);
       },
       false, nullptr, {}, "trans_cmd_string.cgi?cmd=2106&command=9&", false},
  };
  for (const Row& row : rows) {
    auto model = connectedModel(row.id);
    ASSERT_TRUE(model) << row.what;
    // Only texts after this point are searched, so nothing sent while connecting can be taken for
    // the write.
    const size_t before = texts(row.id).size();
    EXPECT_EQ(await(row.write(model)), row.answer) << row.what;
    const auto all = texts(row.id);
    std::vector<std::string> writes;
    for (size_t i = before; i < all.size(); ++i)
      if (all[i].starts_with(row.written)) writes.push_back(all[i]);
    // Exactly one write is allowed, so sending the right text twice fails as well.
    EXPECT_EQ(writes.size(), row.sent ? 1u : 0u) << row.what << ": " << (writes.empty() ? "" : writes.front());
    if (row.read) {
      EXPECT_EQ(row.read(model), row.after) << row.what;
    }
  }
  // Reads the network through a newly made model, after the join that was turned down for want of
  // a chosen network. The fixture's "home" must still come back.
  auto wifi = connectedModel("SETA15");
  ASSERT_TRUE(wifi);
  EXPECT_TRUE(await(settings.getParams(wifi, 0)).value_or(false));
  EXPECT_EQ(wifi->wifissid.value(), "home") << "the camera stays on its network";
}

// A camera whose link drops while it takes the upgrade command failed this attempt
// only: the bar ends with the failure and the offer comes back. Reached again, the camera
// takes a second attempt, whose bar runs to its end although the provider that started
// it went with its page.
TEST_F(SettingsSimTest, AnUpgradeLostWithTheLinkLeavesTheOfferForASecondAttempt) {
  auto model = connectedModel("SETA18");
  ASSERT_TRUE(model);
  // Held separately so that the test can watch this same session lose its link and then connect it
  // again.
  auto session = model->data->device();
  settings::setFirmwareHosts(std::vector<std::string>{"fw.example.invalid"});
  // A failed ASSERT leaves the test at once. The destructor still puts the host list back then,
  // which a statement at the end of the test would not.
  struct HostsBack {
    ~HostsBack() { settings::setFirmwareHosts(std::nullopt); }
  } hostsBack;
  // From here the delays that use this clock pass only through advance(). The clock is declared
  // before the object that installs it, so it is destroyed after that object and never while still
  // installed.
  core::FakeClock clock(QDateTime::currentDateTime());
  core::ScopedClock installed(clock);
  testsupport::ScopedGlobalLocator locator;
  model->connectState.set(DeviceConnectState::connected);
  model->currentSystemVer.set("3.2.1.5");
  model->seviceSystemVer.set("3.2.1.6");
  model->deviceServiceInfo.set(DeviceverServiceinfo{"fw.example.invalid", "cam-3.2.1.6.bin", "0a1b2c3d", "3.2.1.6"});
  // The level tells the stage of an upgrade: 2 is the standing offer, 10 a running bar, -1 a
  // failure being shown and 0 a bar that has ended. The checks below follow the first attempt
  // through 2, 10, -1 and back to 2.
  model->firmwareLevel.set(2);
  // On the heap so that the test can destroy it halfway through the second attempt.
  auto settings = std::make_unique<DeviceSettingProvider>();

  settings->startUpdateTimer(model);
  EXPECT_EQ(model->firmwareLevel.value(), 10);
  // The task is kept instead of awaited. It starts by itself and sends the command, but its wait
  // for an answer ends only when the fake clock moves, so the link drop has to be seen first and
  // the clock advanced after it.
  auto first = settings->updateDeviceVer(model);
  ASSERT_FALSE(events("SETA18", "session_close", 5000).empty()) << "the link dropped at the command";
  clock.advance(6s);  // the wait for the answer ends
  EXPECT_EQ(testsupport::awaitTask(std::move(first), 5s), std::optional<bool>(false));
  EXPECT_EQ(model->firmwareLevel.value(), -1) << "the failure shows";
  // The failed attempt must leave no timer in the model, since the same model starts another one
  // below.
  EXPECT_FALSE(model->updateTimer.has_value());
  clock.advance(3s);
  EXPECT_EQ(model->firmwareLevel.value(), 2) << "the offer is back";
  EXPECT_TRUE(model->deviceServiceInfo.value().has_value());

  // The simulator logs the closed session on its own side, and the client may notice later.
  // Connecting again before it has noticed would meet a session that still counts as connected.
  ASSERT_TRUE(QTest::qWaitFor([&] { return session->connectState() != CameraConnectState::connected; }, 10000))
      << "the session saw its link drop";
  ASSERT_EQ(connect(*session), CameraConnectState::connected);
  settings->startUpdateTimer(model);
  EXPECT_EQ(await(settings->updateDeviceVer(model)), true);
  // Both attempts count: the simulator logged the first command even though it dropped the link on
  // it. The fixture allows one such drop, so the second command is answered.
  EXPECT_EQ(commandsWith("SETA18", "auto_download_file.cgi?").size(), 2u);
  settings.reset();  // its page closed
  int seconds = 0;
  // The limit stops a bar that never ends from looping forever. At 2 per second the count to 100
  // takes 50 s and at 1 per second 100 s, so 150 leaves room for the closing delay.
  while (model->firmwareLevel.value() == 10 && seconds < 150) {
    clock.advance(1s);
    ++seconds;
  }
  EXPECT_EQ(model->firmwareLevel.value(), 0) << "the bar ended after " << seconds << " s";
  EXPECT_EQ(model->firmwareProgress.value(), 0);
  EXPECT_GE(seconds, 50) << "counted up to 100 in steps of 1 or 2";
}

// The camera takes the upgrade command and then gives the download up: the bar runs to
// its end (level 0, the status read again), the version read back is the old one, so the
// failure shows and the offer stays for another attempt.
TEST_F(SettingsSimTest, AnAbandonedDownloadEndsAsAFailureAndKeepsTheOffer) {
  auto model = connectedModel("SETA19");
  ASSERT_TRUE(model);
  settings::setFirmwareHosts(std::vector<std::string>{"127.0.0.1"});
  struct HostsBack {
    ~HostsBack() { settings::setFirmwareHosts(std::nullopt); }
  } hostsBack;
  // Has to be in place before the upgrade command goes out, because it decides what the simulated
  // camera does after accepting it.
  ASSERT_TRUE(camsim_->control({{"cmd", "firmware_fault"}, {"device", "SETA19"}, {"state", "abandon"}}));
  core::FakeClock clock(QDateTime::currentDateTime());
  core::ScopedClock installed(clock);
  testsupport::ScopedGlobalLocator locator;
  DeviceSettingProvider settings;
  // Registered by reference under its interface, so code that runs at the end of the bar can find
  // a provider through the locator. The locator does not own it.
  core::Locator::global().putRef<IDeviceSettingProvider>(settings);
  model->connectState.set(DeviceConnectState::connected);
  model->currentSystemVer.set("3.2.1.5");  // as its status reported it when it connected
  model->getParamsCgiSuccess = true;       // the status read starts no parameter read the test would leave pending
  model->seviceSystemVer.set("3.2.1.6");
  model->deviceServiceInfo.set(DeviceverServiceinfo{"127.0.0.1", "cam-3.2.1.6.bin", "0a1b2c3d", "3.2.1.6"});
  model->firmwareLevel.set(2);

  settings.startUpdateTimer(model);
  ASSERT_EQ(await(settings.updateDeviceVer(model)), true) << "the camera took the command";
  // Counted after the command was accepted, so that the reads found later belong to the end of the
  // bar.
  const size_t statusReads = commandsWith("SETA19", "get_status.cgi").size();
  // The count itself is the unit tests' (firmware_upgrade_test.cpp): here it is near its end.
  model->firmwareProgress.set(99);
  clock.advance(1s);  // 100
  clock.advance(1s);  // the bar stops
  EXPECT_EQ(model->firmwareLevel.value(), 10);
  clock.advance(3s);  // the end: level 0, the status read again
  // The read back (after a read still under way, on this clock).
  for (int step = 0; step < 100 && model->firmwareLevel.value() != -1; ++step) {
    // Two kinds of time have to pass: the fake clock for delays in the code and real time for the
    // simulator's reply to arrive. A hundred rounds allow 10 s of the first and about 2 s of the
    // second.
    clock.advance(100ms);
    QTest::qWait(20);
  }
  EXPECT_GT(commandsWith("SETA19", "get_status.cgi").size(), statusReads) << "the status is read again";
  ASSERT_EQ(model->firmwareLevel.value(), -1);
  EXPECT_EQ(model->firmwareProgress.value(), 0);
  EXPECT_EQ(model->currentSystemVer.value(), "3.2.1.5");
  clock.advance(3s);
  EXPECT_EQ(model->firmwareLevel.value(), 2) << "the offer is back";
  EXPECT_EQ(model->seviceSystemVer.value(), "3.2.1.6");
  EXPECT_TRUE(model->deviceServiceInfo.value().has_value());
  // The provider is a local that is destroyed before the scoped locator, so its entry is removed
  // while the reference is still valid.
  core::Locator::global().deleteByKey(core::Locator::keyOf<IDeviceSettingProvider>());
  // The simulator goes on serving other tests, so the fault is switched off again.
  ASSERT_TRUE(camsim_->control({{"cmd", "firmware_fault"}, {"device", "SETA19"}, {"state", "none"}}));
}

TEST_F(SettingsSimTest, AWifiJoinSendsTheNameAndKeyEncodedAndMovesTheCamera) {
  auto model = connectedModel("SETA02");
  ASSERT_TRUE(model);
  DeviceSettingProvider settings;
  WifiMode chosen;
  // The name contains both characters that structure a command, "&" between fields and "=" inside
  // one, and so does the key below.
  chosen.ssid = "a&b=c";
  chosen.security = "4";
  chosen.channel = "6";
  chosen.pwd = "k&ey=secret";
  model->currentWifiMode.set(chosen);
  // The outer optional tells whether the task gave a result at all, the inner one what the join
  // answered. Both must be filled, and the answer must be true.
  EXPECT_EQ(await(settings.setCurrentWifi(model)), std::optional<std::optional<bool>>(true));
  const auto joins = commandsWith("SETA02", "set_wifi.cgi");
  ASSERT_EQ(joins.size(), 1u);
  // The name a&b=c becomes a%26b%3Dc. The key appears only as asterisks, so its encoding shows in
  // the shape of the text: sent raw, k&ey=secret would end the field after "k" and add another one
  // named "ey".
  EXPECT_EQ(joins.front().value("command", ""),
            "set_wifi.cgi?ssid=a%26b%3Dc&channel=6&authtype=****&wpa_psk=****&enable=1&userid=0&")
      << "a key that were not encoded would leave a stray field";
  EXPECT_TRUE(model->data->device()->setAptoWiFi);
  EXPECT_TRUE(await(settings.getParams(model, 0)).value_or(false));
  // The camera reports the network it moved to; its reply form ends a value at a
  // further "=", as every reply statement does.
  EXPECT_EQ(model->wifissid.value(), "a&b");
}

TEST_F(SettingsSimTest, AConfirmedRebootDisconnectsFourSecondsLater) {
  auto model = connectedModel("SETA03");
  ASSERT_TRUE(model);
  // Installed only after the device is connected, so connecting and its status read ran in real
  // time.
  core::FakeClock clock(QDateTime::currentDateTime());
  core::ScopedClock installed(clock);
  DeviceSettingProvider settings;
  model->connectState.set(DeviceConnectState::connected);
  EXPECT_TRUE(await(settings.rebootDevice(model)).value_or(false));
  EXPECT_FALSE(commandsWith("SETA03", "reboot.cgi?").empty());
  // The two steps enclose the delay: still connected at 3.9 s, disconnected at 4.1 s. A delay that
  // was dropped or clearly changed would fail one of the two checks.
  clock.advance(3900ms);
  EXPECT_EQ(model->connectState.value(), DeviceConnectState::connected);
  clock.advance(200ms);
  EXPECT_EQ(model->connectState.value(), DeviceConnectState::disconnect);
}

TEST_F(SettingsSimTest, NvrDisksNamesAndRebootsOfTheNvrAndItsChannels) {
  // Built by hand because the shared helper enters a camera with the password "pw" and connects it
  // as one, while an NVR goes through connectNVRDevice.
  stores::NewDeviceEntry entry;
  entry.id = "SETN01";
  entry.password = "npw";
  entry.name = "Hall NVR";
  entry.type = "NVR";
  entry.model = "NVR";
  entry.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
  auto info = std::dynamic_pointer_cast<DeviceInfo>(devices().addDevice(entry));
  ASSERT_TRUE(info);
  auto session = info->device();
  sessions_.push_back(session);
  ASSERT_EQ(await(session->connectNVRDevice()).value_or(CameraConnectState::none), CameraConnectState::connected);
  // Both models stand on the same entry and session. Only the id differs: the channel's is the
  // NVR's with "_0" appended.
  auto nvr = std::make_shared<DeviceModel>("SETN01", info);
  auto channel = std::make_shared<DeviceModel>("SETN01_0", info);
  DeviceSettingProvider settings;

  // A leftover entry the reply must replace. With two disks reported, merging would give three
  // entries instead of two.
  nvr->nvrStorageInfoMap.put("old", NvrStorageInfoModel{});
  EXPECT_EQ(await(settings.getNVRStorageInfo(nvr)), true);
  ASSERT_EQ(nvr->nvrStorageInfoMap.value().size(), 2u);
  EXPECT_EQ(nvr->nvrStorageInfoMap.value().at("2").diskStatus, 2) << "keyed from 1, in use";
  EXPECT_EQ(await(settings.updateIpcName(nvr, 1, Json("Gate"))), true);
  EXPECT_EQ(await(settings.updateIpcName(channel, 1, Json("Gate"))), true) << "a channel names through its NVR";

  core::FakeClock clock(QDateTime::currentDateTime());
  core::ScopedClock installed(clock);
  channel->connectState.set(DeviceConnectState::connected);
  (void)await(settings.rebootDevice(channel));
  // Longer than the four seconds after which a rebooted camera is disconnected, so a disconnect
  // wrongly scheduled for the channel would have happened by now.
  clock.advance(5s);
  EXPECT_EQ(channel->connectState.value(), DeviceConnectState::connected) << "a channel never disconnects its NVR";
  EXPECT_EQ(session->connectState(), CameraConnectState::connected);

  EXPECT_EQ(await(settings.rebootDevice(nvr)), true);
  std::vector<std::string> nvrTexts;
  for (const auto& logged : camsim_->commands("SETN01"))
    if (logged.value("kind", "") == "nvr") nvrTexts.push_back(logged.value("command", ""));
  // Matches beginnings only, because each message is JSON that goes on after its first key.
  const auto has = [&](const std::string& start) {
    return std::any_of(nvrTexts.begin(), nvrTexts.end(), [&](const std::string& t) { return t.starts_with(start); });
  };
  EXPECT_TRUE(has(R"({"disk_info")"));
  EXPECT_TRUE(has(R"({"ipc_osdname")"));
  EXPECT_TRUE(has(R"({"reboot")"));
}

// Kept replies on the fake clock: a BK-type device's status up to 30 s before a status
// result came and 60 s after; another device's after 1 s; a BK scan with fewer than two
// networks after 5 s, with more after 30 s.
TEST_F(SettingsSimTest, CacheAgesFollowTheChipFamily) {
  auto model = connectedModel("SETA02");
  ASSERT_TRUE(model);
  core::FakeClock clock(QDateTime::currentDateTime());
  core::ScopedClock installed(clock);
  DeviceSettingProvider settings;
  model->getParamsCgiSuccess = true;  // no follow-up parameter reads
  // The short wait lets texts still on their way reach the simulator's log, so they count on the
  // right side of each comparison.
  const auto count = [&](const std::string& prefix) {
    QTest::qWait(20);
    return commandsWith("SETA02", prefix).size();
  };
  // One move of the clock followed by one status request, and whether that request must reach the
  // device or be answered from the kept reply.
  struct Step {
    std::chrono::seconds advance;
    bool asks;
  };
  const auto statuses = [&](const std::vector<Step>& steps, const char* what) {
    for (const Step& step : steps) {
      clock.advance(step.advance);
      const size_t before = count("get_status.cgi");
      EXPECT_TRUE(await(settings.getStatus(model)).value_or(false));
      EXPECT_EQ(count("get_status.cgi") > before, step.asks) << what << " after " << step.advance.count() << " s";
    }
  };
  // The kept reply is 2 s old at first and is read again. With no time passed the new one is used,
  // and after 2 s more it is too old again. That last read is the starting point for the ages
  // below.
  statuses({{2s, true}, {0s, false}, {2s, true}}, "another device");
  model->isBK.set(true);
  model->isBKStatusOK = false;
  statuses({{29s, false}}, "BK before its first reply");  // the kept reply counts as one
  EXPECT_TRUE(model->isBKStatusOK);
  // The flag was set although the 29 s old reply was reused, so it is cleared again to stay under
  // the 30 s limit. Two more seconds make the reply 31 s old, and the device is asked.
  model->isBKStatusOK = false;
  statuses({{2s, true}}, "BK before its first reply");
  // The longer limit applies now: at 59 s the reply is still used, at 59 + 2 = 61 s it is not.
  statuses({{59s, false}, {2s, true}}, "BK after its first reply");

  const auto scans = [&](std::vector<WifiMode> listed, std::chrono::seconds advance, bool asks, const char* what) {
    // The list is set before each request because a real scan may replace it with the fixture's
    // single network, and the length of the list decides which limit applies.
    model->wifiList.assign(std::move(listed));
    clock.advance(advance);
    const size_t before = count("wifi_scan.cgi");
    (void)await(settings.getWifiList(model));
    EXPECT_EQ(count("wifi_scan.cgi") > before, asks) << what;
  };
  const std::vector<WifiMode> none;
  // Three default entries are enough, since only their number matters here.
  const std::vector<WifiMode> three(3);
  // Ages run from the last real scan, not from the last request. The empty list is 4 s and then 4
  // + 2 = 6 s old, past its limit of 5. Counted from that scan, the three networks are 6 s and
  // then 6 + 25 = 31 s old, past 30.
  scans(none, 0s, true, "first scan");
  scans(none, 4s, false, "empty list within 5 s");
  scans(none, 2s, true, "empty list after 5 s");
  scans(three, 6s, false, "three networks within 30 s");
  scans(three, 25s, true, "three networks after 30 s");
}

TEST_F(SettingsSimTest, NoV2WorkModesLeaveTheThresholdsAlone) {
  DeviceSettingProvider settings;
  auto model = connectedModel("SETA07");
  ASSERT_TRUE(model);
  EXPECT_EQ(await(settings.getSupportMode(model)), true);
  // The same 0 from the device ends up as two values: the model holds -1 while the device list
  // keeps 0.
  EXPECT_EQ(model->supportWorkModeV2, -1);
  EXPECT_EQ(stores::DeviceManager::getInstance().getSupportWorkModeV2Value("SETA07"), 0) << "the device's 0 is stored";
  // The fixture does report a sleep level of 55 and a work mode of 2. Neither may reach the model
  // when the device has no V2 modes, so the threshold stays 0 and the mode empty.
  EXPECT_EQ(model->ecoToSleepBattery.value(), 0);
  EXPECT_FALSE(model->currWorkModeV2.value().has_value());
  EXPECT_EQ(await(settings.controlWorkMode(model)), false) << "no work mode to send";
}

TEST_F(SettingsSimTest, ACardNumberZeroNeverReplacesAKnownOne) {
  DeviceSettingProvider settings;
  auto known = connectedModel("SETA06");
  ASSERT_TRUE(known);
  // The number is held twice, in the model and in the list entry's data. Both are set to a known
  // value so that overwriting either one shows.
  known->simCardCcid.set("8986002");
  known->data->iccId = "8986002";
  EXPECT_EQ(await(settings.getSIMInfo(known)), true);
  EXPECT_EQ(known->simCardCcid.value(), "8986002");
  EXPECT_EQ(known->data->iccId, "8986002");
  // The rest of the reply still counts: the operator is taken even though the card number "0" was
  // ignored.
  EXPECT_EQ(known->simCardOperator.value(), "1");

  // The opposite case: a device that reports a real number has it stored in both places.
  auto fresh = connectedModel("SETA01");  // reports 8986001
  ASSERT_TRUE(fresh);
  EXPECT_EQ(await(settings.getSIMInfo(fresh)), true);
  EXPECT_EQ(fresh->simCardCcid.value(), "8986001");
  EXPECT_EQ(fresh->data->iccId, "8986001");
}

TEST_F(SettingsSimTest, TheAccessPointMustNameThisDevice) {
  cloud_api::AppWebApiEnvironment api;
  api.settings.accessPointHost = "127.0.0.1";
  api.settings.accessPointPort = camsim_->apPort();
  api.settings.factoryAdminPassword = "ap-pw";
  api.appInfo = []() -> QCoro::Task<core::Result<platform::AppInfo>> {
    co_return core::Result<platform::AppInfo>::success(platform::AppInfo{});
  };
  // A null user stands for nobody signed in; the access point check has to work without one.
  api.currentUser = [] { return std::shared_ptr<platform::UserInfo>(); };
  api.localTimeZone = []() -> QCoro::Task<core::Result<std::string>> {
    co_return core::Result<std::string>::success("Europe/Berlin");
  };
  // Any earlier instance is dropped before the new environment is set, so the calls below use this
  // test's host and port. The reset at the end keeps the instance from outliving the test.
  cloud_api::AppWebApi::resetInstance();
  cloud_api::AppWebApi::setEnvironment(api);
  DeviceSettingProvider settings;
  auto own = std::make_shared<DeviceModel>("SETA04", std::make_shared<DeviceInfo>(
      "SETA04", "ap-pw", "IPC", "C1", QDateTime(), "18", "", 0, "SETA04", true, "ap"));
  auto other = std::make_shared<DeviceModel>("SETA05", std::make_shared<DeviceInfo>(
      "SETA05", "pw", "IPC", "C1", QDateTime(), "18", "", 0, "SETA05", true, "other"));
  // Starts as true so that the check must actively clear it. From an unset flag, the later
  // expectation would hold even if nothing had been written.
  other->isAP.set(true);
  EXPECT_EQ(await(settings.isApDevice(own)), true);
  EXPECT_TRUE(own->isAP.value());
  EXPECT_EQ(await(settings.isApDevice(other)), false) << "the access point names another device";
  EXPECT_FALSE(other->isAP.value());
  cloud_api::AppWebApi::resetInstance();
}

}  // namespace settings_sim_test
}  // namespace model
