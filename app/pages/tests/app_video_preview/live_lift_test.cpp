// The video panel's side of the live page controller on a fake native player: layout
// and page changes with the page kept per layout, swaps, taps and the panel's keys.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>

#include "await_task.h"
#include "engine/engine.h"
#include "fake_player_channel.h"
#include "live_logic_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/the_lift_key_hooks.h"
#include "pages/chrome/fullscreen_controller.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
#include "core/service_locator.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::live_logic_test {
namespace {

using engine::EncodableList;
using engine::EncodableValue;

// Reads each argument as an integer, so it suits only the calls that send a list of numbers;
// std::get throws when the arguments are anything but a list.
std::vector<int64_t> argsOf(const testsupport::FakePlayerChannel::Call& call) {
  std::vector<int64_t> values;
  for (const auto& item : std::get<EncodableList>(call.arguments)) values.push_back(item.LongValue());
  return values;
}

// The scene registration's layout and page.
std::vector<int64_t> sceneOf(const testsupport::FakePlayerChannel::Call& call) {
  // at() throws on a list that is too short, so a registration that lost an argument fails the
  // test instead of reading past the end. For page 0 of grid2x2 the result is {1, 0}.
  const auto values = argsOf(call);
  return {values.at(1), values.at(2)};
}

// The player's channel goes to the engine's messenger from the player's construction on.
struct MessengerGuard {
  // The messenger is set process-wide, so the destructor takes it back; otherwise a pointer into
  // this test's engine would outlive the engine.
  explicit MessengerGuard(engine::Engine& engine) { platform::setPlatformMessenger(engine.app_messenger()); }
  ~MessengerGuard() { platform::setPlatformMessenger(nullptr); }
};

// Each test gets a started player whose calls land in `channel`, and a controller built on that
// player. Tests drive the lift and compare the recorded calls with the controller's state.
class LiveLiftTest : public ::testing::Test {
 protected:
  // `world` is declared first and so destroyed last. The controller was given `&player`, so it has
  // to go here, before the members are torn down.
  ~LiveLiftTest() override { world.controller.reset(); }
  void SetUp() override {
    // Default answers for every test. A test can answer the same method again to replace one, as
    // the swap test does with a player that refuses.
    channel.answer("setLayoutType", EncodableValue(true));
    channel.answer("setPageId", EncodableValue(true));
    channel.answer("switchPosition", EncodableValue(true));
    // The player answers layout and page calls once it is started.
    channel.answer("initialOBS", EncodableValue(true));
    ASSERT_TRUE(testsupport::awaitTask(player.initialOBS("", 1.0, "", "", 64, 3, 3)));
    // Forgets the calls made while starting, so that a test can count from zero; the layout test
    // expects exactly two calls.
    channel.clear();
    // A plain pointer to what `world` owns: once a test resets `world.controller` it must go on
    // with the reference makeController() returns, not with this one.
    controller = &world.makeController(&player);
  }
  AppVideoPreviewState& state() { return controller->state(); }
  void answerScene(int64_t texture) { channel.answer("renderRegisterScene2", EncodableValue(texture)); }
  void changeLayout(LayoutMode layout) { ASSERT_TRUE(testsupport::awaitTaskVoid(controller->lift().handleLayoutChange(layout))); }
  void turnPage(int page) {
    ASSERT_TRUE(testsupport::awaitTaskVoid(controller->lift().updatePlayerPage(page, state().currentLayoutMode.value())));
  }
  // A live cell at `position` showing `texture` of the device (channel -1: a camera).
  void placeCell(int position, int texture, const std::string& deviceId, int channel = -1, bool nvr = false) {
    // The assignment comes before the look-up, since the control state is dereferenced at once.
    auto& sync = AppVideoPreviewLogic::sync();
    (void)sync.assignDeviceToVideo(texture, widgets::kLivePlayType);
    auto control = sync.getVideoControlState(widgets::kLivePlayType, texture);
    control->did.set(QString::fromStdString(deviceId));
    control->channel.set(channel);
    control->isNvr = nvr;
    // The index is the cell and the value its texture: placeCell(2, 11, ...) writes 11 to ids[2].
    // The list must already be longer than `position`, as operator[] does not grow it.
    state().textureIds.update([&](std::vector<int>& ids) { ids[static_cast<size_t>(position)] = texture; });
  }

  // The order of these members matters: the messenger is set from a living engine before the
  // player is built, and is taken back before that engine is destroyed.
  LiveLogicWorld world;
  engine::Engine engine;
  MessengerGuard messenger{engine};
  testsupport::FakePlayerChannel channel{engine.native_messenger()};
  player_binding::AppPlayerDesktop player{"libnone.so"};
  AppVideoPreviewLogic* controller = nullptr;
};

// Goes from grid2x2 page 0 to page 3, over to grid3x3 and back, to show that each layout remembers
// its own page.
TEST_F(LiveLiftTest, ALayoutChangeRegistersThePageLastShownThereAndIsStored) {
  // Texture ids above 32 bits are used on purpose: cut down to an int, (1 << 32) + 33 would become
  // 33 and the comparisons below would fail.
  answerScene(int64_t{1} << 32);
  changeLayout(LayoutMode::grid2x2);
  // The native layout first, then the page's scene.
  ASSERT_EQ(channel.calls().size(), 2u);
  EXPECT_EQ(channel.calls()[0].method, "setLayoutType");
  // The second value is the layout's number, 1 for grid2x2, which is also what the settings hold
  // under kLayoutModeKey.
  EXPECT_EQ(argsOf(channel.calls()[0]), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(channel.calls()[1].method, "renderRegisterScene2");
  EXPECT_EQ(sceneOf(channel.calls()[1]), (std::vector<int64_t>{1, 0}));
  EXPECT_EQ(world.settings->getInt(kLayoutModeKey), 1);
  EXPECT_EQ(*AppVideoPreviewLogic::sync().currentLayoutMode.find(widgets::DesktopPlayMode::livePlayMode),
            LayoutMode::grid2x2);

  answerScene((int64_t{1} << 32) + 3);
  turnPage(3);
  const auto paging = channel.callsOf("setPageId");
  ASSERT_EQ(paging.size(), 1u);
  EXPECT_EQ(argsOf(paging[0]), (std::vector<int64_t>{0, 1, 3}));
  EXPECT_EQ(state().currentPage.value(), 3);

  answerScene((int64_t{1} << 32) + 9);
  changeLayout(LayoutMode::grid3x3);
  EXPECT_EQ(state().currentPage.value(), 0) << "grid3x3 was never turned";

  channel.clear();
  // Page 3 was first registered with a texture ending in 3. A different answer now shows that
  // coming back registers the scene anew and replaces the remembered texture.
  answerScene((int64_t{1} << 32) + 33);
  changeLayout(LayoutMode::grid2x2);
  EXPECT_EQ(state().currentPage.value(), 3);
  ASSERT_EQ(channel.callsOf("renderRegisterScene2").size(), 1u);
  EXPECT_EQ(sceneOf(channel.callsOf("renderRegisterScene2")[0]), (std::vector<int64_t>{1, 3}));
  EXPECT_TRUE(channel.callsOf("setPageId").empty()) << "a layout change sends no page of its own";
  EXPECT_EQ(state().pageTexture(LayoutMode::grid2x2, 3), (int64_t{1} << 32) + 33);
  EXPECT_EQ(state().currentSynthesizedTextureId.value(), (int64_t{1} << 32) + 33);

  // A new live page starts in the stored layout.
  world.controller.reset();
  EXPECT_EQ(world.makeController(&player).state().currentLayoutMode.value(), LayoutMode::grid2x2);
}

// A failed registration does not undo the layout change: grid4x4 is still current and stored as 7,
// while the page's texture is negative, which marks it as waiting.
TEST_F(LiveLiftTest, AnUnansweredSceneIsKeptAsTheWaitingValue) {
  channel.fail("renderRegisterScene2", "NO_SCENE");
  changeLayout(LayoutMode::grid4x4);
  EXPECT_EQ(state().currentLayoutMode.value(), LayoutMode::grid4x4);
  EXPECT_LT(state().pageTexture(LayoutMode::grid4x4, 0), 0);
  EXPECT_LT(state().currentSynthesizedTextureId.value(), 0);
  EXPECT_EQ(world.settings->getInt(kLayoutModeKey), 7);
}

TEST_F(LiveLiftTest, APageClosedDuringALayoutChangeIsLeftAlone) {
  answerScene(int64_t{1} << 32);
  // A QCoro task starts at once and runs to its first real wait, so the change is already under
  // way when the page closes. What follows that wait must then touch neither the state nor the
  // settings.
  auto changing = controller->lift().handleLayoutChange(LayoutMode::grid5x5);
  controller->onClose();
  ASSERT_TRUE(testsupport::awaitTaskVoid(std::move(changing)));
  EXPECT_EQ(state().currentLayoutMode.value(), LayoutMode::grid3x3);
  EXPECT_FALSE(world.settings->getInt(kLayoutModeKey).has_value());
}

TEST_F(LiveLiftTest, ASwapMovesCellsAndMarksAndTheSelectionOnlyWhenThePlayerSwapped) {
  struct Row {
    bool playerSwaps;
    int selectedBefore;
    int selectedAfter;
  };
  // The selection follows the moved cell (2 becomes 7), stays when it was on another cell (5), and
  // stays when the player refuses.
  for (const Row& row : {Row{true, 2, 7}, Row{true, 5, 5}, Row{false, 2, 2}}) {
    SCOPED_TRACE(row.playerSwaps);
    channel.answer("switchPosition", EncodableValue(row.playerSwaps));
    // Every row starts from 64 empty cells, -1 each, because the row before may have left texture
    // 11 in cell 7.
    state().textureIds.set(std::vector<int>(64, -1));
    placeCell(2, 11, "CAM1");
    // Both time-out maps are keyed by cell, so a swap has to move the entry from key 2 to key 7;
    // left behind, the mark would show on the empty cell.
    state().livePreviewTimedOut.set({{2, 0}});
    state().livePreviewTimedOutSlots.set({{2, LivePreviewTimedOutSlot{"CAM1", -1, 11, "CAM1"}}});
    state().selectedTextureIndex.set(row.selectedBefore);
    ASSERT_TRUE(testsupport::awaitTaskVoid(controller->lift().handleVideoSwap(2, 7)));
    // Calls are not cleared between rows, so the last one belongs to this row. The player is asked
    // in the refused row too, as its answer decides.
    EXPECT_EQ(argsOf(channel.callsOf("switchPosition").back()), (std::vector<int64_t>{0, 2, 7}));
    EXPECT_EQ(state().selectedTextureIndex.value(), row.selectedAfter);
    const auto& ids = state().textureIds.value();
    const int at = row.playerSwaps ? 7 : 2, empty = row.playerSwaps ? 2 : 7;
    EXPECT_EQ(ids[static_cast<size_t>(at)], 11);
    EXPECT_EQ(ids[static_cast<size_t>(empty)], -1);
    EXPECT_EQ(state().livePreviewTimedOut.value(), (std::map<int, int>{{at, 0}}));
    ASSERT_EQ(state().livePreviewTimedOutSlots.value().size(), 1u);
    EXPECT_EQ(state().livePreviewTimedOutSlots.value().begin()->first, at);
  }
}

TEST_F(LiveLiftTest, ASwapMapsPageIndicesAndRefusesCellsOffTheGrid) {
  channel.clear();
  // -1 lies before the first cell and 64 just past the last of 64. Both swaps finish normally but
  // never reach the player.
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller->lift().handleVideoSwap(-1, 3)));
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller->lift().handleVideoSwap(3, 64)));
  EXPECT_TRUE(channel.callsOf("switchPosition").empty());
}

TEST_F(LiveLiftTest, ATapSelectsTheCellAndItsDeviceOrChannelInTheList) {
  world.listCamera("CAM1");
  world.listCamera("NVR1");
  auto nvr = world.controller->services().devices->getDModelById("NVR1");
  ASSERT_TRUE(nvr);
  nvr->isNvr = true;
  placeCell(0, 11, "CAM1");
  placeCell(1, 12, "NVR1", 3, true);
  // An NVR cell with channel -1 names no channel, so the tap selects the NVR's own entry with an
  // empty channel.
  placeCell(2, 13, "NVR1", -1, true);
  placeCell(3, 14, "HIDDEN");
  struct Selection {
    std::string deviceId;
    int listIndex;
    std::optional<int> channel;
    int preferred;
  };
  std::vector<Selection> made;
  // Replaces the list's selection with a recorder. It captures the local `made`, so no tap may
  // follow once this test's body has ended.
  controller->lift().selectTappedListEntry = [&](std::shared_ptr<model::DeviceDesktop> entry, int index,
                                          std::optional<int> channel, int preferred) {
    made.push_back({entry->device()->id, index, channel, preferred});
  };
  struct Row {
    int index;
    std::optional<Selection> expected;
  };
  // Cell 1 shows channel 3 of NVR1, the second entry in the list, so its tap gives list index 1,
  // channel 3 and, as preferred position, the tapped cell 1.
  const std::vector<Row> rows{
      {0, Selection{"CAM1", 0, std::nullopt, 0}}, {1, Selection{"NVR1", 1, 3, 1}},
      {2, Selection{"NVR1", 1, std::nullopt, 2}}, {3, std::nullopt},  // hidden by the list
      {5, std::nullopt},                                                // no live view
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    made.clear();
    // Cleared for each row, so that a device left by the previous tap cannot be mistaken for this
    // one's.
    state().deviceModel.set(nullptr);
    controller->lift().handleVideoTap(row.index);
    // The cell itself is selected in every row, even where no list entry can be.
    EXPECT_EQ(state().selectedTextureIndex.value(), row.index);
    if (!row.expected) {
      EXPECT_TRUE(made.empty());
      EXPECT_EQ(state().deviceModel.value(), nullptr);
      continue;
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].deviceId, row.expected->deviceId);
    EXPECT_EQ(made[0].listIndex, row.expected->listIndex);
    EXPECT_EQ(made[0].channel, row.expected->channel);
    EXPECT_EQ(made[0].preferred, row.expected->preferred);
    ASSERT_NE(state().deviceModel.value(), nullptr);
    EXPECT_EQ(state().deviceModel.value()->device()->id, row.expected->deviceId);
  }
}

TEST_F(LiveLiftTest, CellHandlersOfACellWithoutAControlStateDoNothing) {
  // awaitTask gives an optional, and an empty one does not equal false, so a task that never
  // finished fails here as well.
  EXPECT_EQ(testsupport::awaitTask(controller->lift().handlePlayPause(99, true)), false);
  EXPECT_EQ(testsupport::awaitTask(controller->lift().handleAudioVolumeChange(99, 50)), false);
  EXPECT_EQ(testsupport::awaitTask(controller->lift().handleRecording(99, false)), false);
  EXPECT_EQ(controller->lift().getAudioVolume(99), 100);
  EXPECT_EQ(controller->lift().getAudioInputVolume(99), 100);
}

TEST_F(LiveLiftTest, TheUiVisibilityIsStored) {
  // Passing true leaves the show flag false, and it is this false that is stored and read back by
  // the next controller.
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller->lift().toggleVideoUiVisibility(true)));
  EXPECT_FALSE(state().performanceModeShowSubWidgets.value());
  EXPECT_EQ(world.settings->getBool(kPerformanceModeKey), false);
  world.controller.reset();
  EXPECT_FALSE(world.makeController(&player).state().performanceModeShowSubWidgets.value());
}

TEST_F(LiveLiftTest, EscapeEndsFullScreenUnlessThePtzKeyDialogIsOpen) {
  auto& fullscreen = FullscreenController::to();
  const QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  const QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  const QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  // The result tells whether the key was handled: other keys and the release of Escape are not, so
  // they stay available to others.
  EXPECT_FALSE(controller->lift()._handleKeyPress(other));
  EXPECT_FALSE(controller->lift()._handleKeyPress(release));
  state().isPtzKeyBindingDialogOpen.set(true);
  fullscreen.isFullscreen.set(true);
  // With the dialog open Escape is left unhandled even in full screen.
  EXPECT_FALSE(controller->lift()._handleKeyPress(escape));
  state().isPtzKeyBindingDialogOpen.set(false);
  EXPECT_TRUE(controller->lift()._handleKeyPress(escape));
  // Full screen may end only after the handler has returned, so the flag is polled for up to two
  // seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !fullscreen.isFullscreen.value(); }, 2000));
  EXPECT_TRUE(controller->lift()._handleKeyPress(escape)) << "handled when not in full screen too";
}

TEST(LiveLiftLoadingTest, TheDeviceListHasLoadedOnceItStopsLoadingWithDevices) {
  LiveLogicWorld world;
  auto& list = core::Locator::global().put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
  auto& state = world.makeController().state();
  QCoreApplication::processEvents();  // the watch starts after the page's set-up
  // Loading is switched on and off again because the watch reacts to the end of a load; this one
  // ends with an empty list and so does not count.
  list.state().isLoading.set(true);
  list.state().isLoading.set(false);
  EXPECT_FALSE(state.deviceLoadingComplete.value()) << "no device yet";
  list.state().devices.add(std::make_shared<model::DeviceModel>("CAM1", nullptr));
  list.state().isLoading.set(true);
  list.state().isLoading.set(false);
  EXPECT_TRUE(state.deviceLoadingComplete.value());
  // onClose() ends the watch but keeps the controller alive, so `state` is still valid. With the
  // flag set back to false, only a watch still running could make it true again.
  world.controller->onClose();
  state.deviceLoadingComplete.set(false);
  list.state().isLoading.set(true);
  list.state().isLoading.set(false);
  EXPECT_FALSE(state.deviceLoadingComplete.value()) << "the watch ends with the page";
}

TEST(LiftKeyHooksTest, TheEarlyHookTakesItsKeysAndEscapeReachesTheFocusedWidgetToo) {
  QWindow window;
  std::vector<int> early, pressed;
  // The first function sees a key before the second and takes it by returning true. Up therefore
  // stops there, while Escape goes on to the second.
  LiftKeyHooks hooks([&](const QKeyEvent& key) { early.push_back(key.key()); return key.key() == Qt::Key_Up; },
                     [&](const QKeyEvent& key) { pressed.push_back(key.key()); return key.key() == Qt::Key_Escape; });
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QObject plain;
  EXPECT_TRUE(QCoreApplication::sendEvent(&window, &up) || up.isAccepted());
  (void)QCoreApplication::sendEvent(&window, &escape);
  (void)QCoreApplication::sendEvent(&plain, &escape);  // a widget's copy of the key: not looked at again
  // Escape was sent twice, to the window and to a plain object, yet appears once in each list:
  // only the window's copy is passed to the hooks.
  EXPECT_EQ(early, (std::vector<int>{Qt::Key_Up, Qt::Key_Escape}));
  EXPECT_EQ(pressed, (std::vector<int>{Qt::Key_Escape})) << "a key the early hook took goes no further";
}

}  // namespace
}  // namespace pages::live_logic_test
