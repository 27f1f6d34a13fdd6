// The alarm outputs of the V2 human and area detections against camsim: a change reads
// the rule first when the model has none, shows at once and is kept by the camera; the
// volume is kept in three steps and an equal value sends nothing; a refusal turns back
// with "操作失败，请稍后再试"; a change while another saves is dropped.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "connect_fixture.h"
#include "core/overlay_messages.h"
#include "core/scoped_locator.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/view_model/ai_detect_model_v2.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_ai_detection/alarm_linkage/v2_alarm_outputs.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace pages::v2_alarm_camsim_test {
namespace {

using device::CameraConnectState;
using v2_alarm::Kind;

QString snackText() {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* frame : top->findChildren<QFrame*>("snackMessage"))
      if (!frame->isHidden())
        if (auto* label = frame->findChild<QLabel*>("overlayText")) return label->text();
  return {};
}

TEST(V2AlarmOutputs, ReadRulesAndLevelNames) {
  EXPECT_FALSE(v2_alarm::isSoundEnabled(nullptr, Kind::human));
  EXPECT_FALSE(v2_alarm::isLightEnabled(nullptr, Kind::area));
  EXPECT_EQ(v2_alarm::volume(nullptr, Kind::area), 1);
  model::DeviceModel device("CAM1", nullptr);
  auto rule = std::make_shared<model::AIHumanModel>();
  rule->aiDetectionHumanAlarmSoundVolume.set(5);
  device.aiV2HumanModel.set(rule);
  EXPECT_EQ(v2_alarm::volume(&device, Kind::human), 2) << "a stored 5 shows the high step";
  EXPECT_EQ(v2_alarm::volume(&device, Kind::area), 1) << "no area rule";
  EXPECT_EQ(v2_alarm::sensitivityText(-1), "低");
  EXPECT_EQ(v2_alarm::sensitivityText(1), "中");
  EXPECT_EQ(v2_alarm::sensitivityText(7), "高");
}

class V2AlarmCamsimTest : public device::connect_test::ConnectFixture {
 protected:
  static void SetUpTestSuite() {
    startCamsim({{"devices",
                  {{{"id", "DAVE"},
                    {"password", "pw"},
                    {"families", {{"trans_cmd_string.cgi", {{"detect", {{"ai_v2", 1}}}}}}}},
                   {{"id", "DAVF"}, {"password", "pw"}}}}});
  }
  static void TearDownTestSuite() { stopCamsim(); }

  void SetUp() override {
    ConnectFixture::SetUp();
    for (const char* id : {"DAVE", "DAVF"})
      device::ClientIdentitySettings::current().initStrings[id] = camsim_->initString();
    savedLookup_ = model::DeviceInfo::wakeUpLookup();
    model::DeviceInfo::wakeUpLookup() = nullptr;
    devices().setEntryFactory(model::makeDeviceInfo);
    locator_->put<model::IDeviceSettingProvider>(settings_);
    window_.resize(1400, 900);
    window_.show();
    QApplication::setActiveWindow(&window_);
  }
  void TearDown() override {
    core::Snack::hide();
    devices().clear();
    devices().setEntryFactory(nullptr);
    ConnectFixture::TearDown();
    model::DeviceInfo::wakeUpLookup() = savedLookup_;
  }

  static stores::DeviceManager& devices() { return stores::DeviceManager::getInstance(); }

  model::ModelPtr camera(const std::string& id) {
    stores::NewDeviceEntry entry;
    entry.id = id;
    entry.password = "pw";
    entry.name = id;
    entry.type = "IPC";
    entry.model = "C1";
    entry.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    auto info = std::dynamic_pointer_cast<model::DeviceInfo>(devices().addDevice(entry));
    EXPECT_TRUE(info) << id;
    if (!info) return nullptr;
    auto session = info->device();
    sessions_.push_back(session);
    EXPECT_EQ(connect(*session), CameraConnectState::connected) << id;
    auto model = std::make_shared<model::DeviceModel>(id, info);
    model->name.set(id);
    model->connectState.set(model::DeviceConnectState::connected);
    return model;
  }

  std::vector<std::string> v2Writes(const std::string& id) {
    std::vector<std::string> writes;
    for (const auto& entry : camsim_->commands(id)) {
      const std::string text = entry.value("command", "");
      if (text.find("cmd=4500&command=11&") != std::string::npos || text.find("cmd=4500&command=19&") != std::string::npos)
        writes.push_back(text);
    }
    return writes;
  }
  nlohmann::json keptValues(const std::string& id) {
    camsim_->markLog();
    EXPECT_TRUE(camsim_->control({{"cmd", "family_values"}, {"device", id}}));
    nlohmann::json values;
    for (const auto& entry : camsim_->readLog())
      if (entry.value("event", "") == "family_values" && entry.value("device", "") == id) values = entry.at("values");
    return values;
  }

  std::shared_ptr<model::DeviceSettingProvider> settings_ = std::make_shared<model::DeviceSettingProvider>();
  testsupport::ScopedGlobalLocator locator_;
  model::DeviceInfo::WakeUpLookup savedLookup_;
  QWidget window_;
  core::Rx<bool> saving_{false};
};

TEST_F(V2AlarmCamsimTest, AChangeReadsTheRuleFirstAndTheCameraKeepsIt) {
  const auto model = camera("DAVE");
  ASSERT_TRUE(model);
  ASSERT_FALSE(model->areaNearbyModel.value());
  QCoro::waitFor(v2_alarm::setLightEnabled(model, Kind::area, true, saving_));
  ASSERT_TRUE(model->areaNearbyModel.value()) << "the rule was read before the change";
  EXPECT_TRUE(v2_alarm::isLightEnabled(model.get(), Kind::area));
  EXPECT_FALSE(saving_.value());
  EXPECT_EQ(keptValues("DAVE").value("v2/18/alarm_light", ""), "1");

  QCoro::waitFor(v2_alarm::setVolume(model, Kind::human, 5, saving_));
  EXPECT_EQ(v2_alarm::volume(model.get(), Kind::human), 2);
  EXPECT_EQ(keptValues("DAVE").value("v2/10/alarm_sound_volume", ""), "2");
  QCoro::waitFor(v2_alarm::setVolume(model, Kind::human, 2, saving_));
  EXPECT_TRUE(v2Writes("DAVE").empty()) << "the same step sends nothing";

  saving_.set(true);
  QCoro::waitFor(v2_alarm::setSoundEnabled(model, Kind::human, true, saving_));
  EXPECT_TRUE(v2Writes("DAVE").empty()) << "dropped while another change saves";
  EXPECT_FALSE(v2_alarm::isSoundEnabled(model.get(), Kind::human));
  saving_.set(false);
}

TEST_F(V2AlarmCamsimTest, ARefusalTurnsBackAndNoRuleSendsNothing) {
  const auto model = camera("DAVF");
  ASSERT_TRUE(model);
  QCoro::waitFor(v2_alarm::setSoundEnabled(model, Kind::area, true, saving_));
  EXPECT_TRUE(v2Writes("DAVF").empty()) << "no rule could be read: nothing sent";
  EXPECT_FALSE(model->areaNearbyModel.value());

  model->aiV2HumanModel.set(std::make_shared<model::AIHumanModel>());
  bool shownOn = false;
  auto watch = model->aiV2HumanModel.listen([&](const auto& rule) {
    if (rule && rule->aiDetectionHumanAlarmLight.value() == true) shownOn = true;
  });
  QCoro::waitFor(v2_alarm::setLightEnabled(model, Kind::human, true, saving_));
  EXPECT_TRUE(shownOn) << "the switch flips at once";
  EXPECT_FALSE(v2_alarm::isLightEnabled(model.get(), Kind::human)) << "and back when refused";
  EXPECT_EQ(snackText(), "操作失败，请稍后再试");
  EXPECT_FALSE(saving_.value());
}

}  // namespace
}  // namespace pages::v2_alarm_camsim_test
