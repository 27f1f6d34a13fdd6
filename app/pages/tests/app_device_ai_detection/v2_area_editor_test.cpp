// The V2 area polygon: the camera's parameter text, the stored anchors read back
// (fractions or percentages), the six-decimal form stored after a save, and the editor's
// point rules, drag clamping and live picture over the canvas.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/coro.h"
#include "core/scoped_locator.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_ai_detection/area_editor/v2_area_canvas.h"
#include "pages/app_device_ai_detection/area_editor/v2_area_editor_dialog.h"
#include "pages/app_device_ai_detection/area_editor/v2_area_points.h"
#include "pages/live_background/live_picture_background.h"
#include "pages/services/main_window_services.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::v2_area_editor_test {
namespace {

using v2_area::Point;
using v2_area::Points;
using v2_area::Rule;
using namespace std::chrono_literals;

// The model stores coordinates as text, so the expected anchors are written as text too and can be
// compared without any number conversion.
std::vector<model::AnchorPoint> anchors(std::vector<std::pair<std::string, std::string>> texts) {
  std::vector<model::AnchorPoint> out;
  for (auto& [x, y] : texts) out.push_back({{"x", x}, {"y", y}});
  return out;
}

TEST(V2AreaPoints, ParameterTexts) {
  struct Case {
    const char* what;
    Points points;
    std::string text;
  };
  // Each coordinate is limited to 0..1, multiplied by 100 and rounded. In the last case 0.375
  // gives 37.5 and then 38, 0.994 gives 99, 0.005 gives 0.5 and then 1, while 1.4 and -0.2 end at
  // 100 and 0. All six slots are written, so a shorter polygon also overwrites the camera's old
  // extra points.
  const std::vector<Case> cases{
      {"the default polygon", v2_area::defaultPolygon(),
       "area_x_1=0&area_y_1=0&area_x_2=0&area_y_2=100&area_x_3=100&area_y_3=100&area_x_4=100&area_y_4=0&"
       "area_x_5=0&area_y_5=0&area_x_6=0&area_y_6=0"},
      {"three points: 4 to 6 as 0", {{0.1, 0.2}, {0.9, 0.2}, {0.5, 0.8}},
       "area_x_1=10&area_y_1=20&area_x_2=90&area_y_2=20&area_x_3=50&area_y_3=80&area_x_4=0&area_y_4=0&"
       "area_x_5=0&area_y_5=0&area_x_6=0&area_y_6=0"},
      {"halves away from zero, out of range clamped", {{0.125, 0.375}, {1.4, -0.2}, {0.994, 0.005}},
       "area_x_1=13&area_y_1=38&area_x_2=100&area_y_2=0&area_x_3=99&area_y_3=1&area_x_4=0&area_y_4=0&"
       "area_x_5=0&area_y_5=0&area_x_6=0&area_y_6=0"},
  };
  for (const auto& c : cases) EXPECT_EQ(v2_area::buildParams(c.points), c.text) << c.what;
}

TEST(V2AreaPoints, StoredAnchorsReadAsFractionsOrPercentages) {
  struct Case {
    const char* what;
    std::vector<model::AnchorPoint> anchors;
    Points points;
  };
  // The form is decided per number and not per point: above 1 it is a percentage, otherwise a
  // fraction. So "50" and "0.5" both give 0.5, and "2" gives 0.02, but "1" is the full edge and
  // not one percent. Fewer than three anchors do not make an area and fall back to the default
  // polygon; a seventh anchor is ignored.
  const std::vector<Case> cases{
      {"none", {}, v2_area::defaultPolygon()},
      {"two", anchors({{"0.5", "0.5"}, {"1", "1"}}), v2_area::defaultPolygon()},
      {"50 and 0.5 are the middle; 1 is the edge", anchors({{"50", "0.5"}, {"1", "1"}, {"0", "100"}}),
       {{0.5, 0.5}, {1, 1}, {0, 1}}},
      {"not a number reads 0; beyond 100 % clamped", anchors({{"abc", ""}, {"150", "-3"}, {"0.25", "75"}}),
       {{0, 0}, {1, 0}, {0.25, 0.75}}},
      {"at most six", anchors({{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"5", "5"}, {"6", "6"}, {"7", "7"}}),
       {{1, 1}, {0.02, 0.02}, {0.03, 0.03}, {0.04, 0.04}, {0.05, 0.05}, {0.06, 0.06}}},
  };
  for (const auto& c : cases) {
    const Points read = v2_area::fromAnchors(c.anchors);
    // The sizes must agree before the loop, which indexes the expected points by the length of the
    // list that was read.
    ASSERT_EQ(read.size(), c.points.size()) << c.what;
    for (size_t i = 0; i < read.size(); ++i) {
      EXPECT_DOUBLE_EQ(read[i].x, c.points[i].x) << c.what << " point " << i;
      EXPECT_DOUBLE_EQ(read[i].y, c.points[i].y) << c.what << " point " << i;
    }
  }
  // Without a device the editor can still start, from the default polygon.
  EXPECT_EQ(v2_area::storedPoints(nullptr, Rule::area), v2_area::defaultPolygon());
}

TEST(V2AreaPoints, ASentPolygonIsStoredWithSixDecimalsAndObserversRedraw) {
  model::DeviceModel device("CAM1", nullptr);
  // The two rules are counted separately, so a change to one that also notifies the observers of
  // the other is noticed.
  int areaNotices = 0;
  int packageNotices = 0;
  auto areaWatch = device.areaNearbyModel.listen([&](const auto&) { ++areaNotices; });
  auto packageWatch = device.areaPackageModel.listen([&](const auto&) { ++packageNotices; });
  ASSERT_FALSE(device.areaNearbyModel.value());

  v2_area::syncPoints(device, Rule::area, {{0.5, 0.25}, {1, 0}, {0.125, 1}});
  ASSERT_TRUE(device.areaNearbyModel.value()) << "a rule is made for the polygon";
  // Fixed six decimals are stored, not the whole percent sent to the camera: 0.125 stays
  // "0.125000" and reads back unchanged on the next check, where 13 percent would not.
  EXPECT_EQ(device.areaNearbyModel.value()->aiDetectionAreaAnchor.value(),
            anchors({{"0.500000", "0.250000"}, {"1.000000", "0.000000"}, {"0.125000", "1.000000"}}));
  EXPECT_EQ(v2_area::storedPoints(&device, Rule::area), (Points{{0.5, 0.25}, {1, 0}, {0.125, 1}}));
  // The rule exists by now, so this call changes it instead of making one. Observers still have to
  // be told, or an open view would keep drawing the old polygon.
  v2_area::syncPoints(device, Rule::area, v2_area::defaultPolygon());
  EXPECT_EQ(areaNotices, 2) << "once when made, once when the kept rule changed";
  EXPECT_EQ(packageNotices, 0);
  EXPECT_EQ(v2_area::storedPoints(&device, Rule::package), v2_area::defaultPolygon()) << "the other rule";

  v2_area::syncPoints(device, Rule::package, {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}});
  EXPECT_EQ(packageNotices, 1);
  EXPECT_EQ(device.areaPackageModel.value()->aiDetectionPackageAnchor.size(), 4u);
}

// Answers renderScene with one new texture each time; counts what it released.
class CountingPlayer final : public IPlayerControl {
 public:
  // Numbers count up from 700, so the n-th scene asked for has texture 699 + n and a test can work
  // out which ids must be released.
  int64_t nextTexture = 700;
  std::vector<std::vector<int64_t>> asked;
  std::vector<int64_t> released;
  QCoro::Task<void> setCurrentMode(int) override { co_return; }
  QCoro::Task<int64_t> renderScene(int playMode, int layoutCode, int64_t source) override {
    // Recorded as play mode, layout code and source, the order in which the live picture test
    // compares them.
    asked.push_back({playMode, layoutCode, source});
    co_return nextTexture++;
  }
  QCoro::Task<void> unregisterScene(int64_t texture, int64_t) override {
    // Repeated releases are kept as separate entries, so releasing a scene twice shows up as a
    // difference.
    released.push_back(texture);
    co_return;
  }
};

class V2AreaEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The locator owns the service and sync_ only borrows it, so the pointer is good for as long
    // as locator_ lives.
    sync_ = &locator_->put<widgets::DeviceVideoSyncService>(std::make_shared<widgets::DeviceVideoSyncService>(), {}, true);
    // The background switch works only for a connected camera, so the tests start from that state.
    device_->connectState.set(model::DeviceConnectState::connected);
  }
  V2AreaEditorDialog& open() {
    dialog_ = std::make_unique<V2AreaEditorDialog>(device_, Rule::area, saving_, &player_, nullptr);
    dialog_->show();
    return *dialog_;
  }
  QPushButton* button(const char* name) { return dialog_->findChild<QPushButton*>(name); }
  QString counter() { return dialog_->findChild<QLabel*>("v2AreaCounter")->text(); }

  testsupport::ScopedGlobalLocator locator_;
  widgets::DeviceVideoSyncService* sync_ = nullptr;
  std::shared_ptr<model::DeviceModel> device_ = std::make_shared<model::DeviceModel>("CAM1", nullptr);
  core::Rx<bool> saving_{false};
  CountingPlayer player_;
  // The dialog holds on to saving_ and player_ above, so it is declared after them and destroyed
  // before them.
  std::unique_ptr<V2AreaEditorDialog> dialog_;
};

TEST_F(V2AreaEditorTest, PointRulesCounterAndClampedDrags) {
  auto& dialog = open();
  EXPECT_EQ(dialog.points(), v2_area::defaultPolygon()) << "no stored rule: the whole frame";
  EXPECT_EQ(counter(), "4/6");
  button("v2AreaAdd")->click();
  // Two additions to the default four reach the upper limit of six, where the button turns itself
  // off.
  button("v2AreaAdd")->click();
  EXPECT_EQ(counter(), "6/6");
  EXPECT_EQ(dialog.points().back(), (Point{0.5, 0.5})) << "a new point is the centre, at the end";
  EXPECT_FALSE(button("v2AreaAdd")->isEnabled());
  // Three clicks go from 6 to 3 points; the fourth meets a disabled button and does nothing, which
  // tests the lower limit as well.
  for (int i = 0; i < 4; ++i) button("v2AreaRemove")->click();
  EXPECT_EQ(counter(), "3/6");
  EXPECT_FALSE(button("v2AreaRemove")->isEnabled());
  EXPECT_EQ(dialog.points(), (Points{{0, 0}, {0, 1}, {1, 1}})) << "remove drops the last point";

  // Drags are the delta over the picture's size, each coordinate kept in 0..1.
  auto& canvas = dialog.canvas();
  const QRect picture = canvas.pictureRect();
  EXPECT_EQ(picture.width(), V2AreaEditorDialog::kContentWidth);
  // The picture is always 16:9 of the fixed width, worked out in whole pixels, so the expected
  // height uses the same integer division.
  EXPECT_EQ(picture.height(), V2AreaEditorDialog::kContentWidth * 9 / 16);
  // Handle 2 is the corner (1,1): minus a quarter of the width and half of the height gives (0.75,
  // 0.5).
  canvas.dragHandle(2, {-picture.width() / 4.0, -picture.height() / 2.0});
  EXPECT_EQ(dialog.points()[2], (Point{0.75, 0.5}));
  canvas.dragHandle(0, {-50, -50});
  EXPECT_EQ(dialog.points()[0], (Point{0, 0})) << "clamped at the top left";
  // A real mouse drag on the numbered handle.
  auto* handle = canvas.findChild<QWidget*>("v2AreaHandle2");
  // Widget names count from 1 and points() from 0, so v2AreaHandle2 moves points()[1], which
  // starts at (0,1).
  ASSERT_TRUE(handle);
  QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 10));
  // Half the width to the right and a full height down: x goes from 0 to about 0.5, y would become
  // 2 and is held at 1. The tolerance on x covers the half width being cut to a whole pixel.
  QTest::mouseMove(handle, QPoint(10 + picture.width() / 2, 10 + picture.height()));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10 + picture.width() / 2, 10 + picture.height()));
  EXPECT_NEAR(dialog.points()[1].x, 0.5, 0.01);
  EXPECT_EQ(dialog.points()[1].y, 1.0) << "clamped at the bottom";

  button("v2AreaReset")->click();
  EXPECT_EQ(dialog.points(), v2_area::defaultPolygon());
  // Reset goes from three points back to four, so removing must be possible again.
  EXPECT_TRUE(button("v2AreaRemove")->isEnabled());
}

TEST_F(V2AreaEditorTest, ARefusedSaveKeepsTheDialogAndTheUsersPolygon) {
  // No settings provider is registered: the save counts as refused.
  auto& dialog = open();
  button("v2AreaRemove")->click();
  // The save is started as a coroutine and not through the button, so the test has to wait for its
  // end through the saving flag.
  core::launch(dialog._save(), "test");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.saving(); }, 3000));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.points().size(), 3u);
  // This flag belongs to the caller of the dialog and not to the dialog; left raised, it would
  // keep the caller busy after a failed save.
  EXPECT_FALSE(saving_.value()) << "the owner's busy flag is lowered";
  EXPECT_FALSE(device_->areaNearbyModel.value()) << "nothing stored";
  EXPECT_TRUE(button("v2AreaSave")->isEnabled());
}

TEST_F(V2AreaEditorTest, TheLivePictureIsReusedAndOnlyTheDialogsSceneIsReleased) {
  // Stands for a live picture already playing for this camera under 2031. The dialog must take
  // this source for its own scene.
  sync_->deviceIdToVideoMapLivePlay.put("CAM1", {2031});
  auto& dialog = open();
  dialog.findChild<QAbstractButton*>("v2AreaBackgroundSwitch")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.background().sceneTextureId() == 700; }, 3000));
  EXPECT_EQ(player_.asked, (std::vector<std::vector<int64_t>>{{0, 0, 2031}})) << "channel 0, no question";

  // The camera goes off line: the switch goes off and the scene is released.
  device_->connectState.set(model::DeviceConnectState::disconnect);
  // The list must be exactly 700: the scene made for the dialog is released, the live source 2031
  // is not.
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.released == std::vector<int64_t>{700}; }, 3000));
  EXPECT_FALSE(dialog.background().enabled());
  EXPECT_TRUE(dialog.findChild<QLabel*>("v2AreaBackgroundOffline")->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.findChild<QAbstractButton*>("v2AreaBackgroundSwitch")->isEnabled());

  // Coming back on line does not switch the picture on again; the user has to press the switch.
  device_->connectState.set(model::DeviceConnectState::connected);
  dialog.findChild<QAbstractButton*>("v2AreaBackgroundSwitch")->click();
  // Accepts any id above 700, since the exact number depends on how many scenes were asked for.
  // With no scene yet the value counts as 0 and the wait goes on.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.background().sceneTextureId().value_or(0) > 700; }, 3000));
  dialog.reject();
  // Every scene the dialog was given is released, and only those.
  std::vector<int64_t> made;
  // Rebuilds the ids from the number of requests, because the player gave them out one by one from
  // 700.
  for (size_t i = 0; i < player_.asked.size(); ++i) made.push_back(700 + static_cast<int64_t>(i));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto released = player_.released;
        // A sorted copy is compared, as the order of release does not matter. Equality still rules
        // out a leaked scene, a double release and a foreign id.
        std::sort(released.begin(), released.end());
        return released == made;
      },
      3000))
      << "closing releases the dialog's scene";
  for (const auto& ask : player_.asked) EXPECT_EQ(ask, (std::vector<int64_t>{0, 0, 2031}));
}

}  // namespace
}  // namespace pages::v2_area_editor_test
