// The live page's page-share part on the controller: the device cells of a shared main
// window page and of an extension window's page (cell order, the absolute texture, the
// window's owner, the cells that do not count), a layout outside the table, and the
// bridge it hands page share, which finds nothing once the page is gone; an extension
// window's share: its options checked, the replies of a made, an already shared and a
// failed share.
#include <gtest/gtest.h>

#include "await_task.h"
#include "live_logic_world.h"
#include "player_binding/video_control_state.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::live_logic_test {
namespace {

// One video cell to set up. control() turns it into a control state kept under its texture id,
// while its place on the page is given separately, by a texture list or by an attached window.
struct Cell {
  int texture;
  const char* device;
  const char* title;
  bool playing = true;
  int channel = 0;
};

// Shares made for extension windows: the window asked for and a scripted answer.
class ExtensionShares final : public NoPageShareSessions {
 public:
  QCoro::Task<core::Result<PageShareSessionSummary>> createExtensionWindowShare(PageShareCreateOptions options,
                                                                               int windowId) override {
    asked.push_back(windowId);
    title = options.title;
    // The answer is read when the coroutine runs, so a test sets it before each call; until then
    // it is a default result, which the refused cases do not reach.
    co_return answer;
  }
  std::vector<int> asked;
  std::string title;
  core::Result<PageShareSessionSummary> answer;
};

class LivePageShareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These four have the client handle 40, which comes back as "client=40" in the strings of
    // resolve(); NOHANDLE is listed without one to show that such a cell is dropped.
    for (const char* id : {"CAM1", "CAM2", "CAM3", "NVR1"}) world.listCamera(id, 40);
    world.listCamera("NOHANDLE");
    // The fake goes into the world before makeController(), so that the controller made next works
    // with it.
    world.pageShare = sessions;
    controller = &world.makeController();
  }
  void TearDown() override {
    // The control states sit in a sync object reached through a static call, not in the fixture,
    // so they would still be there for the next test unless each texture is removed.
    for (const int texture : textures) AppVideoPreviewLogic::sync().liveVideoControlStates.remove(texture);
  }
  void control(const Cell& cell) {
    auto state = std::make_shared<player_binding::VideoControlState>();
    state->did.set(QString::fromUtf8(cell.device));
    state->showedTitle.set(QString::fromUtf8(cell.title));
    state->channel.set(cell.channel);
    state->isPlaying.set(cell.playing);
    AppVideoPreviewLogic::sync().liveVideoControlStates.put(cell.texture, state);
    textures.push_back(cell.texture);
  }
  // Flattens each target to one line of text: target id, title, an "nvr" mark and the client
  // handle. A failed resolve is reported here and gives an empty list, so a test that expects a
  // refusal calls the controller directly.
  std::vector<std::string> resolve(const PageShareSource& source) {
    const auto targets = controller->pageShare()._resolvePageShareDeviceTargets(source);
    EXPECT_TRUE(targets.ok()) << targets.errorMessage;
    std::vector<std::string> found;
    for (const auto& t : targets.value.value_or(std::vector<PageShareDeviceTarget>{})) {
      found.push_back(t.targetId() + " " + t.title + (t.isNvr ? " nvr" : "") + " client=" + std::to_string(t.clientPtr));
    }
    return found;
  }

  LiveLogicWorld world;
  std::shared_ptr<ExtensionShares> sessions = std::make_shared<ExtensionShares>();
  AppVideoPreviewLogic* controller = nullptr;
  std::vector<int> textures;
};

TEST_F(LivePageShareTest, AMainWindowPageGivesItsPlayingCellsInCellOrder) {
  // grid2x2, page 3: positions 12 to 15; 11 and 16 lie outside the page.
  std::vector<int> cells(64, -1);
  const std::vector<std::pair<int, Cell>> placed = {
      {11, {31, "CAM1", "outside before"}},
      {12, {32, "CAM1", "  Front door \t"}},
      {13, {33, "CAM2", "   "}},               // a blank title: the device id
      {14, {34, "CAM3", "paused", false}},     // not playing
      {15, {35, "NOHANDLE", "no session"}},    // no client handle
      {16, {36, "CAM2", "outside after"}},
  };
  for (const auto& [position, cell] : placed) {
    cells[static_cast<size_t>(position)] = cell.texture;
    control(cell);
  }
  // Position 13 held texture 33 and now holds its negated id. It is still found under 33 and is
  // the second cell of the page: 13 - 3 * 4 = 1, hence "1:CAM2:0".
  cells[13] = -33;  // a broken stream still counts while its control state plays
  control({37, "GONE", "not listed"});
  controller->state().textureIds.set(cells);

  PageShareSource source;
  source.layoutType = 1;
  source.page = 3;
  // The title of the first cell loses its spaces and tab, and the blank one falls back to the
  // device id. The paused cell and the one without a handle leave no entry.
  EXPECT_EQ(resolve(source), (std::vector<std::string>{"0:CAM1:0 Front door client=40", "1:CAM2:0 CAM2 client=40"}));

  cells[14] = 37;  // a device that left the device list
  controller->state().textureIds.set(cells);
  EXPECT_EQ(resolve(source).size(), 2u);

  // An unknown layout is an error and not an empty list, so a caller can tell it from a page where
  // nothing plays.
  source.layoutType = 12;
  const auto refused = controller->pageShare()._resolvePageShareDeviceTargets(source);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.errorMessage, "unsupported page share layout");
}

TEST_F(LivePageShareTest, AnExtensionWindowsPageUsesItsOwnCellsAndOwners) {
  auto window = std::make_shared<LiveExtensionWindowContext>(3, 128);
  world.extensions->contexts().addConnected(window);
  // single, page 5: position 133, the window's cell 5; the owner names the NVR channel.
  control({41, "CAM1", "Yard", true, 0});
  // The owner given here, NVR1 channel 2, wins over the device and channel of the control state,
  // CAM1 channel 0; the title still comes from the control state. Position 134 is cell 6 and so
  // falls outside page 5.
  window->attachTexture(133, 41, 2, std::string("NVR1"), true);
  control({42, "CAM2", "Gate"});
  window->attachTexture(134, 42, 0, std::string("CAM2"), false);

  PageShareSource source;
  source.type = PageShareSourceType::extensionWindow;
  source.sourceWindowId = 3;
  source.basePosition = 128;
  source.layoutType = 0;
  source.page = 5;
  EXPECT_EQ(resolve(source), (std::vector<std::string>{"0:NVR1:2 Yard nvr client=40"}));

  struct Row {
    const char* what;
    int64_t windowId;
    int64_t base;
    int64_t page;
  };
  // The second row adds up to the occupied position, 64 + 69 = 133, and still finds nothing,
  // because the base position itself has to match the window. The third row reaches 128 + 64 =
  // 192.
  for (const Row& row : {Row{"another window's id", 4, 128, 5}, Row{"another base position", 3, 64, 69},
                         Row{"a page past the window", 3, 128, 64}}) {
    source.sourceWindowId = row.windowId;
    source.basePosition = row.base;
    source.page = row.page;
    EXPECT_TRUE(resolve(source).empty()) << row.what;
  }
}

TEST_F(LivePageShareTest, TheBridgeCarriesTheSwitchesAndFindsNoCellsOnceThePageIsGone) {
  std::vector<int> cells(64, -1);
  cells[0] = 51;
  control({51, "CAM1", "Hall"});
  controller->state().textureIds.set(cells);
  controller->pageShare().registerDeviceAudioBridge();
  const PageShareAudioBridge& bridge = sessions->bridge();
  ASSERT_TRUE(bridge.listening && bridge.talk && bridge.resolveTargets);
  PageShareSource source;  // single, page 0
  ASSERT_EQ(bridge.resolveTargets(source).value->size(), 1u);

  // This destroys the controller while the service still holds the bridge. The raw controller
  // pointer dangles from here on, so the remaining lines go through the bridge alone.
  world.controller.reset();
  const auto after = bridge.resolveTargets(source);
  ASSERT_TRUE(after.ok());
  EXPECT_TRUE(after.value->empty());
  PageShareDeviceTarget target;
  target.deviceId = "CAM1";
  // Comparing with false passes for a real answer of false and not for a missing one, so a call
  // that hangs after the page is gone fails here.
  EXPECT_EQ(testsupport::awaitTask(bridge.listening("s1", target, true)), false);
}

TEST_F(LivePageShareTest, AnExtensionWindowsShareChecksItsOptionsAndAnswersWhatTheServiceDid) {
  using Json = nlohmann::json;
  LiveExtensionWindowContext window(3, 128);
  PageShareCreateOptions valid;
  valid.title = "  Window share ";
  valid.requiresPassword = true;
  valid.password = "secret-1";
  const Json options = valid.toJson();
  auto create = [&](const Json& data) {
    // A call without an answer becomes a null JSON value, which equals none of the expected
    // replies.
    return testsupport::awaitTask(controller->pageShare()._createLiveExtensionPageShare(window, data))
        .value_or(Json());
  };
  const Json refused = {{"success", false}, {"error", "invalid page share options"}};
  struct Bad {
    const char* what;
    const char* key;
    Json value;
  };
  // Each row spoils one key of otherwise valid options; a null value means that the key is erased
  // and not sent as null.
  for (const Bad& bad : {Bad{"81 characters of title", "title", std::string(81, 't')},
                         Bad{"isPublic as text", "isPublic", "true"},
                         Bad{"a password required and none given", "password", nullptr}}) {
    Json data = options;
    if (bad.value.is_null()) {
      data.erase(bad.key);
    } else {
      data[bad.key] = bad.value;
    }
    EXPECT_EQ(create(data), refused) << bad.what;
  }
  // The options are valid here, so the refusal comes from the closing flag alone. It is cleared
  // again because the later calls use the same window.
  window.closing = true;
  EXPECT_EQ(create(options), refused) << "a closing window";
  window.closing = false;
  EXPECT_TRUE(sessions->asked.empty()) << "nothing refused reached the service";

  PageShareSessionSummary made;
  made.sessionId = "session-1";
  made.sceneTextureId = 4242;
  made.inviteCode = "invite-code-1";
  sessions->answer = core::Result<PageShareSessionSummary>::success(made);
  EXPECT_EQ(create(options), (Json{{"success", true}, {"sessionId", "session-1"}, {"sceneTextureId", 4242},
                                   {"inviteCode", "invite-code-1"}}));
  // Exactly one request got through, with the id of the window context; the title arrives without
  // its surrounding spaces.
  EXPECT_EQ(sessions->asked, (std::vector<int>{3}));
  EXPECT_EQ(sessions->title, "Window share");
  // The invite code is still set in the scripted answer, so its absence from the reply is due to
  // the public flag.
  made.isPublic = true;
  sessions->answer = core::Result<PageShareSessionSummary>::success(made);
  EXPECT_FALSE(create(options).contains("inviteCode")) << "a public share has no invite";

  sessions->answer = core::Result<PageShareSessionSummary>::failure(kPageAlreadyShared,
                                                                    "page share source page is already active");
  EXPECT_EQ(create(options), (Json{{"success", false}, {"errorCode", "pageAlreadyShared"},
                                   {"error", "page share source page is already active"}}));
  // Only the error text is passed on for this code; the "errorCode" key is expected for a page
  // that is already shared.
  sessions->answer = core::Result<PageShareSessionSummary>::failure("stateError", "extension window is unavailable");
  EXPECT_EQ(create(options), (Json{{"success", false}, {"error", "extension window is unavailable"}}));
}

}  // namespace
}  // namespace pages::live_logic_test
