// The grid in normal mode over record cells: the player core with its compositor
// under the test display; frames of camsim cameras pushed by the test through the
// device player's record-frame push give three cells their own device textures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <atomic>
#include <mutex>
#include <thread>

#include "camsim_shot_support.h"
#include "device_player/ruv_device.h"
#include "engine/engine.h"
#include "p2p/app_source.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
#include "plugin/desk_player_plugin.h"
#include "scene/video_layout_manager.h"
#include "video_grid/video_cell.h"
#include "video_grid/video_grid_demo.h"
#include "widget_grab.h"

namespace video_grid {
namespace record_shot_test {

using namespace camsim_shots;
using player_binding::AppPlayerDesktop;

// A device fed with a camera's live frames as record frames.
struct RecordFeed {
  // Used by the feeder thread and released after it has been joined, because members go away once
  // the destructor body has ended.
  std::shared_ptr<device_player::RUVDevice> device;
  app_source_ptr source;
  // Set by the destructor and polled by the feeder thread, hence atomic.
  std::atomic<bool> stop{false};
  std::thread feeder;
  // Guards texture, which the record callback writes and the test thread reads.
  std::mutex mutex;
  // Empty until the first RecordPlayOK event; later events leave the id as it is, so a cell can
  // hold on to it.
  std::optional<int64_t> texture;

  // Builds the chain from a live source to a device. The callback is set before the feeder starts,
  // so the event caused by the first pushed frame cannot be missed.
  RecordFeed(int64_t handle) {
    void* arguments[] = {&handle};
    source = app_source_create(APP_SOURCE_LIVE, arguments, 1, nullptr);
    app_source_start(source.get());
    device = std::make_shared<device_player::RUVDevice>(handle);
    device->SetRecordCallback([this](const std::string& name, int64_t a, int64_t, int32_t, int32_t) {
      // Events arrive outside the test's own flow, so the id is stored under the lock and polled
      // through textureId().
      std::lock_guard<std::mutex> guard(mutex);
      if (name == "RecordPlayOK" && !texture) texture = a;
      return 0;
    });
    feeder = std::thread([this] {
      app_source_frame frame;
      while (!stop) {
        // A positive result means that a frame was read and can be pushed at once; otherwise a 5
        // ms pause keeps the loop from spinning.
        if (app_source_video_read(source.get(), &frame) > 0) {
          (void)device->PushRecordFrame(&frame, 0, 1);
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
      }
    });
  }
  // The flag has to be set before the join, or the loop would not end. Without the join,
  // destroying a running std::thread would terminate the program.
  ~RecordFeed() {
    stop = true;
    feeder.join();
  }
  std::optional<int64_t> textureId() {
    std::lock_guard<std::mutex> guard(mutex);
    return texture;
  }
};

TEST(GridRecordShotTest, ANormalModeRecordGridShowsItsCellsOwnTexturesAndPlaceholders) {
  QTemporaryDir configHome;
  if (!useTestDisplay(configHome)) GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
  auto* engine = new engine::Engine();  // never torn down: main ends with _Exit
  // The canvas has the same 1280 by 720 size as the demo window below.
  player::VideoLayoutManager::GetInstance()->SetCanvas(player::CanvasSettings{1280, 720, 15});
  player::DeskPlayerPlugin::RegisterWithRegistrar(engine->GetRegistrarForPlugin("DeskPlayerPluginCApi"));
  platform::setPlatformMessenger(engine->app_messenger());
  AppPlayerDesktop& player = AppPlayerDesktop::instance();
  const std::string appDir = QCoreApplication::applicationDirPath().toStdString();
  ASSERT_TRUE(player_binding::isTrue(QCoro::waitFor(player.initialOBS(appDir, 1.0, "", "", 64, 16, 16))));
  (void)QCoro::waitFor(player.updateCurrMode(1));
  (void)QCoro::waitFor(player.setLayoutType(1, 4));

  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {camera("CAM1"), camera("CAM2"), camera("CAM3")}}},
                                                  &error);
  ASSERT_TRUE(camsim) << error;
  // Declared after camsim, so when a failed assertion leaves the test early the feeds are
  // destroyed, and their threads joined, before camsim goes.
  std::vector<std::unique_ptr<RecordFeed>> feeds;
  for (int i = 1; i <= 3; ++i) feeds.push_back(std::make_unique<RecordFeed>(connect(*camsim, "CAM" + std::to_string(i))));
  // The ids are dereferenced below without a check, so the test must not go on until the three
  // feeds have reported one.
  ASSERT_TRUE(waitUntil([&] {
    for (auto& feed : feeds) {
      if (!feed->textureId()) return false;
    }
    return true;
  }));

  VideoGridDemo demo({DesktopPlayMode::recordPlayMode, engine->texture_source()});
  demo.layoutMode.set(LayoutMode::grid3x3);
  const int64_t a = *feeds[0]->textureId();
  const int64_t b = *feeds[1]->textureId();
  const int64_t c = *feeds[2]->textureId();
  // A state is found by its texture id, so it can be prepared before the id is put into the list.
  for (int64_t id : {a, b, c}) {
    demo.stateOf(id).isPlaying.set(true);
    demo.stateOf(id).playSpeed.set(1.0);
  }
  // Nine entries fill the 3x3 page. The live textures lie at positions 0, 2 and 4; 0 at position 1
  // stands for no device chosen, and -1500 at position 3 for a lost connection.
  demo.textureIds.assign({a, 0, b, -1500, c, 0, 0, 0, 0});
  demo.selectedVideoItems.assign({2});
  demo.resize(1280, 720);
  demo.show();
  // The feeders keep pushing on their own threads while the event loop runs here, so the cells
  // have pictures by the time of the grab.
  pump(2000);
  const QImage shot = demo.grab().toImage();
  testsupport::grabWidgetPng(&demo, "grid_record_3x3_normal");
  VideoLayoutManager* grid = demo.grid();
  for (int p : {0, 2, 4}) {
    const QRect cell = grid->cellAtPosition(p)->geometry();
    // The sample is the lower half of the cell, 20 pixels in from the sides and the bottom, which
    // keeps the border and anything drawn in the upper half out of the statistics.
    EXPECT_GT(statsOf(shot, cell.adjusted(20, cell.height() / 2, -20, -20)).spread, 30) << "cell " << p;
    EXPECT_GE(barEdges(shot, cell), 6) << "cell " << p;
  }
  EXPECT_EQ(grid->cellAtPosition(1)->placeholderText(), QString::fromUtf8("请选择一个设备"));
  EXPECT_EQ(grid->cellAtPosition(3)->placeholderText(), QString::fromUtf8("连接断开"));
  // The inset of 10 pixels leaves the lighter border out of the mean.
  EXPECT_LT(statsOf(shot, grid->cellAtPosition(5)->geometry().adjusted(10, 10, -10, -10)).mean, 40)
      << "an empty cell is dark";
  const QRect selected = grid->cellAtPosition(2)->geometry();
  EXPECT_EQ(shot.pixelColor(selected.center().x(), selected.top() + 1), QColor(Qt::cyan));

  // Zoom cell 4 in the UI: wider bars there.
  VideoCell* target = grid->cellAtPosition(4);
  // Each step multiplies the scale by 1.12, so six steps give about 1.97 and roughly half of the
  // picture's width stays visible.
  for (int i = 0; i < 6; ++i) {
    QWheelEvent wheel(QPointF(target->rect().center()), QPointF(target->mapToGlobal(target->rect().center())), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
  }
  pump(500);
  const QImage zoomed = demo.grab().toImage();
  testsupport::grabWidgetPng(&demo, "grid_record_3x3_zoomed");
  // Cell 0 of the same grab is the measure, so the check does not depend on an absolute number of
  // bars.
  EXPECT_LE(barEdges(zoomed, target->geometry()), barEdges(zoomed, grid->cellAtPosition(0)->geometry()) - 2);
  // Destroying the feeds joins their threads while the messenger is still set; left to the end of
  // the scope, they would go on pushing frames after it was removed.
  feeds.clear();
  platform::setPlatformMessenger(nullptr);
}

}  // namespace record_shot_test
}  // namespace video_grid
