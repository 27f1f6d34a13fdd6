// The detection and alarm tab's cloud video switch against cloudsim and camsim with the
// real device list, sessions and providers: the state the tab reads from the cloud, the
// switch's change as cloudsim logs it and reports it afterwards, its question, and the
// motion camera without a cloud service that cannot switch it on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <stdlib.h>

#include "clock_following_wait.h"
#include "core/overlay_messages.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/records/small_feature_models.h"
#include "model/view_model/device_model.h"
#include "net/cloud_fleet_world.h"
#include "pages/app_device_monitor/app_device_monitor_logic.h"
#include "platform/scoped_app_data.h"
#include "recording_providers.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/management/app_device_manage_state.h"
#include "shortened_durations.h"

namespace pages::device_monitor_cloudsim_test {
namespace {

using Json = nlohmann::ordered_json;
using widgets::testing::CloudFleetTest;
constexpr const char* kCloudCamera = "MCLD01";   // cloud service open, recording on
constexpr const char* kNoService = "MCLN01";     // cloud record without an open service

Json cloudDevice(const std::string& did, Json cloud) {
  return Json{{"did", did},
              {"owner", CloudFleetTest::kOwner},
              {"record",
               {{"type", "IPC"}, {"time", "2024-03-01 10:00:00"}, {"info", {{"nickname", did}, {"autoWakeup", true}}}}},
              {"passwords", {{"securityPwd", {{"plain", "pw"}, {"key", std::to_string(CloudFleetTest::kOwner)}}}}},
              {"cloud", std::move(cloud)}};
}

Json cloudFixture() {
  auto data = testsupport::CloudsimFixture::defaultFixture();
  data["devices"] = Json::array(
      {cloudDevice(kCloudCamera, {{"info", {{"isOpen", true}, {"activation", 1}}}}),
       cloudDevice(kNoService, {{"info", {{"isOpen", false}}}})});
  data["wakeup"] = CloudFleetTest::wakeupOf(Json::array());
  return data;
}

nlohmann::json camsimFixture() {
  return {{"devices",
           {{{"id", kCloudCamera}, {"password", "pw"}, {"params", {{"alarm_motion_armed", "1"}}}},
            {{"id", kNoService}, {"password", "pw"}, {"params", {{"alarm_motion_armed", "1"}}}}}}};
}

QString snackText() {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* frame : top->findChildren<QFrame*>("snackMessage"))
      if (!frame->isHidden()) {
        QString all;
        for (auto* label : frame->findChildren<QLabel*>()) all += label->text() + QStringLiteral("|");
        return all;
      }
  return {};
}

class ManageStateHolder final : public widgets::TopBarLogic {
 public:
  widgets::AppDeviceManageState& manageState() override { return state; }
  widgets::AppDeviceManageState state;
};

class DeviceMonitorCloudsimTest : public CloudFleetTest {
 protected:
  static void SetUpTestSuite() {
    testsupport::suiteDurations().emplace(nlohmann::json{{"p2pLoginTimeoutMs", 400}});  // until stopFleet
    startFleet(cloudFixture(), [](const nlohmann::json&) { return camsimFixture(); });
  }
  static void TearDownTestSuite() { stopFleet(); }

  void SetUp() override {
    setUpFleet({"MCLD", "MCLN"}, QDateTime::currentDateTime());
    documents_.emplace(path("documents"));
    locator_->put<model::IDeviceSettingProvider>(std::make_shared<model::DeviceSettingProvider>());
    locator_->put<model::IUserProvider>(std::make_shared<model::testing::RecordingUserProvider>(kOwner));
    list_ = &locator_->put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
    locator_->put<widgets::TopBarLogic>(manage_, widgets::AppDeviceManageState::kTypeName);
    ASSERT_TRUE(testsupport::runFollowingRealTime(clock_, list_->loadDevices(true), 30000));
    logic_ = std::make_shared<AppDeviceMonitorLogic>();
    window_.resize(400, 300);
    window_.show();
    QApplication::setActiveWindow(&window_);
  }
  void TearDown() override {
    core::Snack::hide();
    if (logic_) logic_->onClose();
    logic_.reset();
    manage_->state.deviceModel.set(nullptr);
    documents_.reset();
    CloudFleetTest::TearDown();
  }

  bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    return testsupport::waitFollowingRealTime(clock_, done, timeoutMs);
  }
  bool ran(QCoro::Task<bool>&& task, bool* result) {
    auto done = std::make_shared<std::optional<bool>>();
    std::move(task).then([done](bool value) { *done = value; });
    const bool finished = waitFor([done] { return done->has_value(); });
    if (finished) *result = **done;
    return finished;
  }

  // The listed camera, connected by the list, selected, with the tab's load started.
  model::ModelPtr select(const std::string& id) {
    std::shared_ptr<model::DeviceDesktop> entry;
    for (const auto& listed : list_->state().filteredDevices.value())
      if (listed->ownDevice().id == id) entry = listed;
    EXPECT_TRUE(entry) << id;
    if (!entry) return nullptr;
    const auto model = entry->device();
    EXPECT_TRUE(waitFor([&] { return model->connectState.value() == model::DeviceConnectState::connected; })) << id;
    manage_->state.deviceModel.set(entry);
    logic_->onInit();
    return model;
  }

  // The switch changes cloudsim got for `did` (its log lasts the suite).
  std::vector<Json> pauses(const std::string& did) const {
    std::vector<Json> bodies;
    for (const auto& request : cloud_->requestsTo("/D004/pause"))
      if (request.value("body", Json::object()).value("uid", "") == did) bodies.push_back(request["body"]);
    return bodies;
  }

  std::optional<testsupport::ScopedDocumentsRoot> documents_;
  widgets::AppDeviceLogic* list_ = nullptr;
  std::shared_ptr<ManageStateHolder> manage_ = std::make_shared<ManageStateHolder>();
  std::shared_ptr<AppDeviceMonitorLogic> logic_;
  QWidget window_;
};

// The tab reads the cloud's recording state; switching off asks first ("取消" sends
// nothing), then posts the device and "0", and the next load reads it back off; on posts
// "1" without a question.
TEST_F(DeviceMonitorCloudsimTest, TheCloudSwitchPostsItsChangeAndTheCloudReportsItAfterwards) {
  const auto device = select(kCloudCamera);
  ASSERT_TRUE(device);
  AppDeviceMonitorState& tab = logic_->state();
  ASSERT_TRUE(waitFor([&] { return tab.cloudSwitchLong.value() == true; }));
  CloudSwitchLogic& cloud = logic_->cloudSwitch();
  bool answer = false;
  int asked = 0;
  cloud.setQuestions(
      [&]() -> QCoro::Task<std::optional<bool>> {
        ++asked;
        co_return answer;
      },
      []() -> QCoro::Task<std::optional<bool>> { co_return false; });

  bool result = true;
  ASSERT_TRUE(ran(cloud.switchChanged(false), &result));
  EXPECT_FALSE(result);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(pauses(kCloudCamera).empty());
  EXPECT_EQ(tab.cloudSwitchLong.value(), true);

  answer = true;
  ASSERT_TRUE(ran(cloud.switchChanged(false), &result));
  EXPECT_TRUE(result);
  ASSERT_EQ(pauses(kCloudCamera).size(), 1u);
  EXPECT_EQ(pauses(kCloudCamera)[0].value("uid", ""), kCloudCamera);
  EXPECT_EQ(pauses(kCloudCamera)[0].value("action", ""), "0");
  EXPECT_EQ(tab.cloudSwitchLong.value(), false);
  EXPECT_FALSE(cloud.isLoading.value());

  // The cloud keeps it: a new load reads it off.
  tab.cloudSwitchLong.set(std::nullopt);
  logic_->_inteDate();
  ASSERT_TRUE(waitFor([&] { return tab.cloudSwitchLong.value().has_value(); }));
  EXPECT_EQ(tab.cloudSwitchLong.value(), false);

  ASSERT_TRUE(ran(cloud.switchChanged(true), &result));
  EXPECT_TRUE(result);
  EXPECT_EQ(asked, 2);  // no question on the way on without a SIM card
  ASSERT_EQ(pauses(kCloudCamera).size(), 2u);
  EXPECT_EQ(pauses(kCloudCamera)[1].value("action", ""), "1");
  EXPECT_EQ(tab.cloudSwitchLong.value(), true);
}

// A motion camera whose cloud record has no open service: the switch shows off, and
// switching it on says why and sends nothing; with a SIM card, "取消" on the data question
// sends nothing either.
TEST_F(DeviceMonitorCloudsimTest, AMotionCameraWithoutACloudServiceCannotSwitchItOn) {
  const auto device = select(kNoService);
  ASSERT_TRUE(device);
  device->alarmType.set(1);
  auto info = std::make_shared<model::CloudInfoModel>(kNoService);
  info->isOpen = false;
  device->cloudInfo.set(info);
  CloudSwitchLogic& cloud = logic_->cloudSwitch();
  EXPECT_EQ(CloudSwitchLogic::shownValue(logic_->state(), *device), false);
  bool result = true;
  ASSERT_TRUE(ran(cloud.switchChanged(true), &result));
  EXPECT_FALSE(result);
  EXPECT_EQ(snackText(), QStringLiteral("开启失败|您当前设备未开通云存储服务|"));
  EXPECT_TRUE(pauses(kNoService).empty());
  core::Snack::hide();

  int simAsked = 0;
  cloud.setQuestions([]() -> QCoro::Task<std::optional<bool>> { co_return true; },
                     [&]() -> QCoro::Task<std::optional<bool>> {
                       ++simAsked;
                       co_return false;
                     });
  device->alarmType.set(0);
  device->isSupportSIMCard.set(true);
  ASSERT_TRUE(ran(cloud.switchChanged(true), &result));
  EXPECT_FALSE(result);
  EXPECT_EQ(simAsked, 1);
  EXPECT_TRUE(pauses(kNoService).empty());
}

}  // namespace
}  // namespace pages::device_monitor_cloudsim_test
