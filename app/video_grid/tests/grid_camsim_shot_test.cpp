// The grid over a real live page: the player library with its compositor under the
// test display, four camsim cameras played through the player binding, the page
// texture drawn behind the grid in performance mode, a cell zoomed through the native
// viewport call. Screenshots are kept; the checks are on the pixels of cell regions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "camsim_shot_support.h"
#include "desk_player/desk_player_plugin_c_api.h"
#include "engine/engine.h"
#include "engine/event_stream.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/player_event_channels.h"
#include "video_grid/video_cell.h"
#include "video_grid/video_grid_demo.h"
#include "widget_grab.h"

namespace video_grid {
namespace camsim_shot_test {

using engine::EncodableList;
using engine::EncodableValue;
using player_binding::AppPlayerDesktop;
using namespace camsim_shots;

TEST(GridCamsimShotTest, ALivePageOfFourCamerasLiesUnderTheGridAndZoomsNatively) {
  QTemporaryDir configHome;
  if (!useTestDisplay(configHome)) GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
  // The compositor is never torn down in tests (main ends with _Exit).
  auto* engine = new engine::Engine();
  DeskPlayerPluginCApiRegisterWithRegistrar(engine->GetRegistrarForPlugin("DeskPlayerPluginCApi")->ref());
  platform::setPlatformMessenger(engine->app_messenger());
  AppPlayerDesktop& player = AppPlayerDesktop::instance();
  const std::string appDir = QCoreApplication::applicationDirPath().toStdString();
  ASSERT_TRUE(player_binding::isTrue(QCoro::waitFor(player.initialOBS(appDir, 1.0, "", "", 64, 16, 16))));
  engine::EncodableMap user{{EncodableValue("id"), EncodableValue("u1")}};
  (void)QCoro::waitFor(player.updateUserInfo(user));

  std::vector<EncodableValue> events;
  auto stream = player_binding::subscribePlayerEvents(player_binding::kLivePlayerEvents,
                                                      [&](const EncodableValue& e) { events.push_back(e); });
  ASSERT_NE(stream, nullptr);

  std::string error;
  auto camsim = testsupport::CamsimFixture::start(
      {{"devices", {camera("CAM1"), camera("CAM2"), camera("CAM3"), camera("CAM4")}}}, &error);
  ASSERT_TRUE(camsim) << error;
  std::vector<int64_t> handles;
  for (int i = 0; i < 4; ++i) {
    handles.push_back(connect(*camsim, "CAM" + std::to_string(i + 1)));
    ASSERT_TRUE(player_binding::isTrue(QCoro::waitFor(player.livePlay(handles.back(), {i}))));
  }
  std::map<int64_t, int64_t> textureOf;  // handle → the cell's texture id
  ASSERT_TRUE(waitUntil([&] {
    for (const EncodableValue& e : events) {
      const auto* list = e.GetIf<EncodableList>();
      if (list && list->size() >= 3 && std::get<std::string>((*list)[1]) == "LivePlayOK") {
        textureOf[(*list)[0].LongValue()] = (*list)[2].LongValue();
      }
    }
    return textureOf.size() == 4;
  }));

  const core::Result<int64_t> page = QCoro::waitFor(player.renderRegisterScene2(1, 0));
  ASSERT_TRUE(page.ok());
  ASSERT_GT(*page.value, 0);

  VideoGridDemo demo({DesktopPlayMode::livePlayMode, engine->texture_source()});
  demo.grid()->isPerformance.set(true);
  demo.pageTextures[0] = *page.value;
  std::vector<int64_t> ids;
  for (int i = 0; i < 4; ++i) {
    const int64_t id = textureOf[handles[static_cast<size_t>(i)]];
    ids.push_back(id);
    demo.titles[id] = QStringLiteral("CAM%1 前门").arg(i + 1);
  }
  for (int64_t id : ids) demo.stateOf(id).isPlaying.set(true);
  demo.textureIds.assign(ids);
  demo.selectedVideoItems.assign({1});
  demo.resize(1280, 720);
  demo.show();
  pump(2500);  // pictures reach the page texture

  const QImage shot = demo.grab().toImage();
  testsupport::grabWidgetPng(&demo, "grid_live_2x2_performance");
  for (int p = 0; p < 4; ++p) {
    const QRect cell = demo.grid()->cellAtPosition(p)->geometry();
    const Stats inside = statsOf(shot, cell.adjusted(cell.width() / 8, cell.height() / 4, -cell.width() / 8, -cell.height() / 8));
    EXPECT_GT(inside.spread, 30) << "cell " << p << ": the camera's colour bars (mean " << inside.mean << ")";
    // The picture of the page reaches the grid's border: no dark gap inside the cell's edges.
    const int y = cell.center().y() + cell.height() / 8;
    const QColor justInside = shot.pixelColor(cell.left() + 4, y);
    EXPECT_GT(justInside.red() + justInside.green() + justInside.blue(), 200)
        << "cell " << p << ": the first bar (white) starts at the cell's left edge";
  }
  // The grid's unselected border lies on the page's cell edge.
  const QRect zero = demo.grid()->cellAtPosition(0)->geometry();
  EXPECT_EQ(shot.pixelColor(zero.center().x(), zero.top() + 1), QColor(0x42, 0x42, 0x42));

  // Zoom cell 2 through the native viewport call.
  VideoCell* target = demo.grid()->cellAtPosition(2);
  for (int i = 0; i < 6; ++i) {
    QWheelEvent wheel(QPointF(target->rect().center()), QPointF(target->mapToGlobal(target->rect().center())),
                      QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
  }
  ASSERT_GT(target->state()->displayScale.value(), 1.9);
  pump(2000);
  const QImage zoomed = demo.grab().toImage();
  testsupport::grabWidgetPng(&demo, "grid_live_2x2_zoomed");
  const int zoomedEdges = barEdges(zoomed, target->geometry());
  const int otherEdges = barEdges(zoomed, demo.grid()->cellAtPosition(3)->geometry());
  EXPECT_GE(otherEdges, 6) << "eight bars in an unzoomed cell";
  EXPECT_LE(zoomedEdges, otherEdges - 2) << "the native item of cell 2 is cropped: wider bars";

  for (int64_t handle : handles) (void)QCoro::waitFor(player.quitLivePlay(handle));
  platform::setPlatformMessenger(nullptr);
}

}  // namespace camsim_shot_test
}  // namespace video_grid
