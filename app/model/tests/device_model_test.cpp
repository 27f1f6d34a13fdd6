// The per-device model: its field table, the initial values pages rely on, identity,
// the state enumerations, DebugRx and the NVR reply readers.
#include <gtest/gtest.h>

#include <concepts>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_set>

#include "model/view_model/device_model.h"
#include "stores/device_list.h"

namespace model {
namespace {

using Kind = DeviceModel::FieldKind;

TEST(DeviceModelTest, FieldTableHoldsEveryFieldOnceWithItsKind) {
  std::map<Kind, int> counts;
  std::set<std::string> names;
  for (const auto& row : DeviceModel::fieldTable()) {
    ++counts[row.kind];
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
  }
  EXPECT_EQ(names.size(), 486u);
  EXPECT_EQ(counts[Kind::plain], 23);
  EXPECT_EQ(counts[Kind::reactive], 215);
  EXPECT_EQ(counts[Kind::nullableReactive], 224);
  EXPECT_EQ(counts[Kind::debugReactive], 1);
  EXPECT_EQ(counts[Kind::reactiveList], 21);
  EXPECT_EQ(counts[Kind::reactiveMap], 2);
  // Properties the device list assigns but the model does not keep.
  for (const char* gone :
       {"binocularsOffsetX", "binocularsOffsetY", "isCarouselMode", "channelSensorStream", "mmDeviceCategory"}) {
    EXPECT_EQ(names.count(gone), 0u) << gone;
  }
}

TEST(DeviceModelTest, NewModelStartsAtTheTablesInitialValues) {
  DeviceModel model("VSTC-1", nullptr);
  EXPECT_EQ(model.id, "VSTC-1");
  EXPECT_EQ(model.nvrId, "");
  EXPECT_EQ(model.name.value(), "IP Camera");
  EXPECT_EQ(model.role.value(), "0");
  EXPECT_EQ(model.connectState.value(), DeviceConnectState::none);
  EXPECT_EQ(model.onLineStatus.value(), DeviceOnLineState::none);
  EXPECT_EQ(model.wakeState.value(), DeviceWakeState::none);
  EXPECT_FALSE(model.alarmLevel.value());
  EXPECT_FALSE(model.isRJ.value());
  EXPECT_EQ(model.isHI.value(), false);
  EXPECT_EQ(model.maxChns.value(), 10);
  EXPECT_TRUE(model.isNvrSupportMic.value());
  EXPECT_EQ(model.aovIntervalList, (std::vector<std::string>{"5", "10", "15", "30"}));
  // The trigger presets are the camera's own: none until a read reports them.
  EXPECT_FALSE(model.triggerIntervalHigh);
  EXPECT_FALSE(model.triggerIntervalMiddle);
  EXPECT_FALSE(model.triggerIntervalLow);
  EXPECT_EQ(model.presetCruisePoints.value(), (std::vector<int64_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(model.aiJoyStatus.value(), -1);
  EXPECT_EQ(model.disable_audio.value(), -1);
  EXPECT_EQ(model.haveMotorValue.value(), "1");
  EXPECT_FALSE(model.nvrNetType.value());
  EXPECT_FALSE(model.nvrSignal.value());
  EXPECT_FALSE(model.supportWorkModeV2);
  EXPECT_FALSE(model.updateTimer);
  EXPECT_FALSE(model.babyCareModel);
  EXPECT_EQ(model.onlineGuardPackageStatus.value(), stores::PackageStatus::notOpened);
  EXPECT_EQ(model.aiAlarmPackageStatus.value(), stores::PackageStatus::notOpened);
  // Fire-smoke command values and schedule flags of a new model.
  EXPECT_EQ(model.fireSmokeEnable.value(), 1);
  EXPECT_EQ(model.fireSmokePlace.value(), 0);
  EXPECT_EQ(model.fireSmokeType.value(), 2);
  EXPECT_EQ(model.smokeSensitivity.value(), 1);
  EXPECT_FALSE(model.has_privacy_plan.value());
  EXPECT_EQ(model.hasAreaIntrusionPlan.value(), false);
  EXPECT_TRUE(model.actionPlans.empty());
  // Records the model owns from the start.
  ASSERT_TRUE(model.authModel);
  EXPECT_EQ(model.authModel->_settingAuth, true);
  EXPECT_EQ(model.authModel->validityTime, DeviceAuthModel::kNoLimit);
  const auto& share = *model.sharePermissionModel.value();
  for (bool granted : {share.videoView, share.videoControl, share.messageAlarm, share.messageCloudPlayback,
                       share.messageLocalPlayback, share.manageDeviceSettings, share.manageCloudPlayback}) {
    EXPECT_TRUE(granted);
  }
  ASSERT_TRUE(model.noiseDetectSettings && model.cryDetectSettings && model.petFeederRxModel.value());
  EXPECT_NE(model.noiseDetectSettings, model.cryDetectSettings);
  EXPECT_FALSE(model.noiseDetectSettings->switchFlag.value());
  EXPECT_EQ(model.petFeederRxModel.value()->cardType.value(), 0);
}

TEST(DeviceModelTest, IdentityIsTheIdAlone) {
  DeviceModel a("VSTC-1", nullptr);
  DeviceModel b("VSTC-1", nullptr);
  DeviceModel c("VSTC-2", nullptr);
  b.name.set("Garden");
  b.maxChns.set(4);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  EXPECT_EQ(std::hash<DeviceModel>()(a), std::hash<DeviceModel>()(b));
  // No comparison with an entry or an id text exists.
  static_assert(!std::equality_comparable_with<DeviceModel, std::string>);
  static_assert(!std::equality_comparable_with<DeviceModel, DeviceInfo*>);
}

TEST(DeviceModelTest, BkDeviceFollowsIsBk) {
  DeviceModel model("BK1", nullptr);
  EXPECT_FALSE(model.isNewBKDevice());
  model.isBK.set(true);
  EXPECT_TRUE(model.isNewBKDevice());
}

TEST(DeviceModelTest, ContainersStayTheSameAndNotifyOnEveryChange) {
  DeviceModel model("NVR1", nullptr);
  const auto* map = &model.nvrListInfoMap;
  int calls = 0;
  const core::Subscription listening = model.nvrListInfoMap.listen([&](const auto&) { ++calls; });
  model.nvrListInfoMap.put("0", NvrListInfoModel{"10.0.0.2", "V1", "gate", 1, 2});
  model.nvrListInfoMap.put("0", NvrListInfoModel{"10.0.0.2", "V1", "gate", 1, 2});
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(&model.nvrListInfoMap, map);
}

TEST(DeviceModelTest, TheStoresChannelMapHoldsModelsAndClearsTheirConnection) {
  stores::DeviceList list;
  stores::DeviceList::ChannelModels channels;
  for (int n = 0; n < 3; ++n) {
    auto model = std::make_shared<DeviceModel>("NVR1_" + std::to_string(n), nullptr);
    model->connectState.set(DeviceConnectState::connected);
    model->onLineStatus.set(DeviceOnLineState::online);
    channels.push_back(model);
  }
  list.addDeviceModelMap("NVR1", channels);
  list.deleteChnModel("NVR1", 1);
  auto cleared = std::dynamic_pointer_cast<DeviceModel>(channels[1]);
  auto kept = std::dynamic_pointer_cast<DeviceModel>(channels[2]);
  EXPECT_EQ(cleared->connectState.value(), DeviceConnectState::none);
  EXPECT_EQ(cleared->onLineStatus.value(), DeviceOnLineState::none);
  EXPECT_EQ(kept->connectState.value(), DeviceConnectState::connected);
}

TEST(DeviceEnumsTest, TextFormsAndJsonNames) {
  EXPECT_EQ(toString(DeviceConnectState::maxUser), "DeviceConnectState.maxUser");
  EXPECT_EQ(toString(DeviceWakeState::powerOff), "DeviceWakeState.powerOff");
  EXPECT_EQ(toString(SimCardOrganization::none), "SimCardOrganization.none");
  EXPECT_EQ(toString(CameraVideoDirection::mirrorAndFlip), "CameraVideoDirection.mirrorAndFlip");
  EXPECT_EQ(toJson(DeviceConnectState::maxUser), "maxUser");
  for (int i = 0; i <= static_cast<int>(DeviceConnectState::none); ++i) {
    const auto member = static_cast<DeviceConnectState>(i);
    EXPECT_EQ(deviceConnectStateFromJson(toJson(member)), member) << i;
  }
  for (int i = 0; i <= static_cast<int>(DeviceOnLineState::none); ++i) {
    const auto member = static_cast<DeviceOnLineState>(i);
    EXPECT_EQ(deviceOnLineStateFromJson(toJson(member)), member) << i;
  }
  EXPECT_EQ(deviceOnLineStateFromJson("sleep"), DeviceOnLineState::sleep);
  EXPECT_EQ(deviceOnLineStateFromJson("Sleep"), DeviceOnLineState::none);
  EXPECT_EQ(deviceOnLineStateFromJson(""), DeviceOnLineState::none);
  EXPECT_EQ(deviceConnectStateFromJson("none "), DeviceConnectState::none);
  // Positions the session layer's states map onto.
  EXPECT_EQ(static_cast<int>(DeviceOnLineState::lowAov), 7);
  EXPECT_EQ(static_cast<int>(DeviceWakeState::none), 5);
  EXPECT_EQ(static_cast<int>(DeviceConnectState::none), 10);
}

TEST(DebugRxTest, PrintsEveryAssignmentAndNotifiesOnChange) {
  std::vector<std::string> lines;
  auto saved = DebugRx::printer();
  DebugRx::printer() = [&](const std::string& line) { lines.push_back(line); };
  DeviceModel model("A", nullptr);
  int calls = 0;
  const core::Subscription listening = model.alarmLevel.listen([&](const auto&) { ++calls; });
  model.alarmLevel.set(3);
  model.alarmLevel.set(3);
  model.alarmLevel.set(std::nullopt);
  DebugRx::printer() = saved;
  EXPECT_EQ(lines, (std::vector<std::string>{"🐛 DebugRx.value: null → 3", "🐛 DebugRx.value: 3 → 3",
                                             "🐛 DebugRx.value: 3 → null"}));
  EXPECT_EQ(calls, 2);
}

TEST(FieldTypesTest, WifiPasswordNeverInTheTextForm) {
  WifiMode wifi{"home", "aa:bb", "1", "-40", std::nullopt, std::nullopt, "6", "hunter2-secret"};
  const auto text = wifi.toString();
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  EXPECT_NE(text.find("pwd: ***"), std::string::npos);
  EXPECT_NE(text.find("ssid: home"), std::string::npos);
}

TEST(FieldTypesTest, NvrReplyReaders) {
  const auto entry = nlohmann::json::parse(
      R"({"ip":"192.168.1.20","vuid":"V9","name":"yard","sensornum":2,"protocol":1,"addstate":1})");
  auto channel = NvrListInfoModel::fromJson(entry);
  ASSERT_TRUE(channel);
  EXPECT_EQ(*channel, (NvrListInfoModel{"192.168.1.20", "V9", "yard", 2, 1}));

  struct Case {
    const char* change;
    const char* key;
  };
  for (const auto& c : {Case{R"({"addstate":null})", "addstate"}, Case{R"({"sensornum":"2"})", "sensornum"},
                        Case{R"({"name":3})", "name"}}) {
    auto broken = entry;
    broken.merge_patch(nlohmann::json::parse(c.change));  // null removes the key
    std::string error;
    EXPECT_FALSE(NvrListInfoModel::fromJson(broken, &error)) << c.change;
    EXPECT_NE(error.find(c.key), std::string::npos) << error;
  }
  EXPECT_FALSE(NvrListInfoModel::fromJson(nlohmann::json::array()));

  auto disk = NvrStorageInfoModel::fromJson(
      nlohmann::json::parse(R"({"devName":"sda","diskSpace":1000,"remainSpace":400,"diskStatus":1})"));
  ASSERT_TRUE(disk);
  EXPECT_EQ(*disk, (NvrStorageInfoModel{1000, 400, 1}));
  EXPECT_FALSE(
      NvrStorageInfoModel::fromJson(nlohmann::json::parse(R"({"diskSpace":1,"remainSpace":1,"diskStatus":1})")));
  EXPECT_EQ(NvrStorageInfoModel{}.diskStatus, 2);
}

}  // namespace
}  // namespace model
