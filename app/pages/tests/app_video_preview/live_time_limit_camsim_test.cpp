// The live time limit, reconnects and play all against camsim with the real sessions
// and the real player library under the test display: a SIM camera counts down and
// times out on a fake clock, continues in its cell and finishes without a second
// stop; a dropped session plays again in its cell; play all connects unconnected
// cameras four at a time and starts each (also when the list built the camera's entry
// again while it connected), and stop all during the batch leaves nothing playing.
#include <gtest/gtest.h>

#include <utility>

#include <QCoreApplication>
#include <QCoroTask>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "await_task.h"
#include "live_camsim_suite.h"
#include "core/coro.h"
#include "core/fake_clock.h"
#include "desk_player/desk_player_plugin_c_api.h"
#include "device/app_p2p_api/app_p2p_api.h"
#include "device/camera_device/camera_device.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/scoped_device_state.h"
#include "engine/engine.h"
#include "live_logic_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "model_list_device_provider.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/views/right/the_right_context.h"
#include "probe_figures.h"
#include "p2p_bridge/p2p_bridge_plugin_c_api.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
#include "qt_main_thread_runner.h"
#include "stores/device_manager.h"
#include "video_grid/video_grid_demo.h"
#include "widget_grab.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::live_logic_test {
namespace {

using namespace std::chrono_literals;
using model::DeviceConnectState;
using widgets::DeviceVideoSyncService;

const std::string kStreamStop = "livestream.cgi?streamid=16&substream=0&";
constexpr const char* kStreamStart = "livestream.cgi?streamid=10&";

nlohmann::json timedCamera(const std::string& id, int connectDelayMs = 0) {
  nlohmann::json device = {{"id", id}, {"password", "pw"}, {"media", {{"width", 320}, {"height", 180}, {"fps", 10}}}};
  if (connectDelayMs > 0) device["connect_delay_ms"] = connectDelayMs;
  return device;
}

// The device provider's connect over camsim: the model goes connecting, then connected
// and on line once the session logged in. Counts the connects running at once.
class CamsimConnectProvider final : public model::testing::ModelListDeviceProvider {
 public:
  explicit CamsimConnectProvider(std::string initString) : initString_(std::move(initString)) {}
  QCoro::Task<DeviceConnectState> connectDevice(model::ModelPtr model, bool) override {
    if (model->connectState.value() == DeviceConnectState::connected) co_return DeviceConnectState::connected;
    connects.push_back(model->id);
    model->connectState.set(DeviceConnectState::connecting);
    if (answeredAtOnce.contains(model->id)) {
      core::launch(session(model), "camsim session");
      co_return DeviceConnectState::connecting;
    }
    co_await session(model);
    co_return model->connectState.value();
  }
  std::vector<std::string> connects;
  int running = 0;
  int maxRunning = 0;
  // Devices whose connect answers at once and connects afterwards (as one woken up first).
  std::set<std::string> answeredAtOnce;

 private:
  QCoro::Task<void> session(model::ModelPtr model) {
    maxRunning = std::max(maxRunning, ++running);
    auto connecting = connectLiveSession(model->id, initString_);
    const bool ok = co_await std::move(connecting);
    --running;
    model->onLineStatus.set(model::DeviceOnLineState::online);
    model->connectState.set(ok ? DeviceConnectState::connected : DeviceConnectState::offline);
  }
  std::string initString_;
};

class LiveTimeLimitCamsimTest : public LiveCamsimSuite {
 protected:
  static void SetUpTestSuite() {
    std::vector<nlohmann::json> devices = {timedCamera("SIM1"), timedCamera("CAM2")};
    for (int i = 0; i < 20; ++i) devices.push_back(timedCamera("ALL" + std::to_string(i), 400));
    devices.push_back(timedCamera("REBUILT", 400));
    for (const char* id : {"STALL", "MOVE"}) devices.push_back(timedCamera(id));
    startWorld(devices);
  }

  void SetUp() override {
    LiveCamsimSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    provider_ = std::make_shared<CamsimConnectProvider>(camsim_->initString());
    core::Locator::global().put<model::IDeviceProvider>(provider_);
    auto sync = std::make_shared<DeviceVideoSyncService>();
    sync->appdir = QCoreApplication::applicationDirPath();
    core::Locator::global().put<DeviceVideoSyncService>(sync, {}, true);
    livePageSync = sync;
    QTest::qWait(20);
  }

  AppVideoPreviewLogic& startPage() {
    auto& controller = world.makeController(&player_binding::AppPlayerDesktop::instance());
    EXPECT_TRUE(testsupport::awaitTaskVoid(controller.initialise()));
    EXPECT_TRUE(controller.initialised());
    return controller;
  }
  // Lists the device and connects it through the provider.
  bool listAndConnect(const std::string& id) {
    world.listCamera(id);
    auto entry = world.controller->services().devices->getDModelById(id);
    if (!entry) return false;
    return testsupport::awaitTask(provider_->connectDevice(entry->ownDeviceModel(), true)) ==
           DeviceConnectState::connected;
  }
  std::shared_ptr<model::DeviceDesktop> entryOf(const std::string& id) {
    return world.controller->services().devices->getDModelById(id);
  }

  static size_t countOf(const std::string& device, const std::string& text) {
    const auto texts = cgiOf(device);
    return static_cast<size_t>(std::count_if(texts.begin(), texts.end(), [&](const std::string& t) {
      return t.starts_with(text);
    }));
  }
  // A PNG of the page's first grid page as the video panel draws it: the cells'
  // textures, titles and time-limit values.
  void shootGrid(const char* name, const std::map<int, QString>& titles = {}) {
    const auto& state = world.controller->state();
    video_grid::VideoGridDemo demo({player_binding::DesktopPlayMode::livePlayMode, engine_->texture_source(), true});
    demo.layoutMode.set(LayoutMode::grid2x2);
    demo.grid()->isPerformance.set(true);
    demo.pageTextures[0] = state.pageTexture(LayoutMode::grid2x2, 0);
    const auto& ids = state.textureIds.value();
    demo.textureIds.assign(std::vector<int64_t>(ids.begin(), ids.begin() + 4));
    for (const auto& [position, left] : state.livePreviewTimedOut.value()) demo.livePreviewTimedOut.put(position, left);
    for (int id : ids) {
      if (id == -1) continue;
      const auto named = titles.find(std::abs(id));
      demo.titles[std::abs(id)] = named != titles.end() ? named->second : QStringLiteral("SIM1");
    }
    demo.resize(960, 540);
    demo.show();
    QTest::qWait(1500);
    testsupport::grabWidgetPng(&demo, name);
  }
  std::optional<int> countdownAt(int position) const {
    const auto& map = world.controller->state().livePreviewTimedOut.value();
    const auto found = map.find(position);
    return found == map.end() ? std::nullopt : std::optional<int>(found->second);
  }

  std::shared_ptr<CamsimConnectProvider> provider_;
};

TEST_F(LiveTimeLimitCamsimTest, ASimCameraCountsDownTimesOutContinuesInItsCellAndFinishesWithoutASecondStop) {
  ASSERT_TRUE(world.settings->set(kLayoutModeKey, int64_t{1}));  // grid2x2
  auto& controller = startPage();
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().pageTexture(LayoutMode::grid2x2, 0) > 0; }, 5000));
  ASSERT_TRUE(listAndConnect("SIM1"));
  entryOf("SIM1")->ownDevice().simCardCcid.set(std::string("89860000000000000001"));
  ASSERT_TRUE(testsupport::awaitTask(controller.startLivePlay("SIM1")).value_or(false));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) > 1; }, 10000));
  const int texture = cell(0);

  // The tick runs on a fake clock from here on.
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  controller.timeLimit().cancelTimedTimer();
  controller.timeLimit().startTimedTimer();
  clock.advance(589s);
  EXPECT_EQ(countdownAt(0), std::nullopt) << "no countdown before the last ten seconds";
  clock.advance(1s);
  EXPECT_EQ(countdownAt(0), 10) << "written but not shown";
  for (int second = 591; second <= 599; ++second) {
    clock.advance(1s);
    EXPECT_EQ(countdownAt(0), 600 - second) << "second " << second;
    EXPECT_EQ(cell(0), texture);
    if (second == 595) shootGrid("live_time_limit_countdown_5");
  }
  const size_t stopsBefore = countOf("SIM1", kStreamStop);
  clock.advance(1s);
  EXPECT_EQ(countdownAt(0), 0);
  EXPECT_EQ(cell(0), -texture) << "the cell keeps its place";
  ASSERT_EQ(controller.state().livePreviewTimedOutSlots.value().count(0), 1u);
  const LivePreviewTimedOutSlot slot = controller.state().livePreviewTimedOutSlots.value().at(0);
  EXPECT_EQ(slot.deviceId, "SIM1");
  EXPECT_EQ(slot.textureId, texture);
  EXPECT_EQ(slot.title, entryOf("SIM1")->getName(0)) << "the title the cell showed";
  EXPECT_FALSE(slot.title.empty());
  EXPECT_FALSE(controller.state().isPlayings.at("SIM1"));
  clock.advance(20ms);  // the stop lets the frame finish first
  ASSERT_TRUE(QTest::qWaitFor([&] { return countOf("SIM1", kStreamStop) == stopsBefore + 1; }, 5000))
      << "camsim gets the stream stop";
  // The cell keeps the broken texture until the player withdraws it; then it is free
  // (-1) and only its timed-out record holds the place for "继续播放".
  EXPECT_TRUE(cell(0) == -texture || cell(0) == -1) << cell(0);
  EXPECT_EQ(controller.state().livePreviewTimedOutSlots.value().count(0), 1u) << "the timed-out record stays";
  shootGrid("live_time_limit_timed_out");

  // "继续播放": the device plays again in the same cell.
  const size_t startsBefore = countOf("SIM1", kStreamStart);
  ASSERT_TRUE(testsupport::awaitTask(controller.timeLimit().continueTimedOutLivePlay(0)).value_or(false));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) > 1; }, 10000));
  EXPECT_EQ(countOf("SIM1", kStreamStart), startsBefore + 1);
  EXPECT_TRUE(controller.state().livePreviewTimedOutSlots.value().empty());
  EXPECT_EQ(std::count_if(controller.state().textureIds.value().begin(), controller.state().textureIds.value().end(),
                          [](int value) { return value != -1; }),
            1)
      << "no second cell";
  EXPECT_EQ(controller.state().simTimedTimes.at("SIM1"), 600) << "the start restores the full limit";

  // A second time-out, then "结束播放": the cell empties and no second stop is sent.
  clock.advance(600s);
  ASSERT_EQ(controller.state().livePreviewTimedOutSlots.value().count(0), 1u);
  clock.advance(20ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return countOf("SIM1", kStreamStop) == stopsBefore + 2; }, 5000));
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.timeLimit().finishTimedOutLivePlay(0)));
  EXPECT_EQ(cell(0), -1);
  EXPECT_TRUE(controller.state().livePreviewTimedOutSlots.value().empty());
  EXPECT_TRUE(controller.state().livePreviewTimedOut.value().empty());
  EXPECT_FALSE(controller.timeLimit().hasTimedOutCleanupTask("SIM1"));
  QTest::qWait(500);
  EXPECT_EQ(countOf("SIM1", kStreamStop), stopsBefore + 2) << "finishing after the stop sends no second stop";
}

TEST_F(LiveTimeLimitCamsimTest, ADroppedSessionReconnectsAndPlaysAgainInTheSameCell) {
  auto& controller = startPage();
  ASSERT_TRUE(listAndConnect("CAM2"));
  ASSERT_TRUE(testsupport::awaitTask(controller.startLivePlay("CAM2", LiveStartOptions{.fixedChannelPositions =
                                                                                          std::vector<int>{3}}))
                  .value_or(false));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(3) > 1; }, 10000));
  const int texture = cell(3);
  const size_t starts = countOf("CAM2", kStreamStart);
  auto entry = entryOf("CAM2");
  ASSERT_EQ(entry->tasks().connected.size(), 1u) << "the restart task";
  ASSERT_EQ(entry->tasks().disconnected.size(), 1u) << "the reconnect task";

  ASSERT_TRUE(camsim_->control({{"cmd", "close_sessions"}, {"device", "CAM2"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(3) == -texture; }, 10000)) << "the broken cell keeps its place";
  // The device list sees the dropped session.
  entry->ownDevice().connectState.set(DeviceConnectState::disconnect);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(3) > 1 && cell(3) != texture; }, 15000))
      << "it plays again in the same cell";
  EXPECT_EQ(countOf("CAM2", kStreamStart), starts + 1);
  EXPECT_EQ(provider_->connects.size(), 2u) << "one reconnect";
  EXPECT_TRUE(controller.reconnect().pendingLiveReconnectDeviceIds().empty());
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.stopLivePlay("CAM2")));
  EXPECT_TRUE(entry->tasks().connected.empty()) << "a stop removes the reconnect tasks";
  EXPECT_TRUE(entry->tasks().disconnected.empty());
}

// A camera whose device stops sending while its session stays up: its cell shows the
// broken state after the player's ten seconds without a picture and the page starts
// its stream again; the camera beside it plays on. Once the device sends again the
// picture comes back in the same cell without a click.
TEST_F(LiveTimeLimitCamsimTest, AStalledCameraAmongMovingOnesBreaksDownAndPlaysAgainOnceItsDeviceSends) {
  ASSERT_TRUE(world.settings->set(kLayoutModeKey, int64_t{1}));  // grid2x2, as the screenshots show it
  auto& controller = startPage();
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().pageTexture(LayoutMode::grid2x2, 0) > 0; }, 5000));
  int position = 0;
  for (const char* id : {"STALL", "MOVE"}) {
    ASSERT_TRUE(listAndConnect(id));
    ASSERT_TRUE(testsupport::awaitTask(controller.startLivePlay(
                                           id, LiveStartOptions{.fixedChannelPositions = std::vector<int>{position}}))
                    .value_or(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(position) > 1; }, 10000));
    ++position;
  }
  const int stalled = cell(0);
  const int moving = cell(1);
  const size_t starts = countOf("STALL", kStreamStart);

  const testsupport::ProbeFigures stall("stalled_stream");  // to the broken cell
  ASSERT_TRUE(camsim_->control({{"cmd", "stall_media"}, {"device", "STALL"}, {"state", "stall"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) == -stalled; }, 16000)) << "the broken cell keeps its place";
  stall.answered();
  EXPECT_EQ(cell(1), moving) << "the other camera plays on";
  EXPECT_TRUE(controller.state().cells.isRetainedMainPreviewPosition("STALL", 0, 0));
  TheRightContext list;
  list.cells = livePageSync.get();
  EXPECT_FALSE(list.isPlaying("STALL")) << "its row no longer says it is watched";
  EXPECT_TRUE(list.isPlaying("MOVE"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return countOf("STALL", kStreamStart) > starts; }, 5000))
      << "the page starts the stream again";
  EXPECT_EQ(provider_->connects.size(), 2u) << "over the session it has: no new connection";
  EXPECT_EQ(cell(0), -stalled) << "no picture while the device holds back";
  shootGrid("live_stalled_camera", {{stalled, QStringLiteral("STALL")}, {moving, QStringLiteral("MOVE")}});

  const testsupport::ProbeFigures resume("stalled_stream_resume");  // to a new picture in the same cell
  ASSERT_TRUE(camsim_->control({{"cmd", "stall_media"}, {"device", "STALL"}, {"state", "resume"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) > 1; }, 15000)) << "it plays again in the same cell";
  resume.answered();
  EXPECT_NE(cell(0), stalled);
  EXPECT_EQ(cell(1), moving);
  EXPECT_TRUE(controller.reconnect().pendingLiveReconnectDeviceIds().empty());
  EXPECT_TRUE(list.isPlaying("STALL")) << "watched again";
  shootGrid("live_stalled_camera_back", {{cell(0), QStringLiteral("STALL")}, {moving, QStringLiteral("MOVE")}});
  for (const char* id : {"STALL", "MOVE"}) ASSERT_TRUE(testsupport::awaitTaskVoid(controller.stopLivePlay(id)));
}

// The account's devices with one entry per device, which `buildAgain` replaces by a new
// entry over the same device model the way the device list does on each reload: the new
// entry takes the waiting tasks over and the old one goes.
class RebuildingDirectory final : public LiveDeviceDirectory {
 public:
  std::vector<std::shared_ptr<model::DeviceDesktop>> desktopDevices() override {
    std::vector<std::shared_ptr<model::DeviceDesktop>> list;
    for (const auto& entry : stores::DeviceManager::getInstance().getDeviceList())
      if (auto wrapper = getDModelById(entry->id())) list.push_back(std::move(wrapper));
    // A reload right after the caller read the list: what it holds is no longer listed.
    if (!rebuildAfterRead.empty()) buildAgain(std::exchange(rebuildAfterRead, {}));
    return list;
  }
  std::shared_ptr<model::DeviceDesktop> getDModelById(const std::string& id) override {
    auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(id);
    if (!info) return nullptr;
    auto& wrapper = wrappers_[id];
    if (!wrapper) wrapper = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>(id, info));
    return wrapper;
  }
  void buildAgain(const std::string& id) {
    auto& wrapper = wrappers_[id];
    auto fresh = std::make_shared<model::DeviceDesktop>(wrapper->ownDeviceModel());
    fresh->takeTasksFrom(*wrapper);
    wrapper = std::move(fresh);
  }
  std::string rebuildAfterRead;

 private:
  std::map<std::string, std::shared_ptr<model::DeviceDesktop>> wrappers_;
};

// Play all over a list that is built again while its start waits (the NVR channel-count
// reload right after sign-in does so): before the device's turn, or while it connects.
enum class Reload { beforeItsTurn, whileItConnects };

class PlayAllReloadTest : public LiveTimeLimitCamsimTest {
 protected:
  void playAllOverAReload(Reload moment);
};

void PlayAllReloadTest::playAllOverAReload(Reload moment) {
  const size_t startsBefore = countOf("REBUILT", kStreamStart);  // the suite's camsim keeps the other case's
  provider_->answeredAtOnce.insert("REBUILT");
  auto directory = std::make_shared<RebuildingDirectory>();
  auto& controller = world.makeController(&player_binding::AppPlayerDesktop::instance(), directory);
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.initialise()));
  world.listCamera("REBUILT");
  const auto listed = directory->getDModelById("REBUILT");
  if (moment == Reload::beforeItsTurn) directory->rebuildAfterRead = "REBUILT";  // right after play all read it
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.reconnect().switchAllLivePlay(true)));
  if (moment == Reload::whileItConnects) {
    ASSERT_EQ(listed->tasks().connected.size(), 1u) << "the start waits for the connection";
    directory->buildAgain("REBUILT");  // while the camera connects (400 ms)
  }
  ASSERT_NE(directory->getDModelById("REBUILT"), listed);
  EXPECT_TRUE(listed->tasks().connected.empty()) << "nothing waits on the entry that left the list";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& ids = controller.state().textureIds.value();
        return std::any_of(ids.begin(), ids.end(), [](int value) { return value > 1; });
      },
      15000))
      << "the camera plays once connected";
  EXPECT_EQ(countOf("REBUILT", kStreamStart) - startsBefore, 1u);
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.reconnect().switchAllLivePlay(false)));
}

TEST_F(PlayAllReloadTest, StartsADeviceWhoseEntryWasBuiltAgainWhileItConnected) {
  playAllOverAReload(Reload::whileItConnects);
}

TEST_F(PlayAllReloadTest, StartsADeviceWhoseEntryWasBuiltAgainBeforeItsTurn) {
  playAllOverAReload(Reload::beforeItsTurn);
}

TEST_F(LiveTimeLimitCamsimTest, PlayAllConnectsFourAtATimeAndStartsEachOnceConnected) {
  auto& controller = startPage();
  std::vector<std::string> ids;
  for (int i = 0; i < 10; ++i) {
    ids.push_back("ALL" + std::to_string(i));
    world.listCamera(ids.back());
  }
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.reconnect().switchAllLivePlay(true)));
  EXPECT_EQ(controller.reconnect().backgroundConnectionCount(), 4u) << "four connect at first";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return std::count_if(controller.state().textureIds.value().begin(), controller.state().textureIds.value().end(),
                             [](int value) { return value > 1; }) == 10;
      },
      30000))
      << "every device plays once connected";
  EXPECT_EQ(provider_->maxRunning, 4);
  EXPECT_EQ(provider_->connects.size(), 10u) << "each device connected once";
  for (const auto& id : ids) EXPECT_EQ(countOf(id, kStreamStart), 1u) << id << " started once";
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.reconnect().switchAllLivePlay(false)));
  EXPECT_EQ(controller.state().textureIds.value(), std::vector<int>(64, -1));
  EXPECT_FALSE(controller.timeLimit().timedTimerActive()) << "stop all ends the tick";
}

TEST_F(LiveTimeLimitCamsimTest, StopAllDuringTheBatchLeavesNothingStartingAfterwards) {
  auto& controller = startPage();
  std::vector<std::string> ids;
  for (int i = 10; i < 20; ++i) {
    ids.push_back("ALL" + std::to_string(i));
    world.listCamera(ids.back());
  }
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.reconnect().switchAllLivePlay(true)));
  ASSERT_EQ(controller.reconnect().backgroundConnectionCount(), 4u)
      << "the first connections are under way (400 ms each)";
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.reconnect().switchAllLivePlay(false)));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return provider_->running == 0 && controller.reconnect().backgroundConnectionCount() == 0; }, 15000));
  QTest::qWait(1500);  // any late start and its roll-back pass
  EXPECT_EQ(provider_->connects.size(), 4u) << "the waiting devices are never connected";
  EXPECT_EQ(controller.state().textureIds.value(), std::vector<int>(64, -1)) << "nothing plays";
  for (const auto& id : ids) {
    const auto texts = cgiOf(id);
    const auto start = std::find_if(texts.rbegin(), texts.rend(), [](const std::string& t) { return t.starts_with(kStreamStart); });
    if (start == texts.rend()) continue;
    EXPECT_NE(std::find(texts.rbegin(), start, kStreamStop), start) << id << ": a late start is stopped again";
  }
}

}  // namespace
}  // namespace pages::live_logic_test
