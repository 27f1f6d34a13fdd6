// Loading, batch connects, the entries' carry-over and the failure path.
#include <gtest/gtest.h>

#include <QDir>

#include "device_list_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/services/startup_services.h"
#include "stores/device_manager.h"
#include "widgets/device_list/device_list_hooks.h"

namespace widgets::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The tests run the list's logic against a scripted provider: its models, connectDelay and
// failLoad shape a load, and its connectLog and calls record what the logic asked for. The logic's
// coroutines are driven on a fake clock by runOnClock(), and advance() then moves time on for work
// that outlives the call. Results are read from logic.state() and from the entries that
// getDModelById() returns. Between them the tests cover a first load, a reload, the selection,
// single connects and a load that fails.
class DeviceListLoadingTest : public DeviceListTest {};

// The connect log as batches: the ids started before the first end of each round.
std::vector<std::vector<std::string>> batchesOf(const std::vector<std::string>& log) {
  std::vector<std::vector<std::string>> batches;
  // Counts the connects now running; a start that finds none running opens a new batch. So start
  // A, start B, end A, start C is one batch of three: a connect that refilled a free place early
  // would show up as a batch that is too large.
  size_t open = 0;
  for (const auto& line : log) {
    if (line.rfind("start ", 0) == 0) {
      if (open == 0) batches.emplace_back();
      batches.back().push_back(line.substr(6));
      ++open;
    } else {
      // Any line that is not a start counts as an end. The count is unsigned, so the log must not
      // have an end without its start.
      --open;
    }
  }
  return batches;
}

TEST_F(DeviceListLoadingTest, ConnectsDroppedCamerasInBatchesOfFourAndNvrsOutside) {
  ModelList list;
  for (int i = 0; i < 10; ++i) list.push_back(camera("C" + std::to_string(i)));
  auto asleep = camera("SLEEPY");
  asleep->onLineStatus.set(model::DeviceOnLineState::sleep);
  auto refused = camera("PW");
  refused->connectState.set(model::DeviceConnectState::password);
  auto recorder = nvr("NVR1");
  auto loggingIn = nvr("NVR2");
  loggingIn->connectState.set(model::DeviceConnectState::logging);
  // Placed between C2 and C3, so the first batch can only be C0 to C3 if a skipped device takes no
  // place in a batch.
  list.insert(list.begin() + 3, asleep);
  list.push_back(refused);
  list.push_back(recorder);
  list.push_back(loggingIn);
  provider_->models = list;
  // The delay makes the connects of one batch overlap in the log, which is what batchesOf() groups
  // them by.
  provider_->connectDelay = milliseconds(500);

  auto& logic = putLogic();
  ASSERT_TRUE(runOnClock(logic.loadDevices(true)));
  advance(seconds(2));  // the NVR connect runs on after the load

  const auto batches = batchesOf(provider_->connectLog);
  ASSERT_GE(batches.size(), 3u);
  EXPECT_EQ(batches[0], (std::vector<std::string>{"C0", "C1", "C2", "C3"}));
  EXPECT_EQ(batches[1], (std::vector<std::string>{"C4", "C5", "C6", "C7"}));
  EXPECT_EQ(batches[2], (std::vector<std::string>{"C8", "C9"}));
  // No session of a batch before every connect of the batch before has ended.
  for (size_t b = 1; b < 3; ++b) {
    // The check compares positions in the log, not times: each end of the earlier batch must stand
    // before the first start of the next.
    const auto firstStart =
        std::find(provider_->connectLog.begin(), provider_->connectLog.end(), "start " + batches[b][0]);
    for (const auto& id : batches[b - 1])
      EXPECT_LT(std::find(provider_->connectLog.begin(), provider_->connectLog.end(), "end " + id), firstStart);
  }
  const auto count = [this](const std::string& line) {
    return std::count(provider_->connectLog.begin(), provider_->connectLog.end(), line);
  };
  // The NVR is counted over the whole log because it connects apart from the camera batches. NVR2
  // is already logging in and must not be started a second time.
  EXPECT_EQ(count("start NVR1"), 1);
  EXPECT_EQ(count("start NVR2"), 0);
  EXPECT_EQ(count("start SLEEPY"), 0);
  EXPECT_EQ(count("start PW"), 0);
  EXPECT_EQ(provider_->calls.front(), "loadDevices fresh v3");
  EXPECT_FALSE(logic.state().isLoading.value());
  // Devices that are not connected are still listed: 10 cameras and the 4 others make 14.
  EXPECT_EQ(logic.state().desktopDevices.size(), list.size());
}

TEST_F(DeviceListLoadingTest, ReloadKeepsEachEntrysViewSettings) {
  auto recorder = nvr("NVRK");
  auto cam = camera("CAMK");
  provider_->models = {cam, recorder};
  auto& manager = stores::DeviceManager::getInstance();
  nvrIds_.push_back("NVRK");
  auto ch0 = channel("NVRK", 0);
  auto unknown = channel("NVRK", 1);
  unknown->connectState.set(model::DeviceConnectState::none);
  auto outOfRange = channel("NVRK", 64);
  manager.addDeviceModelMap("NVRK", {ch0, unknown, outOfRange});

  auto& logic = putLogic();
  ASSERT_TRUE(runOnClock(logic.loadDevices(true)));
  auto first = logic.getDModelById("NVRK");
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isNvr);
  EXPECT_TRUE(recorder->isNvrRelayFold.value());
  // The entry's expanded flag is the opposite of the fold flag on the device model, and a first
  // load leaves the recorder folded.
  EXPECT_FALSE(first->isExpandedNvr.value());
  EXPECT_EQ(first->nvrList[0], ch0);
  // Channel 1 was registered with connect state none, so its slot stays empty.
  EXPECT_FALSE(first->nvrList[1]);
  // The cover folder is the user's own folder below the app data.
  ASSERT_TRUE(first->coverDirLive);
  EXPECT_TRUE(QString::fromStdString(*first->coverDirLive).endsWith("/4242/cacheCover"));

  first->coverDirLive = "/covers/kept";
  first->liveCoverRefreshTick.set(7);
  // Set on the device model and not on the entry; the reload must turn it into an expanded entry.
  recorder->isNvrRelayFold.set(false);
  first->livePlayMaskNvr.setValue(0b101);
  first->livePlayResolutionMaskNvr.setValue(0b10);
  first->liveNvrPlayAll.set(true);
  first->deviceLiveSelectedNvrChannel.set(5);
  first->deviceManageSelectedNvrChannel.set(3);
  // Another number than the recorder's 7, so settings carried to the wrong device would be
  // noticed.
  logic.getDModelById("CAMK")->liveCoverRefreshTick.set(3);

  ASSERT_TRUE(runOnClock(logic.loadDevices(true)));
  auto second = logic.getDModelById("NVRK");
  // A reload builds new entries, so the values below were carried over and not simply left in
  // place. A pointer kept from before the reload refers to the old entry.
  ASSERT_NE(second, first);
  EXPECT_EQ(second->coverDirLive, std::optional<std::string>("/covers/kept"));
  EXPECT_EQ(second->liveCoverRefreshTick.value(), 7);
  EXPECT_TRUE(second->isExpandedNvr.value());
  EXPECT_EQ(second->livePlayMaskNvr.value(), 0b101);
  EXPECT_EQ(second->livePlayResolutionMaskNvr.value(), 0b10);
  EXPECT_TRUE(second->liveNvrPlayAll.value());
  EXPECT_EQ(second->deviceLiveSelectedNvrChannel.value(), 5);
  EXPECT_EQ(second->deviceManageSelectedNvrChannel.value(), 3);
  EXPECT_EQ(logic.getDModelById("CAMK")->liveCoverRefreshTick.value(), 3);
}

TEST_F(DeviceListLoadingTest, SelectsTheFirstDeviceOnlyWhenItCanPlay) {
  auto first = camera("F1");
  auto second = camera("F2");
  first->connectState.set(model::DeviceConnectState::password);
  provider_->models = {first, second};
  auto& logic = putLogic();
  // A selection left from before. The load drops it even though F2 is still in the list, and then
  // considers only the first device: F1 waits for a password, so nothing is selected.
  logic.state().deviceModel.set(second);
  ASSERT_TRUE(runOnClock(logic.loadDevices(true)));
  EXPECT_FALSE(logic.state().deviceModel.value());  // cleared, and F1 is not on line

  first->connectState.set(model::DeviceConnectState::connected);
  ASSERT_TRUE(runOnClock(logic.loadDevices(true)));
  EXPECT_EQ(logic.state().deviceModel.value(), first);

  // An empty list is a successful load, and it must clear the selection as well as both lists.
  provider_->models = {};
  ASSERT_TRUE(runOnClock(logic.loadDevices(true)));
  EXPECT_FALSE(logic.state().deviceModel.value());
  EXPECT_TRUE(logic.state().desktopDevices.empty());
  EXPECT_TRUE(logic.state().filteredDevices.empty());
}

TEST_F(DeviceListLoadingTest, ConnectSkipsDevicesThatAreConnectingOrConnected) {
  auto& logic = putLogic();
  for (auto state : {model::DeviceConnectState::connected, model::DeviceConnectState::connecting,
                     model::DeviceConnectState::logging}) {
    auto cam = camera("K");
    cam->connectState.set(state);
    // The call has to finish normally and leave the log empty: a connect already made or under way
    // is not an error.
    ASSERT_TRUE(runOnClock(logic.connectDevice(cam)));
  }
  EXPECT_TRUE(provider_->connectLog.empty());
  // Not on the home route: an access-point device is left alone.
  ASSERT_TRUE(runOnClock(logic.connectApDevice(camera("AP"))));
  EXPECT_TRUE(provider_->connectLog.empty());
}

// Stand-ins that record their calls; the extension windows never finish closing.
struct SlowExtensions final : shell::ILiveExtensionWindowService {
  int closes = 0;
  void setChildLaunchArgs(const shell::LiveExtensionLaunchArgs&) override {}
  QCoro::Task<void> closeAllExtensionWindows() override {
    ++closes;
    // Far longer than the 8 s limit, so the failure path can go on only by giving up the wait.
    co_await core::sleepFor(seconds(60));
  }
  void scheduleStateSync() override {}
};
struct RecordingShares final : shell::IPageShareSessionService {
  std::vector<std::string> stops;
  QCoro::Task<void> initialize() override { co_return; }
  QCoro::Task<void> stopAllForLifecycle(std::string prefix, shell::PageShareStopReason) override {
    // Finishes at once, so the time measured in the test comes from the extension windows and not
    // from the shares.
    stops.push_back(prefix);
    co_return;
  }
};

TEST_F(DeviceListLoadingTest, AFailedLoadShowsTheDialogSignsOutAndEndsTheProcessTwoSecondsLater) {
  auto saved = shell::StartupServices::instance();
  auto shares = std::make_shared<RecordingShares>();
  auto extensions = std::make_shared<SlowExtensions>();
  shell::StartupServices::instance().pageShareSession = shares;
  shell::StartupServices::instance().liveExtension = extensions;
  std::vector<LoadFailureTexts> dialogs;
  // Returns at once, so the failure path does not wait for someone to close a dialog.
  DeviceListHooks::instance().showLoadFailureDialog = [&dialogs](LoadFailureTexts texts) -> QCoro::Task<void> {
    dialogs.push_back(texts);
    co_return;
  };
  std::vector<int64_t> exits;
  // Records the fake time of the exit instead of ending the test process.
  auto previousExit = shell::setExitHandler([&](int code) {
    exits.push_back(clock_.monotonicMs());
    (void)code;
  });

  provider_->failLoad = true;
  auto& logic = putLogic();
  // Taken before the load, so all limits below count from the same moment.
  const int64_t start = clock_.monotonicMs();
  ASSERT_TRUE(runOnClock(logic.loadDevices(true)));
  EXPECT_FALSE(logic.state().isLoading.value());
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title, "加载设备列表失败");
  EXPECT_EQ(shares->stops, (std::vector<std::string>{"设备列表异常退出前"}));
  EXPECT_EQ(extensions->closes, 1);
  // The closing is given up after 8 s.
  EXPECT_GE(clock_.monotonicMs() - start, 8000);
  EXPECT_LT(clock_.monotonicMs() - start, 9000);
  // The load ended between 8 and 9 s, so this is still before 10 s: the sign-out is done while the
  // exit is pending.
  advance(seconds(1));
  EXPECT_EQ(users_->signOuts, 1);
  EXPECT_TRUE(exits.empty());
  advance(seconds(2));
  ASSERT_EQ(exits.size(), 1u);
  // Two seconds after the 8 s of closing.
  EXPECT_GE(exits[0] - start, 10000);
  EXPECT_LE(exits[0] - start, 10300);

  // The handler and the dialog hook refer to local variables of this test, so both must be
  // replaced before it returns.
  shell::setExitHandler(previousExit);
  DeviceListHooks::instance().showLoadFailureDialog = nullptr;
  shell::StartupServices::instance() = saved;
}

}  // namespace
}  // namespace widgets::testing
