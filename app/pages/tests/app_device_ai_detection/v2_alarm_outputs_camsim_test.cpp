// The alarm outputs of the V2 human and area detections against camsim: a change reads
// the rule first when the model has none, shows at once and is kept by the camera; the
// volume is kept in three steps and an equal value sends nothing; a refusal turns back
// with "操作失败，请稍后再试"; a change while another saves is dropped.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "ai_camsim_fixture.h"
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

using v2_alarm::Kind;


TEST(V2AlarmOutputs, ReadRulesAndLevelNames) {
  // A missing device is a valid input for the read functions: the switches read as off and the
  // volume as the middle step 1.
  EXPECT_FALSE(v2_alarm::isSoundEnabled(nullptr, Kind::human));
  EXPECT_FALSE(v2_alarm::isLightEnabled(nullptr, Kind::area));
  EXPECT_EQ(v2_alarm::volume(nullptr, Kind::area), 1);
  model::DeviceModel device("CAM1", nullptr);
  auto rule = std::make_shared<model::AIHumanModel>();
  // The model keeps the raw 5; the limit to the steps 0 to 2 is applied on reading, so a value
  // from elsewhere cannot select a step that does not exist.
  rule->aiDetectionHumanAlarmSoundVolume.set(5);
  device.aiV2HumanModel.set(rule);
  EXPECT_EQ(v2_alarm::volume(&device, Kind::human), 2) << "a stored 5 shows the high step";
  EXPECT_EQ(v2_alarm::volume(&device, Kind::area), 1) << "no area rule";
  // Values outside 0 to 2 go to the nearest end: -1 reads as low and 7 as high.
  EXPECT_EQ(v2_alarm::sensitivityText(-1), "低");
  EXPECT_EQ(v2_alarm::sensitivityText(1), "中");
  EXPECT_EQ(v2_alarm::sensitivityText(7), "高");
}

class V2AlarmCamsimTest : public ai_camsim::AiCamsimFixture {
 protected:
  // The cameras start once for the whole suite and keep their values between tests, so each test
  // has its own. DAVE declares ai_v2 and accepts the V2 commands; DAVF does not, which makes it
  // the refusing one.
  static void SetUpTestSuite() {
    startCameras({{{"id", "DAVE"}, {"password", "pw"}, {"families", {{"trans_cmd_string.cgi", {{"detect", {{"ai_v2", 1}}}}}}}},
                  {{"id", "DAVF"}, {"password", "pw"}}});
  }
  // Two write commands are matched together, so an empty result rules out both.
  std::vector<std::string> v2Writes(const std::string& id) {
    return commandsWith(id, {"cmd=4500&command=11&", "cmd=4500&command=19&"});
  }
};

TEST_F(V2AlarmCamsimTest, AChangeReadsTheRuleFirstAndTheCameraKeepsIt) {
  const auto model = camera("DAVE");
  ASSERT_TRUE(model);
  // Checked up front because the test proves nothing about reading first if a rule is already
  // there.
  ASSERT_FALSE(model->areaNearbyModel.value());
  QCoro::waitFor(v2_alarm::setLightEnabled(model, Kind::area, true, saving_));
  ASSERT_TRUE(model->areaNearbyModel.value()) << "the rule was read before the change";
  EXPECT_TRUE(v2_alarm::isLightEnabled(model.get(), Kind::area));
  EXPECT_FALSE(saving_.value());
  // Asked from the simulated camera and not from the model, which would show the change even if it
  // had never arrived.
  EXPECT_EQ(keptValues("DAVE").value("v2/18/alarm_light", ""), "1");

  // The 5 is cut to step 2 before it is stored and sent: model and camera both hold 2. That is why
  // the following call with 2 counts as no change.
  QCoro::waitFor(v2_alarm::setVolume(model, Kind::human, 5, saving_));
  EXPECT_EQ(v2_alarm::volume(model.get(), Kind::human), 2);
  EXPECT_EQ(keptValues("DAVE").value("v2/10/alarm_sound_volume", ""), "2");
  QCoro::waitFor(v2_alarm::setVolume(model, Kind::human, 2, saving_));
  EXPECT_TRUE(v2Writes("DAVE").empty()) << "the same step sends nothing";

  // Raised by hand to stand for another change in progress. The call must then return without
  // sending and without touching the model.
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

  // With a rule in place the change gets past the reading step and reaches the write, which is the
  // part this camera refuses.
  model->aiV2HumanModel.set(std::make_shared<model::AIHumanModel>());
  bool shownOn = false;
  // The switch goes on and back off before waitFor returns, so the final value cannot show the
  // first flip. The listener catches it on the way.
  auto watch = model->aiV2HumanModel.listen([&](const auto& rule) {
    if (rule && rule->aiDetectionHumanAlarmLight.value() == true) shownOn = true;
  });
  QCoro::waitFor(v2_alarm::setLightEnabled(model, Kind::human, true, saving_));
  EXPECT_TRUE(shownOn) << "the switch flips at once";
  EXPECT_FALSE(v2_alarm::isLightEnabled(model.get(), Kind::human)) << "and back when refused";
  EXPECT_EQ(ai_camsim::snackText(), "操作失败，请稍后再试");
  // The flag has to come down after a refusal too, or all later changes would be dropped.
  EXPECT_FALSE(saving_.value());
}

}  // namespace
}  // namespace pages::v2_alarm_camsim_test
