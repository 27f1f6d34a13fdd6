// The live page controller on a fake native player: its state from the settings box,
// its registrations, the player's start, and the live events applied to the cells.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>
#include <stdexcept>

#include "await_task.h"
#include "core/fake_clock.h"
#include "core/service_locator.h"
#include "device/global_data.h"
#include "engine/engine.h"
#include "fake_player_channel.h"
#include "live_logic_world.h"
#include "pages/app_video_preview/app_video_preview_config.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/live_extension_window_context.h"
#include "pages/app_video_preview/live_question_dialog.h"
#include "shown_live_question.h"
#include "pages/app_video_preview/parts/live_recording_logic.h"
#include "pages/app_video_preview/standins/live_page_other_services.h"
#include "placement_fixture.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
#include "translations/tr.h"
#include "widget_grab.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"
#include "stores/preferences.h"

namespace pages::live_logic_test {
namespace {

using engine::EncodableList;
using engine::EncodableValue;
using widgets::DeviceVideoSyncService;

// Builds one live event in the shape _onCommandListener takes: a list holding the device's handle,
// the event's name and then the integers that event carries. Their meaning depends on the name, so
// the order of items at each call matters.
EncodableValue event(std::initializer_list<EncodableValue> items) { return EncodableValue(EncodableList(items)); }

using FakePlayer = placement_test::PlayerOnFakeChannel;

// Checks which layout the page starts in and how its texture lists are filled before any player
// runs. No stored code gives grid3x3, code 11 gives grid8x8 and code 0 gives single, so a stored 0
// must not be taken for an absent value.
TEST(LiveLayoutModeTest, StoredLayoutAndPageTextureLists) {
  struct Row {
    std::optional<int64_t> stored;
    LayoutMode expected;
  };
  // Each row gets a world of its own, and its settings are written before makeController, because
  // the state is read right after that call with nothing else in between to load them.
  for (const Row& row : {Row{std::nullopt, LayoutMode::grid3x3}, Row{11, LayoutMode::grid8x8}, Row{0, LayoutMode::single}}) {
    LiveLogicWorld world;
    if (row.stored) {
      ASSERT_TRUE(world.settings->set(kLayoutModeKey, *row.stored));
    }
    ASSERT_TRUE(world.settings->set(kShowPtzOverlayKey, int64_t{1}));  // not a bool: no joysticks
    auto& state = world.makeController().state();
    EXPECT_EQ(state.currentLayoutMode.value(), row.expected) << row.stored.value_or(-1);
    EXPECT_FALSE(state.showPtzOverlayJoystick.value());
    EXPECT_TRUE(state.performanceModeShowSubWidgets.value());
    // The main cells are a fixed list of 64 whatever the layout is; -1 marks a cell without a
    // texture.
    EXPECT_EQ(state.textureIds.value(), std::vector<int>(64, -1));
  }
  LiveLogicWorld world;
  const auto& pages = world.makeController().state().layoutModeTextureMap.value();
  // The number of pages is 64 cells divided by the cells of the layout, rounded up: layout6 needs
  // 11 (64 / 6 = 10.67), layout13 needs 5 (4.92), grid5x5 needs 3 (2.56) and grid8x8 just 1.
  const std::map<LayoutMode, size_t> expectedPages{{LayoutMode::single, 64},  {LayoutMode::layout6, 11},
                                                   {LayoutMode::layout10, 7}, {LayoutMode::layout13, 5},
                                                   {LayoutMode::grid5x5, 3},  {LayoutMode::grid8x8, 1}};
  // Each page holds one texture id, -1 until its scene is registered. The ids here are 64 bits
  // wide, unlike the int list of the cells.
  for (const auto& [layout, count] : expectedPages) {
    EXPECT_EQ(pages.at(layout), std::vector<int64_t>(count, -1)) << layoutModeText(layout);
  }
  EXPECT_EQ(layoutCode(layoutModeFromCode(7)), 7);
  // A code without a layout must throw and not fall back to the default. The try block is used
  // because the message, which names the code, is checked as well as the type.
  try {
    (void)layoutModeFromCode(12);
    FAIL() << "code 12 has no layout";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Unknown LayoutMode code: 12");
  }
}

// The controller publishes its parts in the global locator, some under the page's tag and
// ILivePreviewControl without one. The test looks them up, closes the controller and expects the
// same lookups to find nothing, so other code cannot reach a closed page.
TEST(LiveControllerTest, RegistersItsFacetsUntilItCloses) {
  LiveLogicWorld world;
  auto& controller = world.makeController();
  const std::string tag = AppVideoPreviewLogic::tag();
  auto& locator = core::Locator::global();
  // The cast turns the lift part into the registered interface type first, so that two pointers of
  // the same type are compared.
  EXPECT_EQ(locator.tryFind<TheLiftLogic>(tag), static_cast<TheLiftLogic*>(&controller.lift()));
  EXPECT_EQ(locator.tryFind<PresetSheetLogic>(tag), &controller.presetSheet());
  EXPECT_NE(locator.tryFind<ControlJoystickLogic>(tag), nullptr);
  EXPECT_NE(locator.tryFind<TheRightLogic>(tag), nullptr);
  EXPECT_TRUE(locator.isRegistered<DeviceVideoSyncService>());
  EXPECT_EQ(locator.tryFind<ILivePreviewControl>(), static_cast<ILivePreviewControl*>(&controller));
  // onClose ends the registrations but not the object: the world still holds the controller, which
  // is why putKeys can be read from it below.
  controller.onClose();
  EXPECT_EQ(locator.tryFind<ILivePreviewControl>(), nullptr);
  EXPECT_EQ(locator.tryFind<TheLiftLogic>(tag), nullptr);
  EXPECT_EQ(locator.tryFind<ControlJoystickLogic>(tag), nullptr);
  EXPECT_TRUE(controller.putKeys().empty());
}

// getWidget makes the page once and then returns the same widget, together with one controller
// that can be found without a tag. dispose has to end both that registration and those of the
// controller's parts.
TEST(LiveControllerTest, TheKeptPageBindsOneControllerUntilDisposed) {
  LiveLogicWorld world;
  QWidget* page = AppVideoPreviewConfig::getWidget();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(AppVideoPreviewConfig::getWidget(), page);
  auto* controller = core::tryFind<AppVideoPreviewLogic>();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(core::tryFind<ILivePreviewControl>(), static_cast<ILivePreviewControl*>(controller));
  // From here on the test makes lookups only; page and controller are pointers taken before the
  // dispose and are not used again.
  AppVideoPreviewConfig::dispose();
  EXPECT_EQ(core::tryFind<AppVideoPreviewLogic>(), nullptr);
  EXPECT_EQ(core::tryFind<ILivePreviewControl>(), nullptr);
  EXPECT_EQ(core::tryFind<TheLiftLogic>(AppVideoPreviewLogic::tag()), nullptr);
}

// Follows the whole start: initialise starts the native player with the stored counts, sends the
// layout and the user, and registers the scene of the first page, whose texture then becomes the
// current one. Each row changes only the stored counts.
TEST(LiveControllerTest, StartsTheNativePlayerOnceAndRegistersTheFirstScene) {
  struct Row {
    std::optional<core::KvValue> stored;
    std::vector<int64_t> counts;
  };
  // The list 1, 32, 48 reaches the player as 64, 32, 48: the first number is replaced and the
  // others are kept. The text "[8,0]" reaches it as 64, 16, 16.
  for (const Row& row : {Row{core::KvValue(std::vector<int64_t>{1, 32, 48}), {64, 32, 48}},
                         Row{core::KvValue(std::string("[8,0]")), {64, 16, 16}}}) {
    LiveLogicWorld world;
    FakePlayer fake;
    if (row.stored) {
      ASSERT_TRUE(world.settings->set("A837k82", *row.stored));
    }
    fake.channel.answer("initialOBS", EncodableValue(true));
    fake.channel.answer("setLayoutType", EncodableValue(true));
    // The texture id is 1 << 32 on purpose: cut to 32 bits it would be 0, so any step that narrows
    // it makes the checks on the page texture and the current texture fail.
    fake.channel.answer("renderRegisterScene2", EncodableValue(int64_t{1} << 32));
    auto& controller = world.makeController(&fake.player);
    ASSERT_TRUE(testsupport::awaitTaskVoid(controller.initialise()));
    const auto obs = fake.channel.callsOf("initialOBS");
    // Exactly one call is allowed, because a second one would start the native player again.
    ASSERT_EQ(obs.size(), 1u);
    const auto& args = std::get<EncodableList>(obs[0].arguments);
    ASSERT_EQ(args.size(), 7u);
    // The counts are the last three of the seven arguments, the places where LiveStopTest passes
    // 64, 16, 16 to initialOBS.
    EXPECT_EQ((std::vector<int64_t>{args[4].LongValue(), args[5].LongValue(), args[6].LongValue()}), row.counts);
    // onInit's start-up runs initePlayer without waiting for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().currentSynthesizedTextureId.value() == int64_t{1} << 32; }, 5000));
    EXPECT_TRUE(controller.initialised());
    auto& sync = AppVideoPreviewLogic::sync();
    EXPECT_TRUE(sync.playerInit);
    const auto layout = fake.channel.callsOf("setLayoutType");
    ASSERT_FALSE(layout.empty());
    // The last call is the one that counts, as the layout may be sent more than once. No layout is
    // stored in this world, so the page is in grid3x3, which the player gets as code 4.
    EXPECT_EQ(std::get<EncodableList>(layout.back().arguments)[1].LongValue(), 4);
    const auto scene = fake.channel.callsOf("renderRegisterScene2");
    ASSERT_FALSE(scene.empty());
    const auto& sceneArgs = std::get<EncodableList>(scene.back().arguments);
    // The scene is registered for the same code 4 and for page 0; the texture the player returns
    // must therefore appear at page 0 of grid3x3.
    EXPECT_EQ(sceneArgs[1].LongValue(), 4);
    EXPECT_EQ(sceneArgs[2].LongValue(), 0);
    EXPECT_EQ(controller.state().pageTexture(LayoutMode::grid3x3, 0), int64_t{1} << 32);
    EXPECT_EQ(controller.state().currentSynthesizedTextureId.value(), int64_t{1} << 32);
    // The shared service keeps a layout per play mode, and the live one has to match the page's
    // own. The pointer is checked first because the next line reads through it.
    ASSERT_NE(sync.currentLayoutMode.find(widgets::DesktopPlayMode::livePlayMode), nullptr);
    EXPECT_EQ(*sync.currentLayoutMode.find(widgets::DesktopPlayMode::livePlayMode), LayoutMode::grid3x3);
    const auto user = fake.channel.callsOf("updateUserInfo");
    ASSERT_FALSE(user.empty());
    const auto* id = engine::FindKey(std::get<engine::EncodableMap>(user.back().arguments), "id");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->IntOr(0), kUserId);

    // The layout watcher ends the hovered overlay.
    controller.state().hoveredPtzOverlayIndex.set(3);
    // The new layout must differ from the current grid3x3, or there would be no change for the
    // watcher to see. The hovered index then goes from 3 back to -1, which is waited for as the
    // watcher need not run inside set.
    controller.state().currentLayoutMode.set(LayoutMode::grid4x4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().hoveredPtzOverlayIndex.value() == -1; }, 2000));
  }
}

// When the player answers false, initialise still ends normally, without an exception, but goes no
// further: neither the layout nor the user is sent and both the shared and the controller's own
// flag stay false.
TEST(LiveControllerTest, ARefusedPlayerStartLeavesThePageWithoutEventsOrWorkers) {
  LiveLogicWorld world;
  FakePlayer fake;
  fake.channel.answer("initialOBS", EncodableValue(false));
  auto& controller = world.makeController(&fake.player);
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.initialise()));
  EXPECT_FALSE(AppVideoPreviewLogic::sync().playerInit);
  EXPECT_FALSE(controller.initialised());
  EXPECT_TRUE(fake.channel.callsOf("setLayoutType").empty());
  EXPECT_TRUE(fake.channel.callsOf("updateUserInfo").empty());
}

// Closing the page while initialise is still running must stop everything that would follow the
// player's start. The two flags part here: playerInit belongs to the player and turns true,
// initialised belongs to the page and stays false.
TEST(LiveControllerTest, APageClosedDuringThePlayerStartStartsNothing) {
  LiveLogicWorld world;
  FakePlayer fake;
  fake.channel.answer("initialOBS", EncodableValue(true));
  auto& controller = world.makeController(&fake.player);
  // The task is kept and not awaited, so that onClose runs before the start is finished. Awaiting
  // it at once would close a page that is already up and test something else.
  auto starting = controller.initialise();
  controller.onClose();
  ASSERT_TRUE(testsupport::awaitTaskVoid(std::move(starting)));
  EXPECT_TRUE(AppVideoPreviewLogic::sync().playerInit) << "the player itself did start";
  EXPECT_FALSE(controller.initialised());
  EXPECT_TRUE(fake.channel.callsOf("updateUserInfo").empty());
  EXPECT_TRUE(fake.channel.callsOf("setLayoutType").empty());
}

// Feeds live events straight into the controller's listener, with no player given to it, and
// checks the three places that must agree afterwards: the page's cells, the device's list of
// textures by channel, and the control state kept per texture.
class LiveEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 1001 is the handle by which the events name CAM1. The camera is listed before the controller
    // is made, so it is known when the first event comes.
    world.listCamera("CAM1", 1001);
    controller = &world.makeController();
  }
  void send(std::initializer_list<EncodableValue> items) {
    // Waits until the listener has finished, so the caller can check the state on the next line. A
    // failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(testsupport::awaitTaskVoid(controller->_onCommandListener(event(items))));
  }
  DeviceVideoSyncService& sync() { return AppVideoPreviewLogic::sync(); }
  // The textures of one device, indexed by channel, with -1 for a channel that has no picture. A
  // device without an entry gives an empty list, which differs from a list holding just -1.
  std::vector<int64_t> liveList(const std::string& id) {
    const auto* list = sync().deviceIdToVideoMapLivePlay.find(id);
    return list ? *list : std::vector<int64_t>{};
  }
  // Texture id of a main cell; position must be from 0 to 63, as it indexes the list directly.
  int cell(int position) { return controller->state().textureIds.value()[static_cast<size_t>(position)]; }

  LiveLogicWorld world;
  AppVideoPreviewLogic* controller = nullptr;
};

// After the name, LivePlayOK carries the texture, the position and the channel: here texture 5,
// position 0 and channel 2.
TEST_F(LiveEventsTest, LivePlayOkFillsTheCellAndTheDevicesChannelList) {
  send({int64_t{1001}, "LivePlayOK", int64_t{5}, int64_t{0}, int64_t{2}});
  EXPECT_EQ(cell(0), 5);
  // The list is filled up to the channel that plays: channel 2 puts 5 at index 2 and leaves -1 for
  // channels 0 and 1.
  EXPECT_EQ(liveList("CAM1"), (std::vector<int64_t>{-1, -1, 5}));
  auto control = sync().getVideoControlState(0, 5);
  ASSERT_TRUE(control);
  EXPECT_EQ(control->did.value(), "CAM1");
  EXPECT_EQ(control->channel.value(), 2);
  EXPECT_TRUE(control->isPlaying.value());
  EXPECT_FALSE(control->showedTitle.value().isEmpty());

  // A handle no device has still places its texture, without a control state.
  send({int64_t{999}, "LivePlayOK", int64_t{9}, int64_t{3}, int64_t{0}});
  EXPECT_EQ(cell(3), 9);
  EXPECT_FALSE(sync().getVideoControlState(0, 9));

  // An extension window's position goes to that window, not to the main cells.
  auto window = std::make_shared<LiveExtensionWindowContext>(1, 64);
  // The window must be among the connected ones before the event comes, since the position alone
  // decides where the texture goes.
  world.extensions->contexts().addConnected(window);
  send({int64_t{1001}, "LivePlayOK", int64_t{11}, int64_t{70}, int64_t{0}});
  // The window was made with 64 as its first position, so position 70 is its cell 70 - 64 = 6.
  EXPECT_EQ(window->textureIds()[6], 11);
  EXPECT_EQ(std::count(controller->state().textureIds.value().begin(), controller->state().textureIds.value().end(), 11),
            0);
}

// A pause changes the state and leaves the cell alone, while a new texture id has to be carried
// through the cell, the channel list and the control state. If one of them kept the old id, later
// events for the new one would miss it.
TEST_F(LiveEventsTest, PauseStateAndTextureReplacementFollowTheCell) {
  send({int64_t{1001}, "LivePlayOK", int64_t{5}, int64_t{4}, int64_t{0}});
  send({int64_t{1001}, "LivePauseState", int64_t{5}, int64_t{1}});
  // The number after the texture is the pause state: 1 means paused, 0 means playing again.
  EXPECT_FALSE(sync().getVideoControlState(0, 5)->isPlaying.value());
  send({int64_t{1001}, "LivePauseState", int64_t{5}, int64_t{0}});
  EXPECT_TRUE(sync().getVideoControlState(0, 5)->isPlaying.value());

  // This event carries the old texture, the new one and the channel, but no position: the cell is
  // found by the old id, so texture 5 in cell 4 becomes 8 in the same cell.
  send({int64_t{1001}, "LiveModeTextureSizeChanged", int64_t{5}, int64_t{8}, int64_t{0}});
  EXPECT_EQ(cell(4), 8);
  EXPECT_EQ(liveList("CAM1"), (std::vector<int64_t>{8}));
  // Control states are looked up by texture, so the entry under 5 has to go when the one under 8
  // appears.
  EXPECT_FALSE(sync().getVideoControlState(0, 5));
  ASSERT_TRUE(sync().getVideoControlState(0, 8));
  EXPECT_EQ(sync().getVideoControlState(0, 8)->did.value(), "CAM1");
}

TEST_F(LiveEventsTest, AnExtensionCellsNewTextureTakesItsControlStateAlong) {
  auto window = std::make_shared<LiveExtensionWindowContext>(1, 64);
  world.extensions->contexts().addConnected(window);
  send({int64_t{1001}, "LivePlayOK", int64_t{12}, int64_t{70}, int64_t{1}});
  ASSERT_EQ(window->textureIds()[6], 12);
  // Sets a value that a newly made control state would not have been given by the event, so that
  // the check on texture 15 shows the old state moved and was not just replaced.
  sync().getVideoControlState(0, 12)->isListening.set(true);

  send({int64_t{1001}, "LiveModeTextureSizeChanged", int64_t{12}, int64_t{15}, int64_t{1}});
  EXPECT_EQ(window->textureIds()[6], 15);
  // Channel 1 is the second place of the list, so 15 follows a -1 for channel 0.
  EXPECT_EQ(liveList("CAM1"), (std::vector<int64_t>{-1, 15}));
  EXPECT_FALSE(sync().getVideoControlState(0, 12));
  const auto moved = sync().getVideoControlState(0, 15);
  ASSERT_TRUE(moved);
  EXPECT_TRUE(moved->isListening.value());
  EXPECT_EQ(moved->channel.value(), 1);
}

// A broken stream does not free its cell. The cell keeps the position for the same device and
// channel, so the picture can return to where it was, while the device's channel list already
// shows the stream as gone.
TEST_F(LiveEventsTest, ABrokenStreamKeepsItsCellWithTheNegatedTexture) {
  send({int64_t{1001}, "LivePlayOK", int64_t{5}, int64_t{2}, int64_t{0}});
  // Not a break (state 1) and no texture (0): nothing changes.
  send({int64_t{1001}, "livePlayBreakDown", int64_t{5}, int64_t{1}});
  // Texture 0 names no cell, so even state 0, which does mean a break, must be ignored here.
  send({int64_t{1001}, "livePlayBreakDown", int64_t{0}, int64_t{0}});
  EXPECT_EQ(cell(2), 5);

  send({int64_t{1001}, "livePlayBreakDown", int64_t{5}, int64_t{0}});
  // The negated id, -5, tells a held cell from an empty one, which is -1.
  EXPECT_EQ(cell(2), -5);
  // A held position must not be offered to another preview, though no picture runs in it.
  EXPECT_FALSE(controller->state().cells.isLivePreviewSlotAvailable(2));
  EXPECT_TRUE(controller->state().cells.isRetainedMainPreviewPosition("CAM1", 0, 2));
  // The record holds device, channel and texture, the texture in its positive form, 5, unlike the
  // cell's -5.
  EXPECT_EQ(controller->state().cells.disconnectedSlots.at(2), (DisconnectedMainLiveSlot{"CAM1", 0, 5}));
  EXPECT_EQ(controller->state().previewPos.at("CAM1").at(0), 2);
  // The entry for the channel stays in place and becomes -1; the list is not shortened.
  EXPECT_EQ(liveList("CAM1"), (std::vector<int64_t>{-1}));
  EXPECT_TRUE(controller->reconnect().pendingLiveReconnectDeviceIds().empty()) << "a camera asks for no reconnect here";
}

// Stops devices through a fake player and reads from the recorded quitLivePlay calls which handles
// were really ended.
class LiveStopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.channel.answer("initialOBS", EncodableValue(true));
    fake.channel.answer("quitLivePlay", EncodableValue(true));
    // The fixture starts the player itself, as these tests do not call initialise. It does so
    // before the controller is given the player.
    ASSERT_TRUE(testsupport::awaitTask(fake.player.initialOBS("/app", 1.0, "", "P", 64, 16, 16)));
    controller = &world.makeController(&fake.player);
  }
  // Puts the device's texture at a main position, selected, as a LivePlayOK would.
  void showAt(const std::string& id, int64_t handle, int texture, int position) {
    // The handle decides which device the texture belongs to; id only makes the calling lines
    // readable. The channel is always 0, so each device has a single texture.
    ASSERT_TRUE(testsupport::awaitTaskVoid(controller->_onCommandListener(
        event({handle, "LivePlayOK", int64_t{texture}, int64_t{position}, int64_t{0}}))));
    controller->state().selectedItems.update([&](std::vector<int>& items) { items.push_back(position); });
    (void)id;
  }
  // The handles of the quitLivePlay calls so far, in the order they were made; the handle is the
  // first argument.
  std::vector<int64_t> quitHandles() {
    std::vector<int64_t> handles;
    for (const auto& call : fake.channel.callsOf("quitLivePlay")) {
      handles.push_back(std::get<EncodableList>(call.arguments)[0].LongValue());
    }
    return handles;
  }

  LiveLogicWorld world;
  FakePlayer fake;
  AppVideoPreviewLogic* controller = nullptr;
};

// Each row stops the same camera in another way. The cell, the selection, the control state and
// the playing flag are cleared in all of them; what differs is whether the player is told to quit
// and whether a timed-out cell survives.
TEST_F(LiveStopTest, AStopEmptiesTheCellsAndQuitsUnlessOnlyTheStreamStops) {
  struct Row {
    bool onlyStopCgi;
    int quitCode;
    bool quits;
    bool keepsTimedOutCell;
  };
  world.listCamera("CAM1", 1001);
  // A plain stop quits and drops the timed-out cell; onlyStopCgi drops that cell too but sends no
  // quit; quit code -1 quits and keeps the cell.
  for (const Row& row : {Row{false, 0, true, false}, Row{true, 0, false, false}, Row{false, -1, true, true}}) {
    SCOPED_TRACE(std::to_string(row.onlyStopCgi) + " " + std::to_string(row.quitCode));
    // The rows share one player, so the calls of the row before are forgotten, or quitHandles
    // would count them again.
    fake.channel.clear();
    showAt("CAM1", 1001, 5, 3);
    // Position 10 is a timed-out cell of the same camera, apart from the playing one at position
    // 3, so that its fate can be checked on its own.
    controller->state().livePreviewTimedOutSlots.update(
        [](auto& map) { map[10] = LivePreviewTimedOutSlot{"CAM1", 0, 6, "CAM1"}; });
    ASSERT_TRUE(testsupport::awaitTaskVoid(controller->stopLivePlay("CAM1", row.onlyStopCgi, row.quitCode)));
    EXPECT_EQ(controller->state().textureIds.value()[3], -1);
    EXPECT_TRUE(controller->state().selectedItems.value().empty());
    EXPECT_FALSE(AppVideoPreviewLogic::sync().getVideoControlState(0, 5));
    // The device keeps its entry with -1 for the channel; the pointer from find is read directly,
    // so a removed entry would not do.
    EXPECT_EQ(*AppVideoPreviewLogic::sync().deviceIdToVideoMapLivePlay.find("CAM1"), (std::vector<int64_t>{-1}));
    EXPECT_FALSE(controller->state().isPlayings.at("CAM1"));
    EXPECT_EQ(quitHandles(), row.quits ? std::vector<int64_t>{1001} : std::vector<int64_t>{});
    if (row.quits) {
      // The quit code is passed on unchanged as the third argument, -1 included.
      EXPECT_EQ(std::get<EncodableList>(fake.channel.callsOf("quitLivePlay")[0].arguments)[2].LongValue(), row.quitCode);
    }
    EXPECT_EQ(controller->state().livePreviewTimedOutSlots.value().count(10), row.keepsTimedOutCell ? 1u : 0u);
    // The last row leaves its timed-out cell in place, so the map is emptied by hand to give each
    // row the same start.
    controller->state().livePreviewTimedOutSlots.set({});
  }
}

// Nine cameras fill cells 0 to 8 with textures 10 to 18. Stopping all must send one quit for each
// handle and leave none of the 64 cells filled.
TEST_F(LiveStopTest, StopAllStopsEveryDeviceOfTheList) {
  for (int i = 0; i < 9; ++i) world.listCamera("CAM" + std::to_string(i), 2000 + i);
  for (int i = 0; i < 9; ++i) showAt("CAM" + std::to_string(i), 2000 + i, 10 + i, i);
  ASSERT_TRUE(testsupport::awaitTaskVoid(
      controller->cameraPlay()._stopAllLivePlayDevices(controller->services().devices->desktopDevices())));
  auto handles = quitHandles();
  // The handles are sorted because the order in which the devices are stopped is not part of what
  // is checked; a missing or repeated one still shows.
  std::sort(handles.begin(), handles.end());
  EXPECT_EQ(handles, (std::vector<int64_t>{2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008}));
  EXPECT_EQ(controller->state().textureIds.value(), std::vector<int>(64, -1));
}


// The device list as the recording reads it: the model and the desktop entry of one
// listed device.
std::shared_ptr<model::DeviceDesktop> listInDeviceList(const std::string& id, bool nvr) {
  // Reads the information that the world's listCamera stored, so the id has to be listed there
  // first. The nvr flag is set on the entry by hand, which lets a device listed as a camera act as
  // an NVR.
  auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(id);
  auto device = std::make_shared<model::DeviceModel>(id, info);
  auto entry = std::make_shared<model::DeviceDesktop>(device);
  entry->isNvr = nvr;
  auto* list = core::tryFind<widgets::AppDeviceLogic>();
  // The list is made by the first call and shared by later ones, so several devices of a test end
  // up in the same list.
  if (list == nullptr) {
    list = &core::Locator::global().put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
  }
  // The plain list and the desktop list must hold the same model object: entry wraps device, so a
  // change made through one is seen through the other.
  list->state().devices.add(device);
  list->state().desktopDevices.add(entry);
  return entry;
}

// A fake player that starts, takes device information and switches recordings.
void startedPlayer(FakePlayer& fake) {
  // Only prepares the answers; nothing starts until the test calls initialise or initialOBS. A
  // test that needs another answer sets it again afterwards.
  fake.channel.answer("initialOBS", EncodableValue(true));
  fake.channel.answer("setLayoutType", EncodableValue(true));
  fake.channel.answer("renderRegisterScene2", EncodableValue(int64_t{1} << 32));
  fake.channel.answer("updateDeviceInfo", EncodableValue(true));
  fake.channel.answer("switchRecordLive", EncodableValue(true));
}

// The channels being recorded, one bit for each: bit n stands for channel n.
int64_t recordFlags(const testsupport::FakePlayerChannel::Call& call) {
  return std::get<EncodableList>(call.arguments)[1].LongValue();
}

// The player takes the full set of recorded channels with each call, not the one that changed, so
// the logic has to remember what is already running on an NVR and add or remove one bit.
TEST(LiveRecordTest, ChannelMasksFileLengthAndRefusals) {
  LiveLogicWorld world;
  FakePlayer fake;
  startedPlayer(fake);
  world.listCamera("NVR1", 9);
  world.listCamera("CAM1", 11);
  auto& controller = world.makeController(&fake.player);
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.initialise()));
  auto record = [&](const std::string& id, bool on, std::optional<int> channel) {
    // A task that gives no result also counts as false here, so a true means that the switch
    // finished and was accepted.
    return testsupport::awaitTask(controller.recording().switchLiveRecord(id, on, channel)).value_or(false);
  };
  EXPECT_FALSE(record("CAM1", true, std::nullopt)) << "not in the device list";
  EXPECT_TRUE(fake.channel.callsOf("switchRecordLive").empty());

  listInDeviceList("NVR1", true);
  listInDeviceList("CAM1", false);
  EXPECT_TRUE(record("NVR1", true, 1));
  EXPECT_TRUE(record("NVR1", true, 3));
  EXPECT_TRUE(record("NVR1", false, 1));
  EXPECT_FALSE(record("NVR1", true, 40)) << "the recorder takes channels 0 to 31";
  EXPECT_TRUE(record("CAM1", true, std::nullopt));
  const auto calls = fake.channel.callsOf("switchRecordLive");
  // Six requests were made and four reached the player: the unlisted camera and channel 40 were
  // turned down before any call.
  ASSERT_EQ(calls.size(), 4u);
  // The masks build on each other: channel 1 gives 2, adding channel 3 gives 2 + 8 = 10, and
  // ending channel 1 leaves 8. The camera, asked for without a channel, uses bit 0 and gives 1.
  EXPECT_EQ(recordFlags(calls[0]), 2);
  EXPECT_EQ(recordFlags(calls[1]), 10);
  EXPECT_EQ(recordFlags(calls[2]), 8);
  EXPECT_EQ(recordFlags(calls[3]), 1);
  EXPECT_EQ(std::get<EncodableList>(calls[3].arguments)[2].LongValue(), 600);
  // The player is also told about the device it records; the last such call must be for the last
  // device recorded.
  const auto info = fake.channel.callsOf("updateDeviceInfo");
  ASSERT_FALSE(info.empty());
  const auto* id = engine::FindKey(std::get<engine::EncodableMap>(info.back().arguments), "id");
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(std::get<std::string>(*id), "CAM1");

  fake.channel.answer("switchRecordLive", EncodableValue(false));
  EXPECT_FALSE(record("CAM1", false, std::nullopt)) << "a stop the player refuses";
}

// The recording time is shown per cell and driven by a timer. It must count while the recording
// runs, return to 0 when it stops, and leave no timer behind after a stop or after the page
// closes.
TEST(LiveRecordTest, CellsCountTheRecordingTimeUntilItStops) {
  // The fake clock is put in place before the world and the controller exist, so that the timers
  // they make run on it and seconds pass only through advance.
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  LiveLogicWorld world;
  FakePlayer fake;
  startedPlayer(fake);
  world.listCamera("CAM1", 11);
  auto& controller = world.makeController(&fake.player);
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.initialise()));
  listInDeviceList("CAM1", false);
  auto& sync = AppVideoPreviewLogic::sync();
  // Makes the cell by hand in place of a LivePlayOK event. The device id on the cell and the
  // channel list holding texture 7 together tie it to CAM1.
  auto cell = sync.assignDeviceToVideo(7, 0);
  cell->did.set("CAM1");
  cell->showedTitle.set("Front door");
  sync.deviceIdToVideoMapLivePlay.put("CAM1", {7});
  EXPECT_EQ(controller.recording().getDevNameBytxtId(7), QString("Front door"));
  // Texture 0 has no control state and so gives no name at all, not an empty one.
  EXPECT_EQ(controller.recording().getDevNameBytxtId(0), std::nullopt);

  ASSERT_TRUE(testsupport::awaitTask(controller.recording().switchLiveRecord("CAM1", true)).value_or(false));
  clock.advance(std::chrono::milliseconds(3000));
  EXPECT_EQ(cell->recordingTime.value(), 3);
  EXPECT_TRUE(cell->recordLiveTimer.isActive());
  ASSERT_TRUE(testsupport::awaitTask(controller.recording().switchLiveRecord("CAM1", false)).value_or(false));
  EXPECT_EQ(cell->recordingTime.value(), 0);
  EXPECT_FALSE(cell->recordLiveTimer.isActive());
  // Time goes on after the stop to show that the timer has really ended; a 0 right after the stop
  // could be a reset with the timer still running.
  clock.advance(std::chrono::milliseconds(2000));
  EXPECT_EQ(cell->recordingTime.value(), 0);
  EXPECT_TRUE(controller.state().recordTimers.empty());

  // Closing the page ends a recording's timer.
  ASSERT_TRUE(testsupport::awaitTask(controller.recording().switchLiveRecord("CAM1", true)).value_or(false));
  // The page closes in the middle of a recording. The cell outlives it in the shared service, so a
  // timer left running would go on writing to it.
  controller.onClose();
  clock.advance(std::chrono::milliseconds(2000));
  EXPECT_EQ(cell->recordingTime.value(), 0);
  EXPECT_TRUE(controller.state().recordTimers.empty());
}

// Takes the place of local playback and notes which devices it was asked to refresh; it ends at
// once, so the recording does not wait on it.
class RefreshedRecordings final : public LocalPlaybackRefresh {
 public:
  std::vector<std::string> deviceIds;
  QCoro::Task<void> refreshDeviceRecordings(std::shared_ptr<model::DeviceModel> device) override {
    deviceIds.push_back(device->id);
    co_return;
  }
};

// The recording part alone, over a state of its own and the device list's directory.
TEST(LiveRecordingPartTest, OnlyAStopThePlayerTookIsHandedToLocalPlayback) {
  LiveLogicWorld world;
  // With the whole page the controller registers this service; the recording part is used without
  // one here, so the test has to provide it.
  world.locator->put<widgets::DeviceVideoSyncService>(std::make_shared<widgets::DeviceVideoSyncService>(), {}, true);
  FakePlayer fake;
  startedPlayer(fake);
  ASSERT_TRUE(testsupport::awaitTask(fake.player.initialOBS("/app", 1.0, "", "P", 64, 16, 16)));
  world.listCamera("CAM1", 11);
  listInDeviceList("CAM1", false);
  placement_test::FakeSources sources;
  AppVideoPreviewState state{sources, nullptr};
  DeviceListDirectory devices;
  RefreshedRecordings playback;
  // Declared after the four things it works on, so it is destroyed before them.
  LiveRecordingLogic recording{LiveRecordingNeeds{state, fake.player, devices, playback}};
  auto record = [&](bool on) { return testsupport::awaitTask(recording.switchLiveRecord("CAM1", on)); };

  // The result is compared as an optional: a task that did not finish equals neither true nor
  // false, so a refused stop cannot be confused with one that gave no answer.
  EXPECT_EQ(record(true), true);
  EXPECT_TRUE(playback.deviceIds.empty()) << "a start has no file to list yet";
  EXPECT_EQ(record(false), true);
  EXPECT_EQ(playback.deviceIds, std::vector<std::string>{"CAM1"});
  EXPECT_EQ(record(true), true);
  fake.channel.answer("switchRecordLive", EncodableValue(false));
  EXPECT_EQ(record(false), false) << "the player kept no file";
  // The count stays at 1 from the stop before; a refused stop must not make local playback look
  // for a new file.
  EXPECT_EQ(playback.deviceIds.size(), 1u);
}


// The live question dialog on screen, once it shows.
std::vector<std::vector<int64_t>> audioSwitches(const testsupport::FakePlayerChannel& channel) {
  std::vector<std::vector<int64_t>> calls;
  for (const auto& call : channel.callsOf("switchAudio")) {
    const auto& args = std::get<EncodableList>(call.arguments);
    // The switch is turned into 1 or 0 so that a whole call can be compared as one row: the row
    // 11, 0, 1, -1 is handle 11 being switched on.
    calls.push_back({args[0].LongValue(), args[1].LongValue(), std::get<bool>(args[2]) ? 1 : 0, args[3].LongValue()});
  }
  return calls;
}

// Opening the sound of one device while another is heard raises a question. The test goes through
// its three outcomes in turn: dismissed, agreed to and kept, and then no longer asked.
TEST(LiveListeningTest, OtherListenersAreAskedAboutAndTheAnswerCanBeKept) {
  LiveLogicWorld world;
  FakePlayer fake;
  startedPlayer(fake);
  fake.channel.answer("switchAudio", EncodableValue(true));
  world.listCamera("CAM1", 11);
  world.listCamera("CAM2", 12);
  world.listCamera("CAM3", 13);
  auto& controller = world.makeController(&fake.player);
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.initialise()));
  auto& sync = AppVideoPreviewLogic::sync();
  sync.assignDeviceToVideo(21, 0);
  sync.deviceIdToVideoMapLivePlay.put("CAM1", {21});
  auto listen = [&](const std::string& id, bool on, std::optional<std::vector<int64_t>> cells = std::nullopt) {
    // Returns the task without waiting, so that the test can answer the dialog while the switch is
    // held up by it. Awaiting it first would leave the question unanswered.
    return controller.sound().switchLivePlayAudio(listInDeviceList(id, false), on, std::nullopt, std::move(cells));
  };
  auto listening = [&](const std::string& id) {
    const auto& records = controller.state().userVideoControlStates.value();
    // A device that was never switched has no record yet and counts as not listening.
    return records.count(id) != 0 && records.at(id)->isListening.value();
  };

  ASSERT_TRUE(testsupport::awaitTaskVoid(listen("CAM1", true, std::vector<int64_t>{21})));
  EXPECT_EQ(audioSwitches(fake.channel), (std::vector<std::vector<int64_t>>{{11, 0, 1, -1}}));
  EXPECT_TRUE(listening("CAM1"));
  EXPECT_TRUE(sync.getVideoControlState(0, 21)->isListening.value());

  // Dismissed: nothing switches.
  auto second = listen("CAM2", true);
  auto* view = shownQuestion();
  ASSERT_NE(view, nullptr);
  view->reject();
  ASSERT_TRUE(testsupport::awaitTaskVoid(std::move(second)));
  EXPECT_EQ(audioSwitches(fake.channel).size(), 1u);
  EXPECT_FALSE(listening("CAM2"));

  // "是" with the box ticked: CAM1 goes off, and the answer is kept.
  second = listen("CAM2", true);
  view = shownQuestion();
  ASSERT_NE(view, nullptr);
  testsupport::grabWidgetPng(view, QStringLiteral("live_listen_question"));
  // The box is ticked before the button is pressed, since the press answers the question and the
  // box is read as part of that answer.
  view->findChild<QCheckBox*>(QStringLiteral("check0"))->click();
  view->findChild<QPushButton*>(QStringLiteral("yes"))->click();
  ASSERT_TRUE(testsupport::awaitTaskVoid(std::move(second)));
  // CAM1 may go off a little after CAM2's own switch has finished, so its state is waited for and
  // not read at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !listening("CAM1"); }, 2000));
  EXPECT_TRUE(listening("CAM2"));
  EXPECT_FALSE(sync.getVideoControlState(0, 21)->isListening.value());
  EXPECT_EQ(controller.state().awaysCloseOtherAudioWhenOpenAudio, std::optional<bool>(true));

  // The task ends without anyone pressing a button, and CAM2 is closed on the strength of the kept
  // answer.
  ASSERT_TRUE(testsupport::awaitTaskVoid(listen("CAM3", true)));
  EXPECT_EQ(shownQuestion(300), nullptr) << "the kept answer asks no more";
  EXPECT_TRUE(listening("CAM3"));
  EXPECT_FALSE(listening("CAM2"));
}

// Two rules for values held per device: a volume is brought into 0 to 150 before it reaches the
// player, and a newly made cell takes its start values from the device's record.
TEST(LiveListeningTest, VolumesAreClampedAndNewCellsStartFromTheDeviceRecord) {
  LiveLogicWorld world;
  FakePlayer fake;
  startedPlayer(fake);
  fake.channel.answer("setAudioVolume", EncodableValue(true));
  world.listCamera("CAM1", 11);
  world.listCamera("NVR1", 12);
  auto& controller = world.makeController(&fake.player);
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.initialise()));
  auto& sync = AppVideoPreviewLogic::sync();
  // Only the channel list knows texture 31; no control state exists for it until the volume is
  // set.
  sync.deviceIdToVideoMapLivePlay.put("CAM1", {31});
  for (const int volume : {200, -5}) {
    EXPECT_EQ(testsupport::awaitTask(controller.sound().setLiveAudioVolume("CAM1", volume)).value_or(std::nullopt),
              std::optional<bool>(true));
  }
  const auto volumes = fake.channel.callsOf("setAudioVolume");
  ASSERT_EQ(volumes.size(), 2u);
  // 200 is cut to 150 and -5 is raised to 0; both are still sent and reported as taken, not
  // refused.
  EXPECT_EQ(std::get<EncodableList>(volumes[0].arguments)[2].LongValue(), 150);
  EXPECT_EQ(std::get<EncodableList>(volumes[1].arguments)[2].LongValue(), 0);
  EXPECT_EQ(sync.getVideoControlState(0, 31)->audioVolume.value(), 0) << "the cell was made and follows";
  // The final fallback is true, so the check passes only if the call really answered false for the
  // unknown device; no answer at all would fail it.
  EXPECT_FALSE(testsupport::awaitTask(controller.sound().setLiveAudioVolume("NONE", 50)).value_or(std::nullopt).value_or(true));

  // An NVR listening on channel 1: a new cell of channel 3 starts silent but keeps the volumes.
  auto nvr = listInDeviceList("NVR1", true);
  auto record = std::make_shared<player_binding::VideoControlState>();
  record->isListening.set(true);
  record->isTalking.set(true);
  record->audioVolume.set(70);
  record->audioInputVolume.set(60);
  controller.state().userVideoControlStates.update([&](auto& map) { map["NVR1"] = record; });
  // The NVR's current channel is kept in a global map, which outlives this test. It is erased at
  // the end because other tests use the same id and one of them expects no current channel.
  device::GlobalData::instance().nvrCurrentData["NVR1"] = 1;
  // Channel 3 is not the current one, so it starts with listening and talking off; channel 1 is
  // and takes both from the record. The volumes 70 and 60 are copied in either case.
  for (const auto& [channel, current] : {std::pair{3, false}, std::pair{1, true}}) {
    player_binding::VideoControlState cell;
    controller.sound()._syncInitialAudioControlState(cell, *nvr, channel);
    EXPECT_EQ(cell.isListening.value(), current) << channel;
    EXPECT_EQ(cell.isTalking.value(), std::optional<bool>(current)) << channel;
    EXPECT_EQ(cell.audioVolume.value(), 70);
    EXPECT_EQ(cell.audioInputVolume.value(), 60);
  }
  device::GlobalData::instance().nvrCurrentData.erase("NVR1");
}


// Covers talk from press to close: a repeated press while it opens, a second device talking at the
// same time, listening that follows talk, and the limit on the microphone volume.
TEST(LiveTalkTest, OneOpenAtATimeAndTheQuestionAboutOthersTalking) {
  LiveLogicWorld world;
  FakePlayer fake;
  startedPlayer(fake);
  fake.channel.answer("switchAudio", EncodableValue(true));
  fake.channel.answer("switchInputAudio", EncodableValue(true));
  fake.channel.answer("setAudioInputVolume", EncodableValue(true));
  world.listCamera("CAM1", 11);
  world.listCamera("CAM2", 12);
  // The stored 16 kHz support: no status question before talk.
  stores::Preferences::instance().attach(world.preferences.get(), world.protector);
  // Detaches the preferences however the test ends, also when an ASSERT leaves early. Declared
  // after the world, it runs before the world and its preferences are destroyed.
  struct Detach {
    ~Detach() { stores::Preferences::instance().attach(nullptr, nullptr); }
  } detach;
  ASSERT_TRUE(stores::DeviceManager::getInstance().setSupportAudio16k("CAM1", std::string("1")));
  ASSERT_TRUE(stores::DeviceManager::getInstance().setSupportAudio16k("CAM2", std::string("1")));
  auto& controller = world.makeController(&fake.player);
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.initialise()));
  auto cam1 = listInDeviceList("CAM1", false);
  auto cam2 = listInDeviceList("CAM2", false);
  auto& sync = AppVideoPreviewLogic::sync();
  sync.assignDeviceToVideo(41, 0);
  sync.deviceIdToVideoMapLivePlay.put("CAM1", {41});
  auto talking = [&](const std::string& id) {
    const auto& records = controller.state().userVideoControlStates.value();
    return records.count(id) != 0 && records.at(id)->isTalking.value().value_or(false);
  };

  // A second press while the first opens does nothing.
  auto first = controller.sound().switchLivePlayInputAudio(cam1, true, std::nullopt, std::vector<int64_t>{41});
  // The opening mark is set before the first task is awaited; it is what lets the second press
  // return without a call to the player, and it is gone once the opening ends.
  EXPECT_TRUE(controller.sound().isOpeningTalk("CAM1", std::nullopt));
  auto second = controller.sound().switchLivePlayInputAudio(cam1, true, std::nullopt, std::vector<int64_t>{41});
  ASSERT_TRUE(testsupport::awaitTaskVoid(std::move(second)));
  ASSERT_TRUE(testsupport::awaitTaskVoid(std::move(first)));
  EXPECT_EQ(fake.channel.callsOf("switchInputAudio").size(), 1u);
  EXPECT_FALSE(controller.sound().isOpeningTalk("CAM1", std::nullopt));
  EXPECT_TRUE(talking("CAM1"));
  const auto cell = sync.getVideoControlState(0, 41);
  EXPECT_EQ(cell->isTalking.value(), std::optional<bool>(true));
  EXPECT_TRUE(cell->isListening.value()) << "talk opens listening";
  const auto info = fake.channel.callsOf("updateDeviceInfo");
  ASSERT_FALSE(info.empty());
  const auto* rate = engine::FindKey(std::get<engine::EncodableMap>(info.back().arguments), "audio_16k");
  // The stored support has to reach the player with the device information, as the text 1 and not
  // as a number.
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(std::get<std::string>(*rate), "1");

  // Another device opens: "否" leaves both talking.
  auto other = controller.sound().switchLivePlayInputAudio(cam2, true);
  auto* view = shownQuestion();
  ASSERT_NE(view, nullptr);
  testsupport::grabWidgetPng(view, QStringLiteral("live_talk_question"));
  view->findChild<QPushButton*>(QStringLiteral("no"))->click();
  // Talk opens listening, which asks about CAM1's listening: "否" again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }, 2000));
  // The first dialog was waited out before this lookup, so what is found now is the question about
  // listening and not the one about talk again.
  auto* listening = shownQuestion();
  ASSERT_NE(listening, nullptr);
  listening->findChild<QPushButton*>(QStringLiteral("no"))->click();
  ASSERT_TRUE(testsupport::awaitTaskVoid(std::move(other)));
  EXPECT_TRUE(talking("CAM1"));
  EXPECT_TRUE(talking("CAM2"));

  // Closing talk closes listening too.
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.sound().switchLivePlayInputAudio(cam1, false, std::nullopt,
                                                                             std::vector<int64_t>{41})));
  EXPECT_FALSE(talking("CAM1"));
  // This is the same control state object taken while talk was open, so it shows the change
  // without a new lookup.
  EXPECT_EQ(cell->isTalking.value(), std::optional<bool>(false));
  EXPECT_FALSE(cell->isListening.value());

  EXPECT_EQ(testsupport::awaitTask(controller.sound().setLiveAudioInputVolume("CAM1", 151, -1)).value_or(std::nullopt),
            std::optional<bool>(true));
  // The volume is the second argument here; 151 is cut to 150, the same upper limit as for
  // listening.
  EXPECT_EQ(std::get<EncodableList>(fake.channel.callsOf("setAudioInputVolume").back().arguments)[1].LongValue(), 150);
}

// Hands microphone events to the sound part directly and checks the device record, the cell and
// the pending close together. The last part checks how the NVR channel for talk is chosen.
TEST(LiveTalkTest, MicrophoneEventsAndTheDeviceSideLeftOpen) {
  LiveLogicWorld world;
  FakePlayer fake;
  startedPlayer(fake);
  world.listCamera("NVR1", 21);
  auto& controller = world.makeController(&fake.player);
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.initialise()));
  auto nvr = listInDeviceList("NVR1", true);
  auto& sync = AppVideoPreviewLogic::sync();
  sync.assignDeviceToVideo(51, 0);
  sync.deviceIdToVideoMapLivePlay.put("NVR1", {51});
  const auto cell = sync.getVideoControlState(0, 51);
  // Looks the record up anew at each use. at throws if there is none, so the first error event
  // must have created it.
  const auto record = [&] { return controller.state().userVideoControlStates.value().at("NVR1"); };

  controller.sound()._handleAudioInputNativeState(21, "AudioInputErr.portaudio.init", 3);
  EXPECT_TRUE(controller.sound().hasPendingDeviceTalkClose("NVR1"));
  // The microphone failed but the device may have its side open: talking turns false while the
  // device-only mark and the warning are set, on the record and on the cell alike.
  EXPECT_EQ(record()->isTalking.value(), std::optional<bool>(false));
  EXPECT_TRUE(record()->isDeviceTalkOnly.value());
  EXPECT_EQ(record()->deviceTalkWarningMessage.value(), shell::trParams("本机麦克风启动失败，错误码：@code", {{"code", "3"}}));
  EXPECT_TRUE(cell->isDeviceTalkOnly.value());
  EXPECT_EQ(cell->deviceTalkWarningMessage.value(), record()->deviceTalkWarningMessage.value());

  controller.sound()._handleAudioInputNativeState(21, "NoAudioInputDevice", 0);
  // A later event replaces the warning of the earlier one; this text carries no code.
  EXPECT_EQ(record()->deviceTalkWarningMessage.value(), shell::trKey("未检测到本机麦克风输入设备"));
  controller.sound()._handleAudioInputNativeState(99, "AudioInputOK", 0);
  EXPECT_TRUE(controller.sound().hasPendingDeviceTalkClose("NVR1")) << "a handle of no device is ignored";

  controller.sound()._handleAudioInputNativeState(21, "AudioInputOK", 0);
  // A microphone that opens settles the failure before it: the pending close is dropped and
  // talking is on, in the record and in the player's own state for the handle.
  EXPECT_FALSE(controller.sound().hasPendingDeviceTalkClose("NVR1"));
  EXPECT_EQ(record()->isTalking.value(), std::optional<bool>(true));
  EXPECT_EQ(fake.player.getAudioInputState(21), std::optional<bool>(true));

  // With a recorded NVR talk channel a closed microphone leaves the device side marked.
  controller.sound()._markDeviceTalkCloseRequired("NVR1", "AudioInputSwitchFailed", 0);
  // Code 0 leaves the number out, so the plain text is expected in place of the one with an error
  // code.
  EXPECT_EQ(record()->deviceTalkWarningMessage.value(), shell::trKey("本机麦克风启动失败"));
  controller.state().nvrTalkChannels["NVR1"] = 2;
  controller.sound()._handleAudioInputNativeState(21, "CloseAudioInputOK", 0);
  EXPECT_TRUE(controller.sound().hasPendingDeviceTalkClose("NVR1"));
  EXPECT_EQ(cell->isTalking.value(), std::optional<bool>(false));

  // The talk channel: the recorded one closes, the given or current one opens, within the list.
  EXPECT_EQ(controller.sound()._resolveNvrTalkChannel("NVR1", false, 3, nvr.get()), 2);
  // Opening uses the channel asked for, even though 2 is recorded. With none asked for, the NVR's
  // current channel is used, and with no current one there is no result.
  EXPECT_EQ(controller.sound()._resolveNvrTalkChannel("NVR1", true, 3, nvr.get()), 3);
  EXPECT_EQ(controller.sound()._resolveNvrTalkChannel("NVR1", true, std::nullopt, nvr.get()), std::nullopt);
  device::GlobalData::instance().nvrCurrentData["NVR1"] = 1;
  EXPECT_EQ(controller.sound()._resolveNvrTalkChannel("NVR1", true, std::nullopt, nvr.get()), 1);
  device::GlobalData::instance().nvrCurrentData.erase("NVR1");
  // The size of the list is the first index past its end, so it is refused. Without an entry, as
  // in the last check, there is no list to compare with and 63 is passed through.
  EXPECT_EQ(controller.sound()._resolveNvrTalkChannel("NVR1", true, static_cast<int>(nvr->nvrList.size()), nvr.get()),
            std::nullopt);
  EXPECT_EQ(controller.sound()._resolveNvrTalkChannel("NVR1", true, 63, nullptr), 63);
}

// A talk the device took nothing of: the cells stop showing talk, the microphone is
// closed through the player, and for an NVR whose talk channel is open the device side
// stays marked for the next click; a camera has no device side to close.
TEST(LiveTalkTest, AStalledTalkClosesTheMicrophoneAndSaysSo) {
  // Both runs use the same device and differ only in whether a talk channel is recorded for it,
  // which is what decides if a close stays pending.
  for (const bool nvrChannelOpen : {false, true}) {
    LiveLogicWorld world;
    FakePlayer fake;
    startedPlayer(fake);
    world.listCamera("CAM1", 21);
    auto& controller = world.makeController(&fake.player);
    ASSERT_TRUE(testsupport::awaitTaskVoid(controller.initialise()));
    auto& sync = AppVideoPreviewLogic::sync();
    sync.assignDeviceToVideo(51, 0);
    sync.deviceIdToVideoMapLivePlay.put("CAM1", {51});
    const auto cell = sync.getVideoControlState(0, 51);
    controller.sound()._handleAudioInputNativeState(21, "AudioInputOK", 0);
    ASSERT_EQ(cell->isTalking.value(), std::optional<bool>(true));
    if (nvrChannelOpen) controller.state().nvrTalkChannels["CAM1"] = 2;
    // Calls are counted from here, so that the check after the event sees just the close it
    // caused.
    const size_t closesBefore = fake.channel.callsOf("switchInputAudio").size();

    controller.sound()._handleAudioInputNativeState(21, "AudioInputErr.talk.stalled", -3);
    EXPECT_EQ(cell->isTalking.value(), std::optional<bool>(false)) << nvrChannelOpen;
    const auto record = controller.state().userVideoControlStates.value().at("CAM1");
    EXPECT_EQ(record->isTalking.value(), std::optional<bool>(false));
    EXPECT_EQ(fake.player.getAudioInputState(21), std::optional<bool>(false));
    EXPECT_EQ(controller.sound().hasPendingDeviceTalkClose("CAM1"), nvrChannelOpen);
    if (nvrChannelOpen) {
      EXPECT_EQ(record->deviceTalkWarningMessage.value(), shell::trKey("对讲中断，设备未接收声音"));
    }
    // The state changes at once, but the close reaches the player a little later and has to be
    // waited for; the next line makes sure it was sent once and not twice.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.channel.callsOf("switchInputAudio").size() > closesBefore; }, 2000));
    EXPECT_EQ(fake.channel.callsOf("switchInputAudio").size(), closesBefore + 1);
    const auto close = fake.channel.callsOf("switchInputAudio").back();
    const auto& arguments = std::get<EncodableList>(close.arguments);
    EXPECT_EQ(arguments[0].LongValue(), 21);
    EXPECT_FALSE(std::get<bool>(arguments[1]));
  }
}


// Goes through the entry from a notification step by step: reading the target, giving up on a
// device that is not there, and clearing list filters that hide the device.
TEST(LiveNotificationTest, TargetsAndDevicesThatCannotBeShown) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  LiveLogicWorld world;
  FakePlayer fake;
  world.listCamera("CAM1", 11);
  world.listCamera("NVR1", 12);
  auto& controller = world.makeController(&fake.player);
  auto nvr = listInDeviceList("NVR1", true);
  // Turns the target into a pair of device and channel, so that a whole result can be compared in
  // one line; no target stays an empty optional.
  auto target = [&](const std::string& id, std::optional<int> channel) {
    const auto t = controller.notificationEntry()._normalizeNotificationLiveTarget(id, channel);
    return t ? std::optional<std::pair<std::string, std::optional<int>>>({t->deviceId, t->channel}) : std::nullopt;
  };
  using Pair = std::pair<std::string, std::optional<int>>;
  // A blank id gives no target and spaces around an id are cut off. An id such as NVR1_3 is split
  // into NVR1 and channel 3, also when the channel given is -1.
  EXPECT_EQ(target("  ", 2), std::nullopt);
  EXPECT_EQ(target(" CAM1 ", std::nullopt), Pair("CAM1", std::nullopt));
  EXPECT_EQ(target("NVR1", 3), Pair("NVR1", 3));
  EXPECT_EQ(target("NVR1_3", std::nullopt), Pair("NVR1", 3));
  EXPECT_EQ(target("NVR1_3", -1), Pair("NVR1", 3));

  // A device the list does not hold: about 16 seconds of looking, then false.
  auto missing = controller.openLivePreviewFromNotification("CAM9", -1);
  bool done = false;
  std::optional<bool> answer;
  // The result is taken through a callback because the search waits on the fake clock: awaiting it
  // here would leave nobody to move the time on.
  std::move(missing).then([&](bool opened) {
    answer = opened;
    done = true;
  });
  // Small steps let each wait of the search set up the next one. 200 steps of 100 ms allow 20
  // seconds, more than the 16 needed, and the loop ends as soon as the answer is there.
  for (int step = 0; step < 200 && !done; ++step) clock.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(answer, std::optional<bool>(false));
  EXPECT_GE(clock.monotonic(), std::chrono::milliseconds(16000));

  // A device the list's filters hide is shown again: the filters are reset first.
  auto& list = *core::tryFind<widgets::AppDeviceLogic>();
  list.state().selectedFilterId.set("offline");
  list.state().searchKeyword.put(model::DesktopPlayMode::livePlayMode, std::string("zzz"));
  (void)list.updateFilteredDevices();
  // The filter and the search text are both set, and the list is filtered again before the lookup,
  // so -1 means hidden and not missing.
  EXPECT_EQ(LiveNotificationEntry::_indexOfFilteredDesktopDevice(list, "NVR1"), -1);
  LiveNotificationEntry::_resetLiveDeviceListFilters(list);
  EXPECT_EQ(list.state().selectedFilterId.value(), "all");
  // NVR1 is the only device put in the device list, so once the filters are gone it stands at
  // index 0. Clearing them does not open its channel list.
  EXPECT_EQ(LiveNotificationEntry::_indexOfFilteredDesktopDevice(list, "NVR1"), 0);
  EXPECT_FALSE(nvr->isExpandedNvr.value());
}

// What the notification entry asked of the page; the first focus finds no cell.
class RecordingNotificationPage final : public LiveNotificationOpening {
 public:
  std::vector<std::pair<std::string, std::optional<int>>> rows;
  std::vector<int> channelStarts;
  int focuses = 0;
  QCoro::Task<void> selectNotifiedRow(std::shared_ptr<model::DeviceDesktop> entry, int, bool,
                                      std::optional<int> channel) override {
    rows.emplace_back(entry->ownDevice().id, channel);
    co_return;
  }
  QCoro::Task<bool> playNotifiedNvrChannel(std::shared_ptr<model::DeviceDesktop>, int channel) override {
    // Notes the channel and reports success, so that the entry goes on to focus the cell.
    channelStarts.push_back(channel);
    co_return true;
  }
  QCoro::Task<void> playAllNotifiedNvrChannels(std::shared_ptr<model::DeviceDesktop>) override { co_return; }
  // Counts the calls and answers false to the first and true from the second on, like a cell that
  // appears a moment after its channel was started.
  QCoro::Task<bool> focusNotifiedCell(std::string, std::optional<int>) override { co_return ++focuses > 1; }
};

// The notification entry alone, over a state of its own and the device list's directory.
TEST(LiveNotificationPartTest, AnNvrChannelIsSelectedStartedAndFocusedAgainWhenItHadNoCellYet) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  LiveLogicWorld world;
  world.listCamera("NVR1", 12);
  auto nvr = listInDeviceList("NVR1", true);
  // The channel needs an entry of its own in the NVR's list; index 2 matches the suffix of the id
  // NVR1_2 that the notification carries.
  nvr->nvrList[2] = std::make_shared<model::DeviceModel>("NVR1_2", nullptr);
  placement_test::FakeSources sources;
  AppVideoPreviewState state{sources, nullptr};
  DeviceListDirectory devices;
  RecordingNotificationPage page;
  LiveNotificationEntry entry{LiveNotificationNeeds{state, devices, page}};

  EXPECT_EQ(testsupport::awaitTask(entry.openLivePreviewFromNotification("NVR1_2", -1)), true);
  using Row = std::pair<std::string, std::optional<int>>;
  // The row is chosen with the NVR's own id and the channel apart from it, not with the joined id
  // from the notification.
  EXPECT_EQ(page.rows, std::vector<Row>{Row("NVR1", 2)});
  EXPECT_TRUE(nvr->isExpandedNvr.value()) << "the NVR's channel list opens";
  EXPECT_EQ(page.channelStarts, std::vector<int>{2}) << "the channel has no cell: it is started";
  // The call has already returned true after a single focus that found nothing; the second try
  // waits on the clock and comes with the advance below.
  EXPECT_EQ(page.focuses, 1);
  clock.advance(std::chrono::seconds(2));
  EXPECT_EQ(page.focuses, 2) << "a second focus once the cell may be there";
}


// The result must tell apart what was asked for and what took effect, since the caller sees only
// this map. The player is set to accept volumes and refuse the sound switch, and later to refuse
// both.
TEST(LiveSoundForAiTest, ResultMapsTellWhatTookEffect) {
  LiveLogicWorld world;
  FakePlayer fake;
  startedPlayer(fake);
  fake.channel.answer("setAudioVolume", EncodableValue(true));
  fake.channel.answer("switchAudio", EncodableValue(false));
  world.listCamera("CAM1", 11);
  auto& controller = world.makeController(&fake.player);
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.initialise()));
  auto cam = listInDeviceList("CAM1", false);
  auto apply = [&](std::optional<bool> listening, std::optional<int> volume) {
    // The map keeps its keys in the order they were added, which is why the first result can be
    // compared as text.
    return testsupport::awaitTask(controller.applyLivePlayAudioForAi(cam, std::nullopt, listening, volume))
        .value_or(nlohmann::ordered_json());
  };
  const auto volumeOnly = apply(std::nullopt, 180);
  // Only the volume was asked for, so nothing is said about the sound being on or off. The value
  // reported is the one applied, 150, not the 180 requested.
  EXPECT_EQ(volumeOnly.dump(),
            R"({"ok":true,"code":"ok","message":"直播声音设置已应用。","audioVolume":150,"audioVolumeApplied":true})");

  fake.channel.answer("setAudioVolume", EncodableValue(false));
  const auto refused = apply(true, 40);
  // Both steps fail here, yet one code and one message are given; the failed volume shows only in
  // its own field.
  EXPECT_EQ(refused["ok"], false);
  EXPECT_EQ(refused["code"], "live_audio_switch_failed") << "the switch's failure stays first";
  EXPECT_EQ(refused["message"], "直播声音打开失败。");
  EXPECT_EQ(refused["audioEnabled"], false);
  EXPECT_EQ(refused["audioVolumeApplied"], false);
  EXPECT_EQ(controller.state().awaysCloseOtherAudioWhenOpenAudio, std::nullopt) << "the question's answer is unset again";
}

}  // namespace
}  // namespace pages::live_logic_test
