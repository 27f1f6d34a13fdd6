// The live page's side of the extension windows on a fake native player: the handlers it
// hands the window service, the snapshot of a window's cells and the actions a window
// sends (selection, swap, pause of the window, the refusals).
#include <gtest/gtest.h>

#include <QCoroTask>

#include "await_task.h"
#include "engine/engine.h"
#include "fake_player_channel.h"
#include "live_logic_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/video_control_state.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::live_logic_test {
namespace {

using engine::EncodableList;
using engine::EncodableValue;
using Json = nlohmann::json;

// Keeps the handlers the live page hands over.
class HandlerKeepingExtensions final : public NoLiveExtensionWindows {
 public:
  // Takes over the page's callbacks so that tests can call them as a window would. The page's end
  // shows here as well: the handlers are then replaced by empty ones.
  void configureMain(LiveExtensionMainHandlers given) override {
    handlers = std::move(given);
    ++configured;
  }
  LiveExtensionMainHandlers handlers;
  int configured = 0;
};

// Knows exactly one shared page: layout 7, page 2 of extension window 1, whose cells begin at
// position 64. A snapshot reports sharing only if the window's own layout and page match it.
class SharingPages final : public NoPageShareSessions {
 public:
  std::map<int, std::vector<int>> sharingPagesByLayout(int base, PageShareSourceType type, int windowId) const override {
    if (base != 64 || type != PageShareSourceType::extensionWindow || windowId != 1) return {};
    return {{7, {2}}};
  }
  bool isSourcePageSharing(const PageShareSource& source) const override {
    return source.type == PageShareSourceType::extensionWindow && source.sourceWindowId == 1 &&
           source.basePosition == 64 && source.capacity == 64 && source.layoutType == 7 && source.page == 2;
  }
};

// The platform messenger is global, so it is reset when the guard goes; a later test would
// otherwise reach a destroyed engine.
struct WindowMessengerGuard {
  explicit WindowMessengerGuard(engine::Engine& engine) { platform::setPlatformMessenger(engine.app_messenger()); }
  ~WindowMessengerGuard() { platform::setPlatformMessenger(nullptr); }
};

// Flattens a player call into numbers so that it can be compared in one line: a list of 5, 0,
// true, -1 becomes 5, 0, 1, -1. Integers of either width come out alike. Arguments that are not a
// list make std::get throw.
std::vector<int64_t> windowCallArgs(const testsupport::FakePlayerChannel::Call& call) {
  std::vector<int64_t> values;
  for (const auto& item : std::get<EncodableList>(call.arguments)) {
    if (const auto* flag = std::get_if<bool>(&item)) {
      values.push_back(*flag ? 1 : 0);
    } else {
      values.push_back(item.LongValue());
    }
  }
  return values;
}

// Puts the real page logic between a fake window service and a fake player channel. The window has
// id 1 and base 64, so its local cell 9 is position 73 to the page and the player. Tests place
// cells, send actions through act() and check the reply, the window context and the recorded
// player calls.
class LiveExtensionActionsTest : public ::testing::Test {
 protected:
  // The controller holds a pointer to the player, but the player is declared after the world and
  // so would be destroyed first. Resetting the controller here ends it while the player and the
  // channel still exist.
  ~LiveExtensionActionsTest() override { world.controller.reset(); }
  void SetUp() override {
    // Both services must be in the world before makeController, which builds the page from them.
    world.extensions = extensions;
    world.pageShare = std::make_shared<SharingPages>();
    // These answers let the player calls succeed. A test that needs a refusal sets a new answer
    // for the method.
    channel.answer("initialOBS", EncodableValue(true));
    channel.answer("switchPosition", EncodableValue(true));
    channel.answer("setPause", EncodableValue(true));
    ASSERT_TRUE(testsupport::awaitTask(player.initialOBS("", 1.0, "", "", 64, 3, 3)));
    // Forgets the calls made by the initialisation, so the tests count only what their own actions
    // cause.
    channel.clear();
    controller = &world.makeController(&player);
    // This step hands the callbacks to the window service; without it act() and snapshot() would
    // call empty functions.
    controller->extensionMain().configureMainWindow();
    ASSERT_TRUE(extensions->handlers.buildSnapshot);
    ASSERT_TRUE(extensions->handlers.executeAction);
    ASSERT_TRUE(extensions->handlers.startPreview);
    extensions->contexts().addConnected(window);
  }
  // A live cell of the window at local index `local` showing `texture` of the device;
  // `owned`: the cell is the stream's place (a device channel has one).
  std::shared_ptr<player_binding::VideoControlState> placeCell(int local, int texture, const std::string& deviceId,
                                                               int channelNo = -1, bool nvr = false,
                                                               bool owned = true) {
    // The sync service is shared by the whole page logic, so the cell's state is reachable under
    // its texture number from there as well as from the window.
    auto& sync = AppVideoPreviewLogic::sync();
    (void)sync.assignDeviceToVideo(texture, widgets::kLivePlayType);
    // Works only after the assignment above, which creates the state for this texture.
    auto control = sync.getVideoControlState(widgets::kLivePlayType, texture);
    control->did.set(QString::fromStdString(deviceId));
    control->channel.set(channelNo);
    control->isNvr = nvr;
    // A cell that merely shows the texture: its control state names the device, but the window
    // gets no stream owner and no device id for it.
    if (!owned) {
      window->attachTexture(64 + local, texture, channelNo, std::nullopt, nvr);
      return control;
    }
    // The owner is recorded first, then the texture is attached under the same device and channel,
    // so both describe one stream.
    window->attachStreamOwner(64 + local, deviceId, channelNo, nvr);
    window->attachTexture(64 + local, texture, channelNo, deviceId, nvr);
    return control;
  }
  Json snapshot() { return extensions->handlers.buildSnapshot(*window); }
  // Sends an action as the window would and waits for the reply. If none arrives in time the test
  // fails and gets a null Json, which equals no expected reply.
  Json act(const std::string& action, Json data = Json::object()) {
    auto running = extensions->handlers.executeAction(*window, action, std::move(data));
    auto reply = testsupport::awaitTask(std::move(running));
    EXPECT_TRUE(reply.has_value()) << action;
    return reply.value_or(Json());
  }

  std::shared_ptr<HandlerKeepingExtensions> extensions = std::make_shared<HandlerKeepingExtensions>();
  std::shared_ptr<LiveExtensionWindowContext> window = std::make_shared<LiveExtensionWindowContext>(1, 64);
  LiveLogicWorld world;
  // Declared before the messenger guard and the channel, which both use it, and therefore
  // destroyed after them.
  engine::Engine engine;
  WindowMessengerGuard messenger{engine};
  testsupport::FakePlayerChannel channel{engine.native_messenger()};
  // Declared after the channel, so that its calls find the fake already listening and it is gone
  // before the fake is.
  player_binding::AppPlayerDesktop player{"libnone.so"};
  AppVideoPreviewLogic* controller = nullptr;
};

TEST_F(LiveExtensionActionsTest, ASnapshotDescribesEveryCellOfTheWindowAndThePagesFlags) {
  world.listCamera("CAM1");
  auto camera = placeCell(0, 11, "CAM1");
  camera->showedTitle.set("Front door");
  camera->isPlaying.set(true);
  camera->isRecording.set(true);
  camera->recordingTime.set(42);
  camera->isTalking.set(true);
  camera->resolution.set(player_binding::VideoResolutionLayout::superHD);
  placeCell(1, 12, "NVR1", 3, true);
  // A cell whose texture the context lost while the device shows the stream.
  window->attachStreamOwner(64 + 2, "CAM2", 0, false);
  // The page-wide map still knows texture 21 for this camera; the snapshot has to fetch it from
  // there.
  AppVideoPreviewLogic::sync().deviceIdToVideoMapLivePlay.put("CAM2", {21});
  // A broken stream with no picture to take over.
  window->attachStreamOwner(64 + 3, "CAM3", 0, false);
  // A negative number other than -1: the cell is not empty, but there is no control state behind
  // it.
  window->attachTexture(64 + 3, -5, 0, std::string("CAM3"), false);
  // A waiting NVR channel.
  controller->state().livePreviewWaitingSlots.set(
      {{64 + 4, LivePreviewWaitingSlot{"NVR2", 5, "NVR2 ch 6", LivePreviewWaitingReason::waking}}});
  // Selects by device, while the snapshot reports cells: position 64 has to come back as local
  // index 0.
  window->selectStreams("CAM1", std::nullopt, false);
  // With page 2 below, this matches the one page the fake reports as shared.
  window->layoutType = 7;
  window->page = 2;
  controller->state().showPtzOverlayJoystick.set(true);
  controller->state().ptzControlDirection.set(DirectionMovement::left);

  const Json shot = snapshot();
  ASSERT_EQ(shot["cells"].size(), 64u);
  const Json& cam = shot["cells"][0];
  EXPECT_EQ(cam["textureId"], 11);
  EXPECT_EQ(cam["title"], "Front door");
  EXPECT_EQ(cam["deviceId"], "CAM1");
  EXPECT_EQ(cam["channel"], -1);
  EXPECT_EQ(cam["isNvr"], false);
  EXPECT_EQ(cam["isPlaying"], true);
  EXPECT_EQ(cam["isRecording"], true);
  EXPECT_EQ(cam["recordingTime"], 42);
  EXPECT_EQ(cam["audioVolume"], 100);
  EXPECT_EQ(cam["audioInputVolume"], 100);
  EXPECT_EQ(cam["isTalking"], true);
  EXPECT_EQ(cam["resolutionId"], 5);
  EXPECT_EQ(cam["resolutionOptions"], Json::array({5, 1, 2, 4, 6}));
  EXPECT_FALSE(cam.contains("waiting"));
  EXPECT_EQ(shot["cells"][1]["resolutionOptions"], Json::array({6, 1, 2}));
  EXPECT_EQ(shot["cells"][1]["channel"], 3);

  const Json& repaired = shot["cells"][2];
  EXPECT_EQ(repaired["textureId"], 21);
  // So taking a snapshot is not a pure read: it writes the texture it found back into the window.
  EXPECT_EQ(window->textureIds()[2], 21) << "the context holds the texture afterwards";

  const Json& broken = shot["cells"][3];
  EXPECT_EQ(broken["textureId"], -5);
  EXPECT_EQ(broken["deviceId"], "CAM3");
  // The device stays named so that the window can label the cell, but fields that need a control
  // state are left out instead of filled with defaults.
  EXPECT_FALSE(broken.contains("isPlaying"));
  EXPECT_FALSE(broken.contains("ptzHorizontal"));

  const Json& waiting = shot["cells"][4];
  // Compared as a whole, so a waiting cell may carry no playing fields either. Channel 5 stays
  // counted from zero; only the title says 6.
  EXPECT_EQ(waiting, (Json{{"textureId", -1}, {"title", "NVR2 ch 6"}, {"deviceId", "NVR2"}, {"channel", 5},
                           {"isNvr", true}, {"waiting", true}, {"waitingReason", "waking"}}));
  // An empty cell is exactly one field, without empty strings for title or device.
  for (size_t i = 5; i < 64; ++i) ASSERT_EQ(shot["cells"][i], (Json{{"textureId", -1}})) << i;

  EXPECT_EQ(shot["selectedLocalIndices"], Json::array({0}));
  EXPECT_EQ(shot["showPtzOverlayJoystick"], true);
  EXPECT_EQ(shot["ptzDirection"], 3);
  EXPECT_EQ(shot["pageSharing"], true);
  // The layout number is a text key here, because JSON objects have no numeric keys.
  EXPECT_EQ(shot["sharedPagesByLayout"], (Json{{"7", {2}}}));
  EXPECT_TRUE(shot["appearance"].contains("locale"));
}

TEST_F(LiveExtensionActionsTest, ActionsWithBadDataAreRefusedWithTheirReasons) {
  // The only cell in the window, so 11 is its one valid texture; 0 and 99 are foreign to it.
  placeCell(0, 11, "CAM1");
  struct Row {
    std::string action;
    Json data;
    Json reply;
  };
  // Replies are compared whole, so the presence of an error text counts too. A missing or wrongly
  // typed field, such as the text "0" for an index, gets the bare refusal. A well-formed index
  // gets a reason: 64 lies outside 0 to 63, while 5 is inside but holds no stream.
  const std::vector<Row> rows{
      {"playPause", {{"textureId", 0}, {"isPlaying", true}}, {{"success", false}, {"error", "texture does not belong to this window"}}},
      {"record", {{"textureId", 99}, {"isRecording", true}}, {{"success", false}, {"error", "texture does not belong to this window"}}},
      {"select", {{"localIndex", 5}, {"textureId", 0}}, {{"success", false}, {"error", "cell does not belong to this window"}}},
      {"select", {{"localIndex", 64}}, {{"success", false}, {"error", "invalid local index"}}},
      {"select", {{"localIndex", "0"}}, {{"success", false}}},
      {"playPause", {{"textureId", 11}}, {{"success", false}}},
      {"audioVolume", {{"textureId", 11}, {"volumePercent", 50.0}}, {{"success", false}}},
      {"ptzOverlay", {{"localIndex", 0}, {"direction", 5}}, {{"success", false}, {"error", "invalid ptz arguments"}}},
      {"ptzOverlay", {{"localIndex", 64}, {"direction", 1}}, {{"success", false}, {"error", "invalid ptz arguments"}}},
      {"swap", {{"sourceLocalIndex", 0}, {"targetLocalIndex", 64}}, {{"success", false}}},
      {"viewport", {{"localIndex", 0}, {"layoutType", 11}, {"scale", "2"}, {"offsetX", 0}, {"offsetY", 0}}, {{"success", false}}},
      {"fly", Json::object(), {{"success", false}, {"error", "unsupported action: fly"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.action + " " + row.data.dump());
    EXPECT_EQ(act(row.action, row.data), row.reply);
  }
  // The refused swap must stop before the player, which would otherwise exchange positions the
  // window does not have.
  EXPECT_TRUE(channel.callsOf("switchPosition").empty());
}

TEST_F(LiveExtensionActionsTest, SelectingACellSelectsItsDeviceOrChannelInTheList) {
  world.listCamera("CAM1");
  world.listCamera("NVR1");
  auto nvr = controller->services().devices->getDModelById("NVR1");
  ASSERT_TRUE(nvr);
  // The world lists it as a camera; the flag makes the page treat its channels as separate
  // streams.
  nvr->isNvr = true;
  placeCell(0, 11, "CAM1", 0);
  placeCell(5, 12, "CAM1", 1);
  placeCell(1, 13, "NVR1", 3, true);
  placeCell(2, 14, "NVR1", 4, true);
  // Has a cell in the window but no entry in the device list.
  placeCell(3, 15, "HIDDEN");

  // Two lenses of one camera are selected together, so cell 5 comes along with cell 0.
  EXPECT_EQ(act("select", {{"localIndex", 0}}), (Json{{"success", true}, {"selectedLocalIndices", {0, 5}}}));
  ASSERT_NE(controller->state().deviceModel.value(), nullptr);
  EXPECT_EQ(controller->state().deviceModel.value()->device()->id, "CAM1");

  // For an NVR only the chosen channel is selected: channel 4 in cell 2 belongs to the same device
  // but stays out.
  EXPECT_EQ(act("select", {{"localIndex", 1}}), (Json{{"success", true}, {"selectedLocalIndices", {1}}}));
  EXPECT_EQ(controller->state().deviceModel.value()->device()->id, "NVR1");

  // Cleared so that the check below can tell "left alone" from "still the NVR of the step before".
  controller->state().deviceModel.set(nullptr);
  EXPECT_EQ(act("select", {{"localIndex", 3}}), (Json{{"success", false}, {"error", "device is not visible"}}));
  EXPECT_EQ(controller->state().deviceModel.value(), nullptr);
  EXPECT_EQ(act("select", {{"localIndex", 9}}), (Json{{"success", false}, {"error", "cell does not belong to this window"}}));
}

TEST_F(LiveExtensionActionsTest, ASwapMovesTheWindowsCellsAndTheirSavedPlacesOnlyWhenThePlayerSwapped) {
  placeCell(3, 11, "CAM1", 0);
  placeCell(9, 12, "CAM2", 0);
  placeCell(0, 13, "CAM3");  // a stream without a channel number keeps no saved place
  EXPECT_EQ(act("swap", {{"sourceLocalIndex", 3}, {"targetLocalIndex", 9}}), (Json{{"success", true}}));
  // The player gets positions of the whole page, not local ones: 64 + 3 = 67 and 64 + 9 = 73.
  EXPECT_EQ(windowCallArgs(channel.callsOf("switchPosition").back()), (std::vector<int64_t>{0, 67, 73}));
  EXPECT_EQ(window->textureIds()[9], 11);
  EXPECT_EQ(window->textureIds()[3], 12);
  ASSERT_TRUE(window->streamOwnerAt(73));
  // The owner has to move together with the texture; otherwise later actions on cell 9 would
  // address the wrong camera.
  EXPECT_EQ(window->streamOwnerAt(73)->deviceId, "CAM1");
  // The remembered places change as well, and they hold page positions, so CAM1 is now at 73.
  EXPECT_EQ(controller->state().previewPos["CAM1"].at(0), 73);
  EXPECT_EQ(controller->state().previewPos["CAM2"].at(0), 67);

  // The target is empty, so this is a move: texture 13 goes to cell 1 and cell 0 is left at -1.
  EXPECT_EQ(act("swap", {{"sourceLocalIndex", 0}, {"targetLocalIndex", 1}}), (Json{{"success", true}}));
  EXPECT_EQ(window->textureIds()[1], 13);
  EXPECT_EQ(act("swap", {{"sourceLocalIndex", 9}, {"targetLocalIndex", 9}}), (Json{{"success", true}}));
  EXPECT_EQ(window->textureIds()[9], 11) << "a cell swapped with itself stays";

  // From here the player refuses. The window's cells may change only after its yes, or the two
  // would disagree about who is where.
  channel.answer("switchPosition", EncodableValue(false));
  EXPECT_EQ(act("swap", {{"sourceLocalIndex", 9}, {"targetLocalIndex", 0}}), (Json{{"success", false}}));
  EXPECT_EQ(window->textureIds()[9], 11);
  EXPECT_EQ(window->textureIds()[0], -1);
}

TEST_F(LiveExtensionActionsTest, PauseAllPausesEachDeviceChannelOnceAndPlayAllResumes) {
  world.listCamera("CAM1", 5);
  placeCell(0, 11, "CAM1");
  // Two more cells show the same camera and channel without owning the stream, so pausing cell by
  // cell would send three calls.
  placeCell(1, 12, "CAM1", -1, false, false);
  placeCell(2, 13, "CAM1", -1, false, false);
  EXPECT_EQ(act("pauseAll"), (Json{{"success", true}}));
  ASSERT_EQ(channel.callsOf("setPause").size(), 1u);
  // The call begins with the camera's client handle 5; the third value is the pause flag, which is
  // 0 when playAll resumes.
  EXPECT_EQ(windowCallArgs(channel.callsOf("setPause")[0]), (std::vector<int64_t>{5, 0, 1, -1}));
  // Without this the count below would include the pause.
  channel.clear();
  EXPECT_EQ(act("playAll"), (Json{{"success", true}}));
  ASSERT_EQ(channel.callsOf("setPause").size(), 1u);
  EXPECT_EQ(windowCallArgs(channel.callsOf("setPause")[0]), (std::vector<int64_t>{5, 0, 0, -1}));
}

TEST_F(LiveExtensionActionsTest, ARoutedStartAsksThePagesCellsBeforeReservingAny) {
  world.listCamera("CAM1");
  world.listCamera("CAM2");
  // CAM1 keeps a disconnected main cell; CAM2 plays in the main window already.
  controller->state().cells.disconnectedSlots[3] = DisconnectedMainLiveSlot{"CAM1", 0, 7};
  AppVideoPreviewLogic::sync().deviceIdToVideoMapLivePlay.put("CAM2", {21});
  auto start = [&](const std::string& id) {
    LiveExtensionPreviewRequest request;
    request.deviceId = id;
    auto result = testsupport::awaitTask(extensions->handlers.startPreview(*window, request));
    EXPECT_TRUE(result.has_value()) << id;
    // When no answer comes, the default result lets the test go on to its own checks after the
    // failure is noted.
    return result.value_or(LiveExtensionPreviewResult{});
  };
  const auto retained = start("CAM1");
  EXPECT_FALSE(retained.success);
  EXPECT_EQ(retained.error.value_or(""), "main window retains disconnected slots");
  const auto playing = start("CAM2");
  // A camera that already plays counts as success although nothing is started, and all 64 cells of
  // the window stay free.
  EXPECT_TRUE(playing.success);
  EXPECT_EQ(playing.freeSlots, 64);
  // Neither answer may leave a reservation behind, since no start follows that would use or
  // release it.
  EXPECT_TRUE(window->reservedPositions().empty());
  EXPECT_TRUE(channel.calls().empty()) << "nothing reached the player";
}

TEST_F(LiveExtensionActionsTest, StopAllStopsTheWindowsCameraThroughThePlayerAndEmptiesTheWindow) {
  world.listCamera("CAM1", 5);
  channel.answer("quitLivePlay", EncodableValue(true));
  placeCell(0, 11, "CAM1");
  // The stream must be known to the page-wide map as well as to the window, because stopping has
  // to clear both.
  AppVideoPreviewLogic::sync().deviceIdToVideoMapLivePlay.put("CAM1", {11});
  ASSERT_TRUE(extensions->handlers.stopWindowStreams) << "a closing window stops through the page too";
  EXPECT_EQ(act("stopAll"), (Json{{"success", true}}));
  EXPECT_FALSE(channel.callsOf("quitLivePlay").empty()) << "the camera's live play ended in the player";
  EXPECT_EQ(window->textureIds()[0], -1);
  EXPECT_TRUE(window->trackedStreams().empty());
  // The control state goes too, so texture 11 no longer leads to the stopped camera.
  EXPECT_FALSE(AppVideoPreviewLogic::sync().getVideoControlState(widgets::kLivePlayType, 11));
  // The camera keeps its entry in the map; only the texture in it turns to -1. Code that reads the
  // map must therefore check the number and not just whether an entry exists.
  EXPECT_EQ(AppVideoPreviewLogic::sync().deviceIdToVideoMapLivePlay.find("CAM1")->front(), -1);
}

TEST_F(LiveExtensionActionsTest, DropAndSaveHaveTheirHandlersOnThePage) {
  // Index 64 is one past the last local cell, which shows that the request reached the drop
  // handler and was judged there.
  EXPECT_EQ(act("dropPreview", Json{{"localIndex", 64}, {"payload", Json::object()}}),
            (Json{{"success", false}, {"error", "invalid drop arguments"}}));
  // A window without streams has nothing to save, and that is still a success.
  EXPECT_EQ(act("savePositions"), (Json{{"success", true}}));
  EXPECT_EQ(act("createPageShare"), (Json{{"success", false}, {"error", "invalid page share options"}}))
      << "the page's page-share part takes the window's share";
}

TEST_F(LiveExtensionActionsTest, AClosedPageTakesItsHandlersBack) {
  // The window service outlives the page, because the fixture holds it too. Callbacks left in it
  // would lead into a destroyed controller.
  world.controller.reset();
  // The raw pointer would dangle after the reset. The fixture's destructor resets the already
  // empty owner again, which does nothing.
  controller = nullptr;
  EXPECT_FALSE(extensions->handlers.buildSnapshot);
  EXPECT_FALSE(extensions->handlers.executeAction);
  EXPECT_FALSE(extensions->handlers.startPreview) << "routing answers false without the page";
  EXPECT_FALSE(extensions->handlers.stopWindowStreams);
}

}  // namespace
}  // namespace pages::live_logic_test
