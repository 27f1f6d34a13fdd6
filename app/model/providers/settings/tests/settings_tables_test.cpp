// The settings provider's tables and routines that need no device: reply statements,
// day comparison, voice slots, motor numbers, doorbell push channels, the multi-sensor
// rules over the store, the remote power-off countdown on the fake clock, and the
// calling pattern's answers for a device without the family.
#include <gtest/gtest.h>

#include <QCoroTask>

#include "await_task.h"
#include "device/scoped_device_state.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/motor_direction.h"
#include "model/providers/settings/motor_provider.h"
#include "model/providers/settings/reply_statements.h"
#include "model/providers/settings/status_copies.h"
#include "model/providers/settings/voice_type.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "store_fixture.h"
#include "stores/device_manager.h"

namespace model {
namespace settings_tables_test {

using Map = std::map<std::string, std::string>;
using namespace std::chrono_literals;

TEST(ReplyStatements, ReadsTheDeviceReplyForm) {
  struct Case {
    const char* text;
    Map expected;
  };
  const std::vector<Case> cases{
      {"var a=\"1\";\r\nvar b=\"2\";", {{"a", "1"}, {"b", "2"}}},
      {"var a=\"1\";var a=\"2\";", {{"a", "1"}}},                  // the first statement wins
      {"var url=\"x=y\";", {{"url", "x"}}},                        // text after a second "=" dropped
      {"no statement here", {}},
      {"", {}},
      {"  var  name =  \"v\"  ;", {{" name", "v"}}},               // trimmed before "var " goes
      {";;var k=\"\";", {{"k", ""}}},
  };
  for (const auto& c : cases) EXPECT_EQ(DeviceSettingProvider::getMap(c.text), c.expected) << c.text;
}

TEST(ReplyStatements, DayComparison) {
  struct Case {
    const char* day;
    const char* dateTime;
    bool after;
  };
  const std::vector<Case> cases{
      {"2024-05-01", "2024-05-02 00:00:01", true},
      {"2024-05-01", "2024-05-01 23:59:59", false},
      {"2024-05-01", "2024-05-01 00:00:00", false},
      {"2024-05-01 10:00:00", "2024-05-02 08:00:00", true},
      {"2024-05-03", "2024-05-02 08:00:00", false},
      {"garbage", "2024-05-02", false},
      {"2024-05-01", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(settings::dayAfter(c.day, c.dateTime), c.after) << c.day << " " << c.dateTime;
}

TEST(VoiceTypes, SlotsAndForms) {
  EXPECT_EQ(voiceSlotOf(VoiceType::None), 1);
  EXPECT_EQ(voiceSlotOf(VoiceType::Default), 0);
  EXPECT_EQ(voiceSlotOf(VoiceType::HumanDetection), 1);
  EXPECT_EQ(voiceSlotOf(VoiceType::MotionDetection), 3);
  EXPECT_EQ(voiceSlotOf(VoiceType::VoiceTypeAreaIntrusion), 9);
  EXPECT_EQ(voiceSlotOf(static_cast<VoiceType>(6)), 5);
  EXPECT_EQ(voiceSlotOf(static_cast<VoiceType>(19)), 19);
  EXPECT_EQ(voiceSlotOf(static_cast<VoiceType>(20)), 1);
  for (int position = 0; position < 20; ++position)
    EXPECT_NE(voiceSlotOf(static_cast<VoiceType>(position)), 6) << "no position maps to slot 6";
  EXPECT_EQ(toString(VoiceType::HumanDetection), "VoiceType.HumanDetection");

  const auto sound = DeviceSoundModel::fromReply(
      {{"voicetype", "3"}, {"switch", "1"}, {"filename", "a.mp3"}, {"playtimes", "3"}, {"url", "http://x"}});
  EXPECT_EQ(sound.toJson().dump(),
            R"({"voicetype":"3","isOpen":"1","filename":"a.mp3","playtimes":"3","url":"http://x"})");
}

TEST(MotorDirections, TableOrderAndNumbers) {
  const std::vector<int> numbers{0, 2, 1, 3, 26, 27, 4, 6, 5, 7, 28, 29, 80, 79, 78, 22, 23};
  ASSERT_EQ(motorDirectionTable().size(), numbers.size());
  for (size_t i = 0; i < numbers.size(); ++i) {
    EXPECT_EQ(static_cast<size_t>(motorDirectionTable()[i].direction), i);
    EXPECT_EQ(motorDirectionTable()[i].deviceCommand, numbers[i]) << i;
  }
  EXPECT_EQ(toString(MotorDirection::stopPresetCruise), "MotorDirection.stopPresetCruise");
}

TEST(PushConfig, DoorbellChannelsAndTheDefaultSound) {
  std::vector<std::shared_ptr<PushConfigModel>> list;
  auto kept = std::make_shared<PushConfigModel>();
  kept->key = "106";
  kept->app_beep = "ring.wav";
  kept->email = true;
  auto fallback = std::make_shared<PushConfigModel>();
  fallback->key = "default";
  fallback->app_beep = "bell.wav";
  list = {kept, fallback};
  DeviceSettingProvider::setPushConfig(list, false);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0]->key, "106");
  EXPECT_EQ(list[0]->app, false);
  EXPECT_EQ(list[0]->app_beep, "");
  EXPECT_EQ(list[0]->email, true) << "its own values are kept";
  EXPECT_EQ(list[1]->app_beep, "temp.wav");
  EXPECT_EQ(list[1]->channelId, "default");
  EXPECT_EQ(list[1]->plname, "default");
  std::vector<std::string> appended;
  for (size_t i = 2; i < list.size(); ++i) appended.push_back(list[i]->key.value_or(""));
  EXPECT_EQ(appended, (std::vector<std::string>{"105", "107", "108"}));
  EXPECT_EQ(kept->app_beep, "ring.wav") << "entries are rebuilt, not changed under their holders";
}

class SettingsStoreTest : public stores::testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    savedLookup_ = DeviceInfo::wakeUpLookup();
    DeviceInfo::wakeUpLookup() = nullptr;
  }
  void TearDown() override {
    DeviceInfo::wakeUpLookup() = savedLookup_;
    stores::DeviceManager::getInstance().clear();
    StoreTest::TearDown();
  }
  static ModelPtr model(const std::string& id, bool withEntry = true) {
    std::shared_ptr<DeviceInfo> info;
    if (withEntry)
      info = std::make_shared<DeviceInfo>(id, "pw", "IPC", "C1", QDateTime::fromMSecsSinceEpoch(1700000000000), "18",
                                          "", 0, id, true, id);
    return std::make_shared<DeviceModel>(id, info);
  }
  static stores::DeviceManager& store() { return stores::DeviceManager::getInstance(); }

  testsupport::ScopedSessionTable sessionTable_;
  DeviceInfo::WakeUpLookup savedLookup_;
};

device::ReplyMap replyOf(const Map& values) {
  device::ReplyMap map;
  for (const auto& [key, value] : values) (void)map.insert(key, value);
  return map;
}

TEST_F(SettingsStoreTest, MultiSensorRules) {
  struct Case {
    Map reply;
    int64_t splitScreen;   // -1: unchanged
    int64_t storedCode;    // the working code stored
  };
  const std::vector<Case> cases{
      {{{"support_mutil_sensor_stream", "4"}, {"splitScreen", "1"}, {"dev_sensor_num", "3"}}, 1, 5},
      {{{"support_mutil_sensor_stream", "4"}, {"splitScreen", "1"}, {"dev_sensor_num", "2"}}, 0, 4},
      {{{"support_mutil_sensor_stream", "3"}, {"splitScreen", "1"}, {"dev_sensor_num", "2"}}, 1, 5},
      {{{"support_mutil_sensor_stream", "3"}, {"splitScreen", "1"}}, 1, 4},
      {{{"support_mutil_sensor_stream", "2"}, {"splitScreen", "2"}}, 2, 4},
      {{{"support_mutil_sensor_stream", "1"}}, -1, 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string id = "MS" + std::to_string(n++);
    auto m = model(id, false);
    m->splitScreen.set(-1);
    applyMultiSensorRules(replyOf(c.reply), *m);
    EXPECT_EQ(m->splitScreen.value(), c.splitScreen) << id;
    EXPECT_EQ(store().getSupportMutilSensorStream(id), c.storedCode) << id;
    EXPECT_EQ(m->supportMutilSensorStream.value(), c.storedCode) << id;
  }

  // The stored 5D-virtual mark turns the code into 5.
  (void)store().setSupport5dVirtual("MS5D", 1);
  auto virtual5d = model("MS5D", false);
  applyMultiSensorRules(replyOf({{"support_mutil_sensor_stream", "1"}}), *virtual5d);
  EXPECT_EQ(virtual5d->supportMutilSensorStream.value(), 5);
  EXPECT_EQ(virtual5d->support5dVirtual.value(), 1);

  // Four binocular streams: three screens give 3, kept unless a code is stored already.
  auto binocular = model("MSBI", false);
  applyMultiSensorRules(replyOf({{"support_mutil_sensor_stream", "4"}, {"support_binocular_mutil", "1"},
                                 {"support_three_screens", "1"}}),
                        *binocular);
  EXPECT_EQ(binocular->supportMutilSensorStream.value(), 3);
  EXPECT_EQ(store().getSupportMutilSensorStream("MSBI"), 3);

  auto none = model("MSNO", false);
  applyMultiSensorRules(replyOf({{"splitScreen", "1"}}), *none);
  EXPECT_FALSE(store().getSupportMutilSensorStream("MSNO")) << "nothing without the stream key";
}

TEST_F(SettingsStoreTest, RemotePowerOffCountdownRestartsAndEnds) {
  DeviceSettingProvider provider;
  auto m = model("CNT1", false);
  EXPECT_TRUE(provider.startOrStopRemoteClosingCount(m));
  clock_.advance(600ms);
  EXPECT_EQ(m->remoteCloseCount.value(), 5);
  EXPECT_TRUE(provider.startOrStopRemoteClosingCount(m));
  EXPECT_EQ(clock_.pendingTimers(), 1u) << "one timer in the model's slot";
  clock_.advance(1s);
  EXPECT_EQ(m->remoteCloseCount.value(), 4) << "the second start counts from 5 again";
  clock_.advance(4s);
  EXPECT_EQ(m->remoteCloseCount.value(), 0);
  EXPECT_EQ(clock_.pendingTimers(), 0u);
  EXPECT_FALSE(m->updateTimer.has_value());

  // A model that goes away while counting takes its timer with it.
  auto gone = model("CNT2", false);
  EXPECT_TRUE(provider.startOrStopRemoteClosingCount(gone));
  gone.reset();
  clock_.advance(1s);
  EXPECT_EQ(clock_.pendingTimers(), 0u);
}

TEST_F(SettingsStoreTest, WithoutTheFamilyNothingIsSent) {
  DeviceSettingProvider provider;
  MotorProvider motors;
  auto m = model("NOFAM1");  // a session that never connected: no feature objects
  const auto await = [](auto task) { return testsupport::awaitTask(std::move(task), 5s); };
  using Read = QCoro::Task<bool> (IDeviceSettingProvider::*)(ModelPtr);
  for (Read op : std::initializer_list<Read>{&IDeviceSettingProvider::getLowPowerMode, &IDeviceSettingProvider::getSupportMode,
                   &IDeviceSettingProvider::getCheckIntervalV3, &IDeviceSettingProvider::getContinuePowerSwitch,
                   &IDeviceSettingProvider::getTFRecordResolution, &IDeviceSettingProvider::getWifiEnhancedMode,
                   &IDeviceSettingProvider::getSIMInfo})
    EXPECT_EQ(await((provider.*op)(m)), false);
  EXPECT_EQ(await(provider.setCurrentWifi(m)), false) << "no entry in the account's list";
  EXPECT_EQ(await(motors.toPresetLocation(1, m)), false);
  EXPECT_EQ(await(motors.cameraControlMotorDirection(MotorDirection::startUp, m)), false);
  EXPECT_EQ(await(provider.getStatus(model("NOENTRY", false))), true) << "status reads answer true";
  EXPECT_EQ(await(provider.getVoiceInfo(model("NOENTRY2", false), VoiceType::None)), nullptr);
}

TEST_F(SettingsStoreTest, SortListRoleAndSleepInfoOfLocalDevices) {
  DeviceSettingProvider provider;
  const auto await = [](auto task) { return testsupport::awaitTask(std::move(task), 5s); };
  EXPECT_EQ(await(provider.setDeviceSortModelList("7", {})), true);
  EXPECT_TRUE(await(provider.getDeviceSortModelList("7"))->empty());
  DeviceSortModel first;
  first.id = "A";
  first.index = 2;
  EXPECT_EQ(await(provider.setDeviceSortModelList("7", {first})), true);
  const auto order = await(provider.getDeviceSortModelList("7"));
  ASSERT_EQ(order->size(), 1u);
  EXPECT_EQ(order->front().id, std::optional<std::string>("A"));

  signIn(7);  // the role is kept per signed-in user
  auto m = model("ROLE1");
  EXPECT_EQ(await(provider.getDeviceRole(m)), "0");
  (void)store().setValue("ROLE1", stores::keys::role, std::optional<std::string>("2"));
  EXPECT_EQ(await(provider.getDeviceRole(m)), "admin");

  m->isLocalDevice.set(true);
  m->wakeState.set(DeviceWakeState::sleep);
  EXPECT_EQ(await(provider.getDevSleepInfo(m)), true);
  EXPECT_EQ(m->wakeState.value(), DeviceWakeState::sleep) << "a local device is not asked";
}

}  // namespace settings_tables_test
}  // namespace model
