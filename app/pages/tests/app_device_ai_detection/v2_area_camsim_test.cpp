// The V2 area editor against camsim with the real sessions and settings provider: a
// dragged polygon is sent as the area text (4500 command 19), the camera keeps it, a
// read of the area parameters brings it back and the editor opened again shows it; a
// camera that refuses keeps the dialog open with the user's points.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ai_camsim_fixture.h"
#include "core/overlay_messages.h"
#include "core/scoped_locator.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/view_model/ai_detect_model_v2.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_ai_detection/area_editor/v2_area_canvas.h"
#include "pages/app_device_ai_detection/area_editor/v2_area_editor_dialog.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"
#include "widget_grab.h"

namespace pages::v2_area_camsim_test {
namespace {

using v2_area::Points;
using v2_area::Rule;


class V2AreaCamsimTest : public ai_camsim::AiCamsimFixture {
 protected:
  // Shared by the whole suite: DAVA takes the V2 commands because it declares ai_v2, DAVB refuses
  // them. A polygon kept by one camera cannot influence the other test.
  static void SetUpTestSuite() {
    startCameras({{{"id", "DAVA"}, {"password", "pw"}, {"families", {{"trans_cmd_string.cgi", {{"detect", {{"ai_v2", 1}}}}}}}},
                  {{"id", "DAVB"}, {"password", "pw"}}});
  }
  // The dialog is a child of window_ and works with the fixture's saving flag, so it has to go
  // before the base class takes its parts down.
  void TearDown() override {
    dialog_.reset();
    AiCamsimFixture::TearDown();
  }
  // A second call destroys the earlier dialog, so references from the first call, including its
  // canvas, must not be used afterwards.
  V2AreaEditorDialog& open(const model::ModelPtr& model) {
    dialog_ = std::make_unique<V2AreaEditorDialog>(model, Rule::area, saving_, nullptr, nullptr, &window_);
    dialog_->show();
    return *dialog_;
  }
  std::vector<std::string> areaWrites(const std::string& id) { return commandsWith(id, {"cmd=4500&command=19&"}); }

  std::unique_ptr<V2AreaEditorDialog> dialog_;
};

TEST_F(V2AreaCamsimTest, ADraggedPolygonReachesTheCameraAndReadsBack) {
  const auto model = camera("DAVA");
  ASSERT_TRUE(model);
  auto& dialog = open(model);
  EXPECT_EQ(dialog.points(), v2_area::defaultPolygon());
  // Drops the fourth corner and leaves (0,0), (0,1) and (1,1), the three points the drags below
  // start from.
  dialog.findChild<QPushButton*>("v2AreaRemove")->click();
  auto& canvas = dialog.canvas();
  // Drags are given in pixels; taking them as parts of the picture's size makes the resulting
  // fractions independent of the window size.
  const QRect picture = canvas.pictureRect();
  // Point 3 from the bottom right to (0.75, 0.5); point 1 to (0.125, 0.25).
  canvas.dragHandle(2, {-picture.width() / 4.0, -picture.height() / 2.0});
  canvas.dragHandle(0, {picture.width() / 8.0, picture.height() / 4.0});
  QTest::qWait(30);
  testsupport::grabWidgetPng(&dialog, QStringLiteral("v2_area_editor_dragged"));

  // The flag is up only during the save and is down again when the wait ends, so a listener has to
  // record that it was raised.
  bool savingSeen = false;
  auto watch = saving_.listen([&](bool on) { savingSeen = savingSeen || on; });
  dialog.findChild<QPushButton*>("v2AreaSave")->click();
  // The save is a round trip to the simulated camera, hence the long limit. Acceptance and hiding
  // are awaited together so that the checks do not run half way through closing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.result() == QDialog::Accepted && !dialog.isVisible(); }, 20000));
  EXPECT_TRUE(savingSeen);
  EXPECT_FALSE(saving_.value());

  // Whole percent, with halves rounded up: 0.125 becomes 12.5 and then 13, 0.25 becomes 25. The
  // untouched point 2 is 0 and 100, and the unused points 4 to 6 are sent as 0.
  const std::string text =
      "area_x_1=13&area_y_1=25&area_x_2=0&area_y_2=100&area_x_3=75&area_y_3=50&area_x_4=0&area_y_4=0&"
      "area_x_5=0&area_y_5=0&area_x_6=0&area_y_6=0";
  // Comparing the whole list also proves that one save sends exactly one write.
  EXPECT_EQ(areaWrites("DAVA"), std::vector<std::string>{"trans_cmd_string.cgi?cmd=4500&command=19&" + text});
  const auto kept = keptValues("DAVA");
  EXPECT_EQ(kept.value("v2/18/area_x_1", ""), "13");
  EXPECT_EQ(kept.value("v2/18/area_y_2", ""), "100");
  EXPECT_EQ(kept.value("v2/18/area_x_3", ""), "75");
  const Points stored = v2_area::storedPoints(model.get(), Rule::area);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0], (v2_area::Point{0.125, 0.25})) << "the model holds what was sent";

  // A fresh model reads the rule from the camera: the editor shows the camera's polygon.
  auto fresh = std::make_shared<model::DeviceModel>("DAVA", model->data);
  // The new model shares the camera's data but has no area rule, so whatever the editor shows
  // later must come from the read and not from the first save.
  fresh->connectState.set(model::DeviceConnectState::connected);
  const auto params = QCoro::waitFor(settings_->getAIAreaDetectionParams(fresh));
  ASSERT_TRUE(params && !params->empty());
  // The parameters arrive as key and value pairs, and the rule is built from a JSON object, so
  // they are gathered into one first.
  nlohmann::json read = nlohmann::json::object();
  for (const auto& [key, value] : *params) read[key] = value;
  auto rule = model::AreaNearbyModel::fromJson(read);
  ASSERT_TRUE(rule);
  fresh->areaNearbyModel.set(*rule.value);
  auto& again = open(fresh);
  ASSERT_EQ(again.points().size(), 3u);
  // The first model kept 0.125, but the camera only received 13, so the value read back is 0.13.
  // An exact comparison with the dragged point would fail here.
  EXPECT_NEAR(again.points()[0].x, 0.13, 1e-9) << "whole percent from the camera";
  EXPECT_NEAR(again.points()[0].y, 0.25, 1e-9);
  EXPECT_NEAR(again.points()[1].y, 1.0, 1e-9);
  EXPECT_NEAR(again.points()[2].x, 0.75, 1e-9);
  EXPECT_EQ(again.findChild<QLabel*>("v2AreaCounter")->text(), "3/6");
}

TEST_F(V2AreaCamsimTest, ARefusingCameraKeepsTheDialogOpen) {
  const auto model = camera("DAVB");
  ASSERT_TRUE(model);
  auto& dialog = open(model);
  // Five points differ from the default four, so the later count shows that the user's polygon was
  // kept and not reset.
  dialog.findChild<QPushButton*>("v2AreaAdd")->click();
  dialog.findChild<QPushButton*>("v2AreaSave")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ai_camsim::snackText() == "操作失败，请稍后再试"; }, 20000));
  // Waited for separately, because the message may appear before the save has finished and lowered
  // its flag.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.saving(); }, 5000));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.points().size(), 5u);
  EXPECT_FALSE(model->areaNearbyModel.value()) << "nothing stored for a refused polygon";
  EXPECT_FALSE(saving_.value());
  // The button must be usable again so that the user can retry with the same points.
  EXPECT_TRUE(dialog.findChild<QPushButton*>("v2AreaSave")->isEnabled());
}

}  // namespace
}  // namespace pages::v2_area_camsim_test
