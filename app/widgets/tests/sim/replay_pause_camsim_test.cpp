// A device-recording page left in the background, with the real player: two camsim
// cameras' card recordings play in record cells of the video grid (the player's card
// replay), a third camera plays live beside them. The service's off-page timer runs on
// the system clock; the page's controller is a test role that pauses and resumes the
// card replays through the player, as the device-recording page does. Screenshots of
// the grids before the pause, paused and resumed are kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "camsim_shot_support.h"
#include "card_listing.h"
#include "core/scoped_locator.h"
#include "desk_player/desk_player_plugin_c_api.h"
#include "engine/engine.h"
#include "engine/event_stream.h"
#include "model/view_model/device_model.h"
#include "picture_change.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/player_event_channels.h"
#include "video_grid/cell_overlay.h"
#include "video_grid/video_cell.h"
#include "video_grid/video_grid_demo.h"
#include "widget_grab.h"
#include "widgets/services/device_video_sync_service.h"
#include "widgets/services/replay_pause_control.h"

namespace widgets {
namespace replay_pause_camsim_test {

using engine::EncodableList;
using engine::EncodableValue;
using player_binding::AppPlayerDesktop;
using namespace video_grid::camsim_shots;

// A camera whose card holds one recording of 40 s on 2026-12-17.
nlohmann::json cardCamera(const std::string& id) {
  return {{"id", id},
          {"password", "pw"},
          {"card", {{"files", {{{"start", "20261217102000"}, {"type", 1}, {"frames", 600}}}}}}};
}

// The device-recording page's controller as the service sees it: its selection, and
// pause and resume through the player's record mode for every cell of the device.
class PlayerReplayPage final : public IReplayPauseControl {
 public:
  PlayerReplayPage(DeviceVideoSyncService& sync, AppPlayerDesktop& player) : sync_(sync), player_(player) {}
  std::vector<std::shared_ptr<model::DeviceModel>> selected;
  std::map<std::string, int64_t> handles;  // device id → client handle
  std::vector<std::pair<std::string, bool>> calls;

  std::vector<std::shared_ptr<model::DeviceModel>> selectedDevices() const override { return selected; }
  QCoro::Task<void> switchPauseSingleDevice(std::string deviceId, bool play) override {
    calls.emplace_back(deviceId, play);
    const auto* keys = sync_.deviceIdToVideoMapRplay.find(deviceId);
    const auto handle = handles.find(deviceId);
    if (!keys || handle == handles.end()) co_return;
    for (int64_t key : *keys) {
      if (key <= 0) continue;
      const player_binding::PlayerReply answer = co_await player_.setPause(handle->second, 1, !play, -1);
      if (!answer.ok()) throw std::runtime_error("setPause failed for " + deviceId);
    }
  }

 private:
  DeviceVideoSyncService& sync_;
  AppPlayerDesktop& player_;
};

// Grabs of the window: the cells whose pictures changed between two grabs.
struct Grabs {
  QWidget* window;
  std::vector<QRect> cells;  // in window coordinates: record cells 0 and 1, then the live cell
  QImage grab() const { return window->grab().toImage(); }
  std::vector<int> still(const QImage& a, const QImage& b) const { return demo_e2e::stillCells(a, b, cells); }
  // Whether each cell moved within a couple of seconds (a few tries of grabs 400 ms apart).
  std::vector<bool> moving() const {
    std::vector<bool> moved(cells.size(), false);
    for (int attempt = 0; attempt < 6; ++attempt) {
      const QImage a = grab();
      pump(400);
      const QImage b = grab();
      std::vector<int> stillNow = still(a, b);
      for (size_t i = 0; i < cells.size(); ++i)
        if (std::find(stillNow.begin(), stillNow.end(), static_cast<int>(i)) == stillNow.end()) moved[i] = true;
    }
    return moved;
  }
};

TEST(ReplayPauseCamsimTest, ARecordPageLeftTenSecondsFreezesItsCellsUntilResumedWhileLivePlaysOn) {
  QTemporaryDir configHome;
  if (!useTestDisplay(configHome)) GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
  auto* engine = new engine::Engine();  // never torn down: main ends with _Exit
  DeskPlayerPluginCApiRegisterWithRegistrar(engine->GetRegistrarForPlugin("DeskPlayerPluginCApi")->ref());
  platform::setPlatformMessenger(engine->app_messenger());
  AppPlayerDesktop& player = AppPlayerDesktop::instance();
  const std::string appDir = QCoreApplication::applicationDirPath().toStdString();
  ASSERT_TRUE(player_binding::isTrue(QCoro::waitFor(player.initialOBS(appDir, 1.0, "", "", 64, 16, 16))));
  (void)QCoro::waitFor(player.updateUserInfo(engine::EncodableMap{{EncodableValue("id"), EncodableValue("u1")}}));

  std::vector<EncodableValue> events;
  auto liveEvents = player_binding::subscribePlayerEvents(player_binding::kLivePlayerEvents,
                                                          [&](const EncodableValue& e) { events.push_back(e); });
  auto recordEvents = player_binding::subscribePlayerEvents(player_binding::kRecordPlayerEvents,
                                                            [&](const EncodableValue& e) { events.push_back(e); });
  ASSERT_TRUE(liveEvents && recordEvents);
  // The texture of the first event `name` of the handle.
  auto textureOf = [&](int64_t handle, const std::string& name) -> std::optional<int64_t> {
    for (const EncodableValue& e : events) {
      const auto* list = e.GetIf<EncodableList>();
      if (list && list->size() >= 3 && (*list)[0].LongValue() == handle && std::get<std::string>((*list)[1]) == name)
        return (*list)[2].LongValue();
    }
    return std::nullopt;
  };

  std::string error;
  auto camsim = testsupport::CamsimFixture::start(
      {{"devices", {cardCamera("CAM1"), cardCamera("CAM2"), camera("CAM3")}}}, &error);
  ASSERT_TRUE(camsim) << error;

  testsupport::ScopedGlobalLocator locator;
  auto& sync = locator->put<DeviceVideoSyncService>(std::make_shared<DeviceVideoSyncService>(), {}, true);
  auto page = std::make_shared<PlayerReplayPage>(sync, player);
  locator->put<IReplayPauseControl>(page, IReplayPauseControl::kRecordPageTag);

  // Live play of CAM3 (the live page plays on behind the replay page).
  const int64_t liveHandle = connect(*camsim, "CAM3");
  ASSERT_TRUE(player_binding::isTrue(QCoro::waitFor(player.livePlay(liveHandle, {0}))));
  ASSERT_TRUE(waitUntil([&] { return textureOf(liveHandle, "LivePlayOK").has_value(); }));
  const int64_t liveTexture = *textureOf(liveHandle, "LivePlayOK");
  sync.deviceIdToVideoMapLivePlay.put("CAM3", {liveTexture});
  sync.assignDeviceToVideo(liveTexture, kLivePlayType);

  // The device-recording page in front: both card recordings start in its cells.
  sync.switchPlayMode(DesktopPlayMode::recordPlayMode);
  (void)QCoro::waitFor(player.updateCurrMode(1));
  (void)QCoro::waitFor(player.setLayoutType(1, player_binding::indexOf(LayoutMode::grid2x2)));
  std::vector<int64_t> recordTextures;
  for (const std::string id : {"CAM1", "CAM2"}) {
    const int64_t handle = playertest::ConnectAndLogin(id, camsim->initString(), "pw");
    ASSERT_NE(handle, 0) << id;
    page->handles[id] = handle;
    engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                              {EncodableValue("id"), EncodableValue(id)}};
    (void)QCoro::waitFor(player.updateDeviceInfo(handle, info));
    const auto sizes = playertest::CardSizes(handle, "20261217", 1);
    ASSERT_EQ(sizes.size(), 1u) << id;
    const auto& [name, size] = *sizes.begin();
    ASSERT_TRUE(playertest::SendCgi(handle, "livestream.cgi?streamid=4&filename=" + name + "&"));
    ASSERT_TRUE(player_binding::isTrue(QCoro::waitFor(player.recordPlay(handle, size, 0, 0, 0, name))));
    ASSERT_TRUE(waitUntil([&] { return textureOf(handle, "RecordPlayOK").has_value(); })) << id;
    const int64_t texture = *textureOf(handle, "RecordPlayOK");
    recordTextures.push_back(texture);
    sync.videoToDeviceMap.put(texture, id);
    sync.deviceIdToVideoMapRplay.put(id, {texture});
    ASSERT_TRUE(sync.assignReplayDeviceToVideoAfterSourceSwitch(texture, 0, id, kRecordPlayType));
    page->selected.push_back(std::make_shared<model::DeviceModel>(id, nullptr));
  }

  // The two grids over the service's control states, side by side.
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* records = new video_grid::VideoGridDemo(
      {DesktopPlayMode::recordPlayMode, engine->texture_source(), false,
       [&](video_grid::VideoGridConfig& config) { config.videoControlStates = &sync.replayVideoControlStates; }},
      &window);
  auto* live = new video_grid::VideoGridDemo(
      {DesktopPlayMode::livePlayMode, engine->texture_source(), false,
       [&](video_grid::VideoGridConfig& config) { config.videoControlStates = &sync.liveVideoControlStates; }},
      &window);
  // Both pages are composed by the player, each grid over its page texture.
  const core::Result<int64_t> recordPage =
      QCoro::waitFor(player.renderScene(1, player_binding::indexOf(LayoutMode::grid2x2), std::nullopt));
  const core::Result<int64_t> livePage =
      QCoro::waitFor(player.renderRegisterScene2(player_binding::indexOf(LayoutMode::single), 0));
  ASSERT_TRUE(recordPage.ok() && *recordPage.value > 0);
  ASSERT_TRUE(livePage.ok() && *livePage.value > 0);
  records->grid()->isPerformance.set(true);
  records->pageTextures[0] = *recordPage.value;
  live->grid()->isPerformance.set(true);
  live->pageTextures[0] = *livePage.value;
  records->textureIds.assign({recordTextures[0], recordTextures[1], 0, 0});
  records->titles = {{recordTextures[0], QStringLiteral("CAM1")}, {recordTextures[1], QStringLiteral("CAM2")}};
  live->layoutMode.set(LayoutMode::single);
  live->textureIds.assign({liveTexture});
  live->titles = {{liveTexture, QStringLiteral("CAM3")}};
  row->addWidget(records, 2);
  row->addWidget(live, 1);
  window.resize(1440, 540);
  window.show();
  pump(1500);

  Grabs grabs{&window, {}};
  for (auto [grid, position] : {std::pair{records, 0}, std::pair{records, 1}, std::pair{live, 0}}) {
    const QRect cell = grid->grid()->cellAtPosition(position)->geometry();
    // The upper middle of the picture: clear of the title and of the control bar.
    grabs.cells.push_back(
        QRect(grid->mapTo(&window, cell.topLeft()), cell.size())
            .adjusted(cell.width() / 6, cell.height() / 5, -cell.width() / 6, -cell.height() * 2 / 5));
  }
  auto playButton = [&](int position) {
    return records->grid()->cellAtPosition(position)->overlay()->button(video_grid::ControlButton::playPause);
  };

  EXPECT_EQ(grabs.moving(), (std::vector<bool>{true, true, true})) << "both recordings and the live camera play";
  testsupport::grabWidgetPng(&window, QStringLiteral("replay_pause_before"));

  // The user leaves for the live page (the home page switches the player's mode too);
  // 10 s later both recordings are paused.
  sync.switchPlayMode(DesktopPlayMode::livePlayMode);
  (void)QCoro::waitFor(player.updateCurrMode(0));
  pump(9000);
  EXPECT_TRUE(page->calls.empty());
  ASSERT_TRUE(waitUntil([&] { return page->calls.size() == 2; }, 3));
  pump(1000);  // the pause reaches the replays
  const QImage first = grabs.grab();
  pump(400);
  const QImage middle = grabs.grab();
  pump(600);
  const QImage last = grabs.grab();
  EXPECT_EQ(grabs.still(first, middle), (std::vector<int>{0, 1})) << "the recordings are frozen, live moves";
  EXPECT_EQ(grabs.still(first, last), (std::vector<int>{0, 1}));
  testsupport::grabWidgetPng(&window, QStringLiteral("replay_pause_paused"));
  for (int position : {0, 1}) {
    ASSERT_NE(playButton(position), nullptr) << "a paused cell shows its controls";
    EXPECT_TRUE(playButton(position)->isVisible());
    EXPECT_EQ(playButton(position)->icon(), video_grid::Icon::play) << "it offers to play";
  }
  EXPECT_TRUE(sync.getVideoControlState(kLivePlayType, liveTexture)->isPlaying.value());

  // Back on the page: the prompt offers the two devices, and its play button resumes them.
  (void)QCoro::waitFor(player.updateCurrMode(1));
  sync.switchPlayMode(DesktopPlayMode::recordPlayMode);
  EXPECT_TRUE(sync.shouldShowAutoResumePrompt(DesktopPlayMode::recordPlayMode));
  EXPECT_EQ(sync.getAutoPausedDeviceCount(DesktopPlayMode::recordPlayMode), 2);
  sync.resumeAutoPausedDevices(DesktopPlayMode::recordPlayMode);
  EXPECT_FALSE(sync.shouldShowAutoResumePrompt(DesktopPlayMode::recordPlayMode));
  pump(500);
  EXPECT_EQ(grabs.moving(), (std::vector<bool>{true, true, true})) << "the recordings move again";
  testsupport::grabWidgetPng(&window, QStringLiteral("replay_pause_resumed"));
  for (int position : {0, 1}) {
    EXPECT_TRUE(sync.getVideoControlState(kRecordPlayType, recordTextures[size_t(position)])->isPlaying.value());
    if (playButton(position)) {
      EXPECT_EQ(playButton(position)->icon(), video_grid::Icon::pause);
    }
  }

  for (const auto& [id, handle] : page->handles) (void)QCoro::waitFor(player.quitRecordPlay(handle, std::nullopt));
  (void)QCoro::waitFor(player.quitLivePlay(liveHandle));
  platform::setPlatformMessenger(nullptr);
}

}  // namespace replay_pause_camsim_test
}  // namespace widgets
