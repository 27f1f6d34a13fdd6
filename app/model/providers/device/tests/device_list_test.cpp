// The device list without a network: look-ups, the default order, the "LocalDevice"
// reader, the restore table from a seeded store, the status table from replies, the
// wake-up and mobile listeners, the firmware notice from stored records and the
// grouping of store writes.
#include <gtest/gtest.h>

#include <QCoroTask>

#include "device/camera_device/camera_device.h"
#include "device/records/status_result.h"
#include "model/providers/device/connect_rules.h"
#include "model/providers/device/device_bloc.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/device/restore_table.h"
#include "model/providers/device/status_write_batcher.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "store_fixture.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"
#include "stores/firmware_manager.h"
#include "stores/new_device_entry.h"

namespace model {
namespace {

using namespace std::chrono_literals;
constexpr int64_t kUser = 100001;

class DeviceListTest : public stores::testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    DeviceProvider::resetSharedState();
    savedLookup_ = DeviceInfo::wakeUpLookup();
    DeviceInfo::wakeUpLookup() = nullptr;
    devices().setEntryFactory(makeDeviceInfo);
    signIn(kUser);
    provider_ = std::make_unique<DeviceProvider>();
  }
  void TearDown() override {
    provider_.reset();
    DeviceProvider::resetSharedState();
    devices().clear();
    devices().setEntryFactory(nullptr);
    DeviceInfo::wakeUpLookup() = savedLookup_;
    StoreTest::TearDown();
  }

  static stores::DeviceManager& devices() { return stores::DeviceManager::getInstance(); }

  std::shared_ptr<DeviceInfo> entry(const std::string& id, const std::string& type = "IPC", int64_t day = 1,
                                    const std::string& doubleCheck = "") {
    stores::NewDeviceEntry fresh;
    fresh.id = id;
    fresh.password = "pw";
    fresh.name = id;
    fresh.type = type;
    fresh.model = "C1";
    fresh.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000 + day * 86400000);
    fresh.doubleCheck = doubleCheck;
    return std::dynamic_pointer_cast<DeviceInfo>(devices().addDevice(fresh));
  }
  ModelPtr listed(const std::string& id, const std::string& type = "IPC", int64_t day = 1) {
    return provider_->getOrCreateModel(entry(id, type, day));
  }
  static std::vector<std::string> ids() {
    std::vector<std::string> result;
    for (const auto& model : DeviceProvider::deviceList()) result.push_back(model->id);
    return result;
  }
  // A successful reply with the given keys set.
  static std::shared_ptr<device::StatusResult> reply(const std::string& realId) {
    auto result = std::make_shared<device::StatusResult>();
    result->isSuccess = true;
    result->result = "0";
    result->realdeviceid = realId;
    return result;
  }
  void apply(const ModelPtr& model, std::shared_ptr<device::StatusResult> result) {
    const auto session = model->data->device();
    provider_->applyStatus(*session, session->id, std::move(result), nullptr);
  }
  void restore(const ModelPtr& model) {
    RestoreContext context{*provider_, model, *model->data, model->id, std::to_string(kUser), devices()};
    runRestoreRows(1, 122, context);
  }

  std::unique_ptr<DeviceProvider> provider_;
  DeviceInfo::WakeUpLookup savedLookup_;
};

TEST_F(DeviceListTest, ModelsAreLookedUpByIdOnceEach) {
  const auto first = listed("CAM1");
  EXPECT_EQ(provider_->getOrCreateModel(entry("CAM1")), first);
  EXPECT_EQ(DeviceProvider::deviceList().size(), 1u);
  EXPECT_EQ(provider_->getDeviceModel("CAM1"), first);
  EXPECT_EQ(provider_->getDeviceModel("CAM1_0"), nullptr);
  EXPECT_EQ(provider_->getDeviceModel("NONE"), nullptr);

  // A duplicate that slipped in is dropped, the first kept.
  listed("CAM2");
  DeviceProvider::deviceList().push_back(std::make_shared<DeviceModel>("CAM1", first->data));
  provider_->getDevices();
  EXPECT_EQ(DeviceProvider::deviceList().size(), 2u);
  EXPECT_EQ(DeviceProvider::deviceList().front(), first);
}

TEST_F(DeviceListTest, CloudListedApcDevicesLeaveForSomeLanguages) {
  struct Case {
    const char* id;
    std::optional<bool> local;
    bool stays;
  } cases[] = {{"APC1", false, false}, {"APC2", true, true}, {"APC3", std::nullopt, true}, {"CAM1", false, true}};
  for (const Case& c : cases) listed(c.id)->isLocalDevice.set(c.local);
  provider_->getDevices(true);
  for (const Case& c : cases) EXPECT_EQ(provider_->getDeviceModel(c.id) != nullptr, c.stays) << c.id;
}

TEST_F(DeviceListTest, DefaultOrderIsLocalThenPinnedThenNewest) {
  listed("MONDAY", "IPC", 1);
  listed("AP", "IPC", 2)->data->setLocalDevice(true);
  auto tuesday = listed("PIN_TUE", "IPC", 3);
  tuesday->data->topDevice = true;
  tuesday->data->topDeviceTime = 2;
  auto wednesday = listed("PIN_WED", "IPC", 0);
  wednesday->data->topDevice = true;
  wednesday->data->topDeviceTime = 3;
  listed("FRIDAY", "IPC", 5);
  provider_->deviceSort();
  EXPECT_EQ(ids(), (std::vector<std::string>{"AP", "PIN_WED", "PIN_TUE", "FRIDAY", "MONDAY"}));
  EXPECT_EQ(DeviceProvider::topSort(true, true, 5, 5), 0);
  EXPECT_EQ(DeviceProvider::topSort(false, true, 9, 1), 1);
}

TEST_F(DeviceListTest, LocalDeviceTextsReadAsNameValueMaps) {
  EXPECT_EQ(DeviceBloc::getMap("var a=\"1\";\r\nvar b=\"2\";"), (TextMap{{"a", "1"}, {"b", "2"}}));
  EXPECT_EQ(DeviceBloc::getMap("var a=\"1\";nothing here;var a=\"3\";"), (TextMap{{"a", "1"}}));
  EXPECT_EQ(DeviceBloc::getMap("var realdeviceid = \"AB12\" ; sys_ver=\"29.724.518\""),
            (TextMap{{"realdeviceid", "AB12"}, {"sys_ver", "29.724.518"}}));
  EXPECT_TRUE(DeviceBloc::getMap("").empty());
}

TEST_F(DeviceListTest, ModelsAreRestoredFromTheStoreBeforeAnyAnswer) {
  const auto cam = listed("CAM1");
  ASSERT_TRUE(devices().setHardwareTestFunc("CAM1", "522"));
  ASSERT_TRUE(devices().setDeviceCurrentSystemVersion("CAM1", "29.45.506.5"));
  ASSERT_TRUE(devices().setValue("CAM1", stores::keys::deviceCategory, 0));
  ASSERT_TRUE(devices().setSupportAovCloud("CAM1", "x7"));  // malformed: logged, the rest applies
  ASSERT_TRUE(devices().setSupportMotor("CAM1", "1"));
  ASSERT_TRUE(devices().setSupportDualSensorStitch("CAM1", 1));
  restore(cam);
  EXPECT_EQ(cam->alarmType.value(), 0);
  EXPECT_TRUE(cam->haveSiren.value());
  EXPECT_TRUE(cam->haveRedBlueLight.value());
  EXPECT_FALSE(cam->haveWhiteLight.value());
  EXPECT_FALSE(cam->haveLaser.value());
  EXPECT_TRUE(cam->isSupportVideoCall.value());
  EXPECT_EQ(cam->currentSystemVer.value(), std::optional<std::string>("29.45.506.5"));
  EXPECT_TRUE(cam->isSupportBirdDetect.value());
  EXPECT_EQ(cam->haveMotor.value(), std::optional<bool>(true));
  EXPECT_EQ(cam->supportMutilSensorStream.value(), 1);
  EXPECT_FALSE(cam->isSupportTelephoneAlarm.value());
  // No SIM flag stored and no 4G add mode: false, stored as "0".
  EXPECT_EQ(cam->isSupportSIMCard.value(), std::optional<bool>(false));
  EXPECT_EQ(devices().getSupportSimCard("CAM1"), std::optional<std::string>("0"));

  const auto other = listed("CAM2");
  ASSERT_TRUE(devices().setDeviceCurrentSystemVersion("CAM2", "29.45.506"));
  ASSERT_TRUE(devices().setSupportTelephoneAlarm("CAM2", true));
  other->data->doubleCheck = "999";  // shared with this user
  restore(other);
  EXPECT_FALSE(other->isSupportVideoCall.value());
  EXPECT_FALSE(other->isSupportBirdDetect.value());  // category -1: nothing
  EXPECT_EQ(other->isSharedDevice.value(), std::optional<bool>(true));
  EXPECT_FALSE(other->isSupportTelephoneAlarm.value());  // a shared device never takes it
}

TEST_F(DeviceListTest, FourGAddModeRestoresTheSimFlag) {
  stores::NewDeviceEntry fresh;
  fresh.id = "G4CAM";
  fresh.password = "pw";
  fresh.type = "IPC";
  fresh.model = "4G";
  fresh.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
  const auto model = provider_->getOrCreateModel(std::dynamic_pointer_cast<DeviceInfo>(devices().addDevice(fresh)));
  restore(model);
  EXPECT_EQ(model->isSupportSIMCard.value(), std::optional<bool>(true));
  EXPECT_EQ(devices().getSupportSimCard("G4CAM"), std::optional<std::string>("1"));
}

TEST_F(DeviceListTest, StatusRepliesFillTheModelAndTheStore) {
  const auto cam = listed("CAM1");
  auto r = reply("CAM1");
  r->hardwareTestFunc = "522";
  r->support_low_power = "7";
  r->preset_value = "40960";
  r->sys_ver = "29.45.506.7";
  r->IcType = "BK7";
  r->record_switch = "0";
  r->hum_value = 0;
  r->EchoCancellationVer = "abc";
  r->support_mutil_sensor_stream = "3";
  r->splitScreen = "1";
  r->dev_sensor_num = "2";
  r->support_one_touch_call = "1";
  apply(cam, r);
  EXPECT_EQ(cam->alarmType.value(), 0);
  EXPECT_TRUE(cam->haveSiren.value());
  EXPECT_EQ(cam->isSupportLowPower.value(), std::optional<bool>(true));
  EXPECT_EQ(cam->isSupportDeepLowPower.value(), std::optional<bool>(true));
  EXPECT_EQ(cam->isSupportDVmode.value(), std::optional<bool>(true));
  EXPECT_EQ(devices().getSupportLowpower("CAM1"), std::optional<std::string>("1"));
  EXPECT_EQ(cam->presetValue.value(), std::optional<int64_t>(40960));
  EXPECT_EQ(cam->presetPositionList.value(), (std::vector<std::string>{"1", "0", "1", "0", "0"}));
  EXPECT_TRUE(cam->isSupportVideoCall.value());
  EXPECT_TRUE(cam->isBK.value());
  EXPECT_FALSE(cam->bkType.value().has_value());
  EXPECT_EQ(devices().getICType("CAM1"), std::optional<std::string>("BK7"));
  // A BK camera seen for the first time has automatic wake-up switched off once.
  EXPECT_EQ(devices().getAutoWakeUpFlag("CAM1"), std::optional<bool>(false));
  EXPECT_TRUE(cam->cameraIsRecording.value());
  EXPECT_FALSE(cam->humidityValue.value().has_value());
  EXPECT_EQ(cam->isSupportEchoCancellationVer.value(), std::optional<bool>(true));
  EXPECT_EQ(cam->splitScreen.value(), 1);
  EXPECT_EQ(cam->supportMutilSensorStream.value(), 5);
  EXPECT_EQ(cam->isSupportOneTouchCall.value(), 1);
  EXPECT_EQ(devices().getSupportOneTouchCall("CAM1"), std::optional<int64_t>(1));
  // haveWifi absent: false and stored 0.
  EXPECT_EQ(cam->isSupportWifi.value(), std::optional<bool>(false));
  EXPECT_EQ(devices().getSupportWiFi("CAM1"), std::optional<int64_t>(0));
}

TEST_F(DeviceListTest, LowPowerZeroKeepsAStoredLowPowerCamera) {
  const auto cam = listed("CAM1");
  cam->isSupportLowPower.set(true);
  ASSERT_TRUE(devices().setSupportLowpower("CAM1", "1"));
  for (const auto& [modeSwitch, dv] : std::vector<std::pair<std::optional<std::string>, bool>>{{"1", true}, {"0", false}}) {
    cam->isSupportDVmode.set(std::nullopt);
    auto r = reply("CAM1");
    r->support_low_power = "0";
    r->support_mode_switch = modeSwitch;
    apply(cam, r);
    EXPECT_EQ(cam->isSupportLowPower.value(), std::optional<bool>(true));
    EXPECT_EQ(cam->supportLowPower.value(), std::optional<int64_t>(0));
    EXPECT_EQ(cam->isSupportDVmode.value() == std::optional<bool>(true), dv);
  }
}

TEST_F(DeviceListTest, RepliesThatDoNotCountChangeNothing) {
  const auto cam = listed("CAM1");
  auto refused = reply("CAM1");
  refused->result = "-1";
  refused->mac = "aa";
  apply(cam, refused);
  EXPECT_FALSE(cam->mac.value().has_value());

  // Another real id is logged and applied all the same.
  auto other = reply("ELSEWHERE");
  other->mac = "bb";
  apply(cam, other);
  EXPECT_EQ(cam->mac.value(), std::optional<std::string>("bb"));

  // A malformed integer leaves the other rows applied; a zero zoom divisor leaves the
  // zoom as it was.
  cam->binocularZoom.set(2.0);
  auto bad = reply("CAM1");
  bad->support_aov_record = "seven";
  bad->support_fire_smoke = "x";
  bad->pixel = "1080";
  bad->binoculars = std::vector<int>{0, 4};
  bad->record_switch = "1";
  apply(cam, bad);
  EXPECT_EQ(cam->pixel.value(), std::optional<int64_t>(1080));
  EXPECT_EQ(cam->binocularZoom.value(), std::optional<double>(2.0));
  EXPECT_EQ(cam->binoculars, (std::vector<int64_t>{0, 4}));
  EXPECT_FALSE(cam->cameraIsRecording.value());
  EXPECT_FALSE(devices().getSupportAovRecord("CAM1").has_value());
}

TEST_F(DeviceListTest, ChannelRepliesUseTheNvrIdForSessionKeys) {
  const auto nvr = listed("NVR1", "NVR");
  auto channel = std::make_shared<DeviceModel>("NVR1_2", nvr->data);
  channel->nvrId = "NVR1_2";
  channel->isSupportBattery.set(true);
  auto r = reply("NVR1");
  r->sys_ver = "1.2.3";     // S row
  r->haveMotor = "1";       // M row
  r->batteryRate = "50";    // plain models only
  ASSERT_TRUE(QCoro::waitFor(provider_->dealChnResult(r, channel)));
  EXPECT_EQ(devices().getDeviceCurrentSystemVersion("NVR1"), std::optional<std::string>("1.2.3"));
  EXPECT_FALSE(devices().getDeviceCurrentSystemVersion("NVR1_2").has_value());
  EXPECT_EQ(devices().getSupportMotor("NVR1_2"), std::optional<std::string>("1"));
  EXPECT_EQ(channel->isSupportBattery.value(), std::optional<bool>(true));
  EXPECT_FALSE(channel->batteryRate.value().has_value());
  EXPECT_FALSE(QCoro::waitFor(provider_->dealChnResult(r, std::make_shared<DeviceModel>("X_1", nullptr))));
}

TEST_F(DeviceListTest, WakeUpStatesBecomeOnLineStates) {
  const auto cam = listed("BAT1");
  const auto session = cam->data->device();
  using W = device::DeviceWakeupState;
  cam->wakeState.set(DeviceWakeState::sleep);
  ASSERT_TRUE(stores::ConfigManager::getInstance().saveP2PDeviceid("BAT1", "p2p-record"));
  provider_->_wakeupStateListener(*session, W::offline);
  EXPECT_EQ(cam->onLineStatus.value(), DeviceOnLineState::sleep);
  EXPECT_EQ(devices().getSupportLowpower("BAT1"), std::optional<std::string>("1"));
  ASSERT_TRUE(stores::ConfigManager::getInstance().saveP2PDeviceid("BAT1", std::nullopt));
  provider_->_wakeupStateListener(*session, W::offline);
  EXPECT_EQ(cam->onLineStatus.value(), DeviceOnLineState::offline);

  cam->isRemoteControlLoading.set(true);
  cam->remoteCloseCount.set(3);
  provider_->_wakeupStateListener(*session, W::poweroff);
  EXPECT_EQ(cam->onLineStatus.value(), DeviceOnLineState::poweroff);
  EXPECT_EQ(cam->remoteCloseCount.value(), 0);
  EXPECT_TRUE(cam->isRemoteControlLoading.value());
  provider_->_wakeupStateListener(*session, W::online);
  EXPECT_FALSE(cam->isRemoteControlLoading.value());
  EXPECT_EQ(cam->onLineStatus.value(), DeviceOnLineState::online);
}

TEST_F(DeviceListTest, MobileReportsKeepTheSimValues) {
  const auto cam = listed("G4");
  const auto session = cam->data->device();
  provider_->_mobileListener(*session, device::MobileNetwork::china_unicom, 3, "0", "", std::nullopt);
  EXPECT_FALSE(cam->simCardCcid.value().has_value());
  provider_->_mobileListener(*session, device::MobileNetwork::china_unicom, 3, "8986", "VS1", "IMEI1");
  EXPECT_EQ(cam->simCardCcid.value(), std::optional<std::string>("8986"));
  EXPECT_EQ(cam->simCardOperator.value(), std::optional<std::string>("2"));
  EXPECT_EQ(devices().getDeviceSimCardImei("G4"), std::optional<std::string>("IMEI1"));
  EXPECT_EQ(cam->data->imei, std::optional<std::string>("IMEI1"));
  // An empty VSIM clears the stored IMEI and VSIM.
  provider_->_mobileListener(*session, std::nullopt, 0, "8986", "", std::nullopt);
  EXPECT_FALSE(devices().getDeviceSimCardImei("G4").has_value());
  EXPECT_FALSE(devices().getDeviceSimCardVsim("G4").has_value());
  EXPECT_EQ(cam->simCardImei.value(), std::optional<std::string>(""));
}

TEST_F(DeviceListTest, StoredFirmwareRecordsDecideTheNotice) {
  const auto cam = listed("CAM1");
  cam->loadedFirmwareFormSever = true;  // the cloud check of this run has settled
  auto firmware = [&](const char* original, const char* offered, const char* level) {
    ASSERT_TRUE(stores::FirmwareManager::getInstance().saveFirmwareInfo(
        {{"did", "CAM1"}, {"original", original}, {"new", offered}, {"level", level}}));
  };
  auto report = [&](const char* version) {
    auto r = reply("CAM1");
    r->sys_ver = version;
    QCoro::waitFor(provider_->_checkFirmwareUpgrade(cam, r));
  };
  firmware("29.1.2.3", "29.1.2.4", "3");
  report("29.1.2.3");
  EXPECT_EQ(cam->firmwareLevel.value(), 3);
  ASSERT_TRUE(cam->firmwareInfo.value());
  // The device now runs the offered version: done, the record removed.
  report("29.1.2.4");
  EXPECT_EQ(cam->firmwareLevel.value(), 20);
  EXPECT_FALSE(cam->firmwareInfo.value());
  EXPECT_FALSE(stores::FirmwareManager::getInstance().getFirmwareInfo("CAM1"));

  cam->firmwareLevel.set(0);
  firmware("29.1.2.3", "29.1.2.4", "1");
  report("29.1.2.3");
  EXPECT_EQ(cam->firmwareLevel.value(), 2);

  cam->firmwareLevel.set(0);
  firmware("29.1.2.3", "29.1.2.3", "3");  // equal fourth parts: nothing offered
  report("29.1.2.3");
  EXPECT_EQ(cam->firmwareLevel.value(), 0);
}

TEST_F(DeviceListTest, RepliesOutsideARoundShareOneTransaction) {
  const auto cam = listed("CAM1");
  StatusWriteBatcher& writes = provider_->statusWrites();
  const int before = writes.commits();
  for (const char* version : {"1.0.0.1", "1.0.0.2", "1.0.0.3"}) {
    auto r = reply("CAM1");
    r->sys_ver = version;
    apply(cam, r);
  }
  EXPECT_EQ(writes.commits(), before);  // gathered, not yet committed
  EXPECT_EQ(devices().getDeviceCurrentSystemVersion("CAM1"), std::optional<std::string>("1.0.0.3"));
  clock_.advance(StatusWriteBatcher::kGatherDelay);
  EXPECT_EQ(writes.commits(), before + 1);
  reopen();  // a new process reads what reached the disk
  EXPECT_EQ(devices().getDeviceCurrentSystemVersion("CAM1"), std::optional<std::string>("1.0.0.3"));
  {
    auto round = writes.round();
    apply(cam, reply("CAM1"));
    clock_.advance(StatusWriteBatcher::kGatherDelay);
    EXPECT_EQ(writes.commits(), before + 1);  // a round commits at its end only
  }
  EXPECT_EQ(writes.commits(), before + 2);
}

TEST_F(DeviceListTest, AdminAndOfflineTimeRules) {
  struct Admin {
    const char* doubleCheck;
    bool shared;
    bool admin;
  } admins[] = {{"", false, true}, {"100001", false, true}, {"555", false, false}, {"", true, false}};
  for (const Admin& c : admins) {
    const auto model = listed(std::string("ADM") + c.doubleCheck + (c.shared ? "S" : ""));
    model->data->doubleCheck = c.doubleCheck;
    model->isSharedDevice.set(c.shared);
    applyAdminRule(*model->data->device(), *model->data, *model);
    EXPECT_EQ(model->data->device()->isAdminUser, c.admin) << c.doubleCheck << c.shared;
  }

  // Bound on day 1 (2023-11-15 22:13:20 local time is after 1700000000 s).
  const auto cam = listed("OFF1");
  auto& session = *cam->data->device();
  struct Offline {
    const char* session;
    const char* shown;
  } times[] = {{"-10", "-10"}, {"2020-01-01 08:00:00", ""}, {"2030-01-01 08:00:00", "2030-01-01 08:00:00"}};
  for (const Offline& c : times) {
    session.offlineTime = c.session;
    applyOfflineTime(session, *cam->data, *cam);
    EXPECT_EQ(cam->devOfflineTime.value(), c.shown) << c.session;
  }
  session.offlineTime.clear();
  applyOfflineTime(session, *cam->data, *cam);
  EXPECT_EQ(cam->devOfflineTime.value(), "2030-01-01 08:00:00");  // an empty one changes nothing
}

}  // namespace
}  // namespace model
