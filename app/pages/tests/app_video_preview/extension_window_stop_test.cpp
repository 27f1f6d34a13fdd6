// Stopping an extension window's streams over fake stop operations, real window
// contexts, the real control states and texture lists: what is stopped and in which
// order, which texture entries, playing flags, NVR masks and positions change, a stop
// that throws, and the texture changes of an extension cell.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <stdexcept>

#include "await_task.h"
#include "core/scoped_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_extension_window_context.h"
#include "pages/app_video_preview/parts/live_extension_window_stop.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "placement_fixture.h"
#include "player_binding/video_control_state.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace {

using Calls = std::vector<std::string>;

// Checks how the streams of an extension window are stopped and what is left in the shared state
// afterwards. FakeStops writes the stops and clean-up calls as text into one list, so the order
// across different operations can be compared directly, and it throws where a test asks for it.
// The fixture sets one window at base 64 and another at 128 beside the main grid. Its helpers fill
// the windows' cells, the control state of each texture and each device's texture list. Tests then
// run the whole stop or one of its steps and compare calls and state.
class FakeStops final : public LiveExtensionStopOps {
 public:
  // Counted and not written to calls; a test sees it as 4 becoming 5.
  int advancePlayAllBatch() override { return ++batch; }
  void clearDeferredPlayAllTasks() override { calls.push_back("clear deferred"); }
  void forgetReconnect(const std::string& deviceId, const LiveExtensionWindowContext&) override {
    calls.push_back("forget " + deviceId);
  }
  // Devices made through nvr() have an entry here and any other id gets null, so camera A is
  // stopped without a desktop entry.
  std::shared_ptr<model::DeviceDesktop> desktopOf(const std::string& deviceId) override {
    const auto found = desktops.find(deviceId);
    return found == desktops.end() ? nullptr : found->second;
  }
  uint64_t playableNvrMask(const model::DeviceDesktop&) const override { return playable; }
  QCoro::Task<bool> stopNvrLiveStream(std::string deviceId, int channel) override {
    const std::string call = "stop " + deviceId + "/" + std::to_string(channel);
    calls.push_back(call);
    // The call is listed before the throw, so a failed attempt is visible too. Thrown inside a
    // coroutine, the error is kept in the task and reaches the caller at its co_await.
    if (throwing.count(call)) throw std::runtime_error("player gone");
    co_return true;
  }
  QCoro::Task<void> stopLivePlay(std::string deviceId, bool onlyStopCgi) override {
    // The mode is part of the text, so "stop stream A" and "stop A" can be told apart in the list.
    const std::string call = std::string(onlyStopCgi ? "stop stream " : "stop ") + deviceId;
    calls.push_back(call);
    if (throwing.count(call)) throw std::runtime_error("player gone");
    co_return;
  }
  QCoro::Task<void> closeAudio(std::string deviceId, std::vector<int64_t>) override {
    calls.push_back("close sound " + deviceId);
    co_return;
  }
  // Sets the device and channel that the tests read, and leaves a line in calls, which tells a
  // newly made state from a moved one.
  void initePrimaryControlState(player_binding::VideoControlState& control, model::DeviceDesktop& desktop,
                                int channel) override {
    control.did.set(QString::fromStdString(desktop.ownDevice().id));
    control.channel.set(channel);
    calls.push_back("new state " + std::to_string(channel));
  }

  int batch = 4;
  uint64_t playable = 0;
  std::map<std::string, std::shared_ptr<model::DeviceDesktop>> desktops;
  // Holds whole call texts such as "stop B/0", so one channel can fail while the others of the
  // same NVR work.
  std::set<std::string> throwing;
  Calls calls;
};

struct WindowStopTest : ::testing::Test {
  testsupport::ScopedGlobalLocator locator;
  placement_test::PlacementWorld world;
  AppVideoPreviewState state{world.sources, nullptr};
  NoLiveExtensionWindows extensions;
  FakeStops ops;
  LiveExtensionWindowStop stop{LiveExtensionWindowStopNeeds{state, extensions, ops}};
  std::shared_ptr<LiveExtensionWindowContext> window = std::make_shared<LiveExtensionWindowContext>(1, 64);
  // Local 2 of this window is position 130. A cell of the main grid has its own index as position,
  // so cell 5 is position 5.
  std::shared_ptr<LiveExtensionWindowContext> other = std::make_shared<LiveExtensionWindowContext>(2, 128);

  void SetUp() override {
    locator->put<widgets::DeviceVideoSyncService>(std::make_shared<widgets::DeviceVideoSyncService>(), {}, true);
    // Both windows are registered, because whether a texture still shows elsewhere depends on the
    // other window's cells too.
    extensions.contexts().addConnected(window);
    extensions.contexts().addConnected(other);
  }
  static widgets::DeviceVideoSyncService& sync() {
    return core::Locator::global().find<widgets::DeviceVideoSyncService>();
  }
  std::shared_ptr<model::DeviceDesktop> nvr(const std::string& id) {
    auto entry = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>(id, nullptr));
    entry->isNvr = true;
    ops.desktops[id] = entry;
    return entry;
  }
  // A cell of `context` showing (device, channel) with a control state for its texture.
  void show(LiveExtensionWindowContext& context, int local, int texture, const std::string& device, int channel,
            bool isNvr) {
    context.attachTexture(context.basePosition() + local, texture, channel, device, isNvr);
    // Ids from -1 to 1 get no control state. A lower id marks a broken texture, whose state is
    // kept under the absolute value.
    if (texture > 1 || texture < -1) {
      auto control = sync().assignDeviceToVideo(std::abs(texture), widgets::kLivePlayType);
      // When no new state is handed out, the one already kept for the texture is taken and
      // rewritten below.
      if (!control) control = sync().getVideoControlState(widgets::kLivePlayType, std::abs(texture));
      control->did.set(QString::fromStdString(device));
      control->channel.set(channel);
      control->isNvr = isNvr;
    }
  }
  // Replaces the device's whole list. The index is the channel and -1 stands for no texture: {21,
  // -1, -1, 24} gives textures to channels 0 and 3.
  void textures(const std::string& device, std::vector<int64_t> list) {
    sync().deviceIdToVideoMapLivePlay.update([&](auto& map) { map[device] = list; });
  }
  // A device without a list and one with an empty list look the same to the caller.
  std::vector<int64_t> texturesOf(const std::string& device) {
    const auto* list = sync().deviceIdToVideoMapLivePlay.find(device);
    return list ? *list : std::vector<int64_t>{};
  }
  // ASSERT_TRUE leaves just this helper when the stop does not finish; the test body still goes on
  // to its own checks.
  void stopWindow() { ASSERT_TRUE(testsupport::awaitTaskVoid(stop.stopLiveExtensionWindowStreams(*window))); }
};

// A fills two cells and is stopped once, as a device; B is an NVR and is stopped once for each
// channel the window shows.
TEST_F(WindowStopTest, ACameraInTwoCellsAndTwoNvrChannelsStopNvrChannelsFirstThenTheCamera) {
  nvr("B");
  show(*window, 0, 11, "A", 0, false);
  show(*window, 1, 12, "A", 1, false);
  show(*window, 2, 21, "B", 0, true);
  show(*window, 3, 24, "B", 3, true);
  textures("A", {11, 12});
  textures("B", {21, -1, -1, 24});
  // The positions match the cells above: A has 64 and 65, and B, by channel, has 66 for channel 0
  // and 67 for channel 3.
  state.previewPos["A"] = PackedInt32Dynamic({64, 65});
  state.previewPos["B"] = PackedInt32Dynamic({66, -1, -1, 67});
  stopWindow();

  // The whole list is compared, so the order counts: deferred tasks and reconnects are dropped
  // before the first stream is stopped.
  EXPECT_EQ(ops.calls, (Calls{"clear deferred", "forget A", "forget B", "stop B/0", "stop B/3", "stop A"}));
  EXPECT_EQ(ops.batch, 5) << "the play-all batch moved on";
  for (int local = 0; local < LiveExtensionWindowContext::kCapacity; ++local)
    EXPECT_EQ(window->textureIds()[size_t(local)], -1) << local;
  EXPECT_TRUE(window->trackedStreams().empty());
  // Entries are set to -1 in place, so the list keeps its length and an index still means the same
  // channel.
  EXPECT_EQ(texturesOf("A"), (std::vector<int64_t>{-1, -1}));
  EXPECT_EQ(texturesOf("B"), (std::vector<int64_t>{-1, -1, -1, -1}));
  EXPECT_FALSE(state.isPlayings["A"]);
  EXPECT_FALSE(state.isPlayings["B"]);
  EXPECT_EQ(state.previewPos["A"].length(), 0) << "a camera's positions are emptied";
  EXPECT_EQ(state.previewPos["B"].length(), 0) << "nothing of B plays elsewhere";
  for (const int texture : {11, 12, 21, 24})
    EXPECT_FALSE(sync().getVideoControlState(widgets::kLivePlayType, texture)) << texture;
}

// Each row gives device C one entry in the window and one texture list. A list entry survives the
// stop as long as the main grid or another window shows its texture.
TEST_F(WindowStopTest, TheTextureListsFollowWhatStillShowsElsewhere) {
  const struct {
    const char* name;
    std::function<void(WindowStopTest&)> arrange;
    std::vector<int64_t> texturesAfter;
    bool changed;  // the device's playing flag was written
  } cases[] = {
      {"a broken texture of the window is compared by its absolute value",
       [](WindowStopTest& t) {
         t.show(*t.window, 4, -7, "C", 0, false);
         t.textures("C", {-7});
       },
       {-1}, true},
      {"an owner whose texture the main grid shows is left alone",
       [](WindowStopTest& t) {
         // The owner is attached without a texture, so what it plays has to be found through C's
         // list, where channel 0 has 30.
         t.window->attachStreamOwner(64 + 5, "C", 0, false);
         t.textures("C", {30});
         t.state.textureIds.update([](std::vector<int>& cells) { cells[5] = 30; });
       },
       {30}, false},
      {"an owner whose texture another window shows is left alone",
       [](WindowStopTest& t) {
         t.window->attachStreamOwner(64 + 5, "C", 0, false);
         // Local 2 of the other window, position 130, shows 30 and so keeps the entry alive.
         t.show(*t.other, 2, 30, "C", 0, false);
         t.textures("C", {30});
       },
       {30}, false},
      {"an owner whose texture shows nowhere is cleared",
       [](WindowStopTest& t) {
         t.window->attachStreamOwner(64 + 5, "C", 0, false);
         t.textures("C", {30});
       },
       {-1}, true},
      {"an owner past its device's list is recorded as changed",
       [](WindowStopTest& t) { t.window->attachStreamOwner(64 + 5, "C", 2, false); t.textures("C", {30}); },
       {30}, true},
  };
  for (const auto& row : cases) {
    // The sync service is not reset between rows; each row writes C's whole list, which replaces
    // the one before.
    window->clearSlots();
    other->clearSlots();
    state.textureIds.update([](std::vector<int>& cells) { std::fill(cells.begin(), cells.end(), -1); });
    // Emptied so that a key for C can come from this row's stop alone.
    state.isPlayings.clear();
    ops.calls.clear();
    row.arrange(*this);
    stopWindow();
    EXPECT_EQ(texturesOf("C"), row.texturesAfter) << row.name;
    // Looks for the key and not its value, because a written false is a change too.
    EXPECT_EQ(state.isPlayings.count("C") == 1, row.changed) << row.name;
    EXPECT_EQ(ops.calls.back(), "stop C") << row.name << ": a device the window tracked is still stopped";
  }
}

// Channels 0 and 3 make up the playable mask 0b1001. Stopping 3 leaves 0b0001, which no longer
// covers it, so play-all ends while the NVR goes on playing.
TEST_F(WindowStopTest, AnNvrWithOneOfItsPlayableChannelsInTheWindowNoLongerPlaysAll) {
  auto entry = nvr("B");
  ops.playable = 0b1001;
  entry->livePlayMaskNvr.setValue(0b1001);
  entry->liveNvrPlayAll.set(true);
  // Main grid cell 5 shows texture 21, which is channel 0 in B's list below.
  state.textureIds.update([](std::vector<int>& cells) { cells[5] = 21; });
  show(*window, 3, 24, "B", 3, true);
  textures("B", {21, -1, -1, 24});
  stopWindow();
  EXPECT_EQ(entry->livePlayMaskNvr.value(), 0b0001);
  EXPECT_FALSE(entry->liveNvrPlayAll.value());
  EXPECT_TRUE(state.isPlayings["B"]) << "channel 0 still plays in the main grid";
  EXPECT_EQ(state.previewPos["B"].values(), (std::vector<int32_t>{5})) << "rebuilt without the window";
  EXPECT_EQ(texturesOf("B"), (std::vector<int64_t>{21, -1, -1, -1}));
}

TEST_F(WindowStopTest, PositionsAreRebuiltFromTheMainGridAndOtherWindows) {
  nvr("B");
  state.textureIds.update([](std::vector<int>& cells) { cells[5] = 21; });
  show(*window, 0, 22, "B", 1, true);
  show(*other, 2, 23, "B", 2, true);
  textures("B", {21, 22, 23});
  // Called directly while the window's cells are still filled, so the step itself has to leave out
  // the window it is given.
  stop._rebuildPreviewPositionsWithoutWindow("B", *window);
  // By channel: 0 is in main grid cell 5 and 2 is at 128 + 2 = 130. Between them stands 0 for
  // channel 1, whose cell is in the window left out.
  EXPECT_EQ(state.previewPos["B"].values(), (std::vector<int32_t>{5, 0, 130}));
}

TEST_F(WindowStopTest, AThrowingStopDoesNotKeepTheOthersFromStopping) {
  nvr("B");
  show(*window, 0, 11, "A", 0, false);
  show(*window, 2, 21, "B", 0, true);
  show(*window, 3, 24, "B", 3, true);
  textures("A", {11});
  textures("B", {21, -1, -1, 24});
  // B/0 is the first stop to run, so an error that ended the sequence would leave both B/3 and A
  // running.
  ops.throwing = {"stop B/0"};
  stopWindow();
  // Compares the last three calls; the clearing and forgetting before them are covered by the
  // first test.
  EXPECT_EQ(std::vector<std::string>(ops.calls.end() - 3, ops.calls.end()), (Calls{"stop B/0", "stop B/3", "stop A"}));
  EXPECT_EQ(window->textureIds()[0], -1);
  EXPECT_FALSE(sync().getVideoControlState(widgets::kLivePlayType, 24)) << "the clean-up still ran";
}

TEST_F(WindowStopTest, ATextureChangeMovesTheStateAndAWithdrawnTextureStopsTheStream) {
  auto entry = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>("A", nullptr));
  show(*window, 0, 12, "A", 1, false);
  auto control = sync().getVideoControlState(widgets::kLivePlayType, 12);
  control->isListening.set(true);
  control->showedTitle.set(QStringLiteral("Front door"));
  // The cell shows channel 1, so 12 stands at index 1. The change must rewrite that index and
  // leave index 0 at -1.
  textures("A", {-1, 12});

  // Texture 12 gives way to 15 on the same channel: the state moves with its sound flag and title,
  // and none remains under 12.
  ASSERT_TRUE(testsupport::awaitTaskVoid(stop._syncExtensionTextureState(entry, 12, 15, 1)));
  const auto moved = sync().getVideoControlState(widgets::kLivePlayType, 15);
  ASSERT_TRUE(moved);
  EXPECT_TRUE(moved->isListening.value());
  EXPECT_EQ(moved->showedTitle.value(), QStringLiteral("Front door"));
  EXPECT_EQ(moved->channel.value(), 1);
  EXPECT_FALSE(sync().getVideoControlState(widgets::kLivePlayType, 12));
  EXPECT_EQ(texturesOf("A"), (std::vector<int64_t>{-1, 15}));
  EXPECT_TRUE(ops.calls.empty()) << "a kept state needs no new one";

  moved->isRecording.set(true);
  // A new id of -1 means that the texture was withdrawn. The sound is closed first and then the
  // stream is stopped with onlyStopCgi set.
  ASSERT_TRUE(testsupport::awaitTaskVoid(stop._syncExtensionTextureState(entry, 15, -1, 1)));
  // Read through the pointer taken earlier, since the service no longer gives a state for 15.
  EXPECT_FALSE(moved->isRecording.value()) << "recording of the old texture stops";
  EXPECT_EQ(ops.calls, (Calls{"close sound A", "stop stream A"}));
  EXPECT_EQ(texturesOf("A"), (std::vector<int64_t>{-1, -1}));
  EXPECT_FALSE(sync().getVideoControlState(widgets::kLivePlayType, 15));
}

TEST_F(WindowStopTest, AChangeWithoutAnOldStateGetsAFreshStateForTheNewTexture) {
  auto entry = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>("A", nullptr));
  // Only the list knows texture 12. No control state was made for it, so there is nothing to move
  // and the state for 15 has to be built.
  textures("A", {12});
  ASSERT_TRUE(testsupport::awaitTaskVoid(stop._syncExtensionTextureState(entry, 12, 15, 0)));
  const auto fresh = sync().getVideoControlState(widgets::kLivePlayType, 15);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->did.value(), QStringLiteral("A"));
  EXPECT_EQ(ops.calls, (Calls{"new state 0"}));
}

TEST_F(WindowStopTest, AWithdrawnTextureClearsItsTimedOutOverlay) {
  // Slot 3 is described in three places: a record with texture 40, a countdown, and the main grid
  // cell holding -40. The call gets the positive id 40 and has to find the slot from it.
  state.livePreviewTimedOutSlots.update([](auto& records) { records[3] = LivePreviewTimedOutSlot{"A", 0, 40, "A"}; });
  state.livePreviewTimedOut.update([](std::map<int, int>& countdowns) { countdowns[3] = 9; });
  state.textureIds.update([](std::vector<int>& cells) { cells[3] = -40; });
  stop._handleDetachedTextureOverlayState(40);
  EXPECT_FALSE(state.livePreviewTimedOut.value().count(3));
  EXPECT_EQ(state.textureIds.value()[3], -1) << "the broken cell is free again";

  // Puts the countdown back, so that the next check can tell an untouched slot from one that was
  // cleared.
  state.livePreviewTimedOut.update([](std::map<int, int>& countdowns) { countdowns[3] = 9; });
  stop._handleDetachedTextureOverlayState(0);
  EXPECT_TRUE(state.livePreviewTimedOut.value().count(3)) << "an id of 0 finds nothing";
}

}  // namespace
}  // namespace pages
