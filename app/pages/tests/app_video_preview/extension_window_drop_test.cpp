// A drop on an extension window's cell and the window's position save, over fake page
// operations, a real window context and the real control states: every reply of the
// drop, the automatic cell's search order, a remembered conflict choice, the request
// the start gets, and which devices' positions are saved.
#include <gtest/gtest.h>

#include "await_task.h"
#include "core/scoped_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_extension_window_context.h"
#include "pages/app_video_preview/parts/live_extension_drop.h"
#include "placement_fixture.h"
#include "player_binding/video_control_state.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace {

using Json = nlohmann::json;

// Drives the drop of a live stream onto one cell of an extension window, and the saving of that
// window's positions, with the outside answers scripted. FakeDropOps holds those answers as plain
// fields and records what the drop asked for and started. The fixture hands it, the page state and
// a window based at 64 to the drop. A test sets fields, sends a Json argument map through dropOn,
// compares the Json reply and then reads the recorded requests. Positions are global in the fake's
// sets but local (0 to 63) in the drop's arguments and in targetLocalIndex, so local 4 is position
// 68.
class FakeDropOps final : public LiveExtensionDropOps {
 public:
  // The closing flag is raised inside the wait, before the task completes, so the drop finds the
  // window closing as soon as it resumes. The lookup, channel and question waits below work the
  // same way.
  QCoro::Task<void> refreshSavedPositions() override {
    ++refreshes;
    closeIf("refresh");
    co_return;
  }
  // Device and channel are ignored: a position listed in savedForOthers counts as another owner's
  // for whoever asks, so a test raises a conflict just by naming the global position of the target
  // cell.
  bool isSavedPositionReservedByAnotherOwner(int position, const std::string&, int) const override {
    return savedForOthers.count(position) > 0;
  }
  // Keeps the channel set it was asked with, which a test reads to tell a camera drop (nullopt)
  // from an NVR drop. The method is const, hence the mutable field.
  std::set<int> blockedSavedPositionsForDevice(const std::string&, const std::optional<std::set<int>>& own) const override {
    ownChannelsAsked = own;
    return blocked;
  }
  // Reads back what rememberConflictAction stored, so a choice remembered in one drop answers the
  // next drop of the same test.
  std::optional<LiveSavedPositionConflictAction> rememberedConflictAction() const override { return remembered; }
  void rememberConflictAction(LiveSavedPositionConflictAction action) override { remembered = action; }
  // Answers with the one entry whatever id is asked, so NVR payloads also get the entry built as
  // CAM. An empty pointer stands for a device that is not found.
  QCoro::Task<std::shared_ptr<model::DeviceDesktop>> waitForDesktopDevice(std::string) override {
    std::shared_ptr<model::DeviceDesktop> found = entry;
    closeIf("lookup");
    co_return found;
  }
  // The answer is a bit mask by channel: 0b100 lets channel 2 start, and 0 leaves nothing to
  // start.
  QCoro::Task<uint64_t> missingNvrChannels(std::shared_ptr<model::DeviceDesktop>, LivePreviewDragPayload) override {
    closeIf("channels");
    co_return missing;
  }
  // The mask is recorded before the answer is given, so it can be read after a declined question
  // too.
  QCoro::Task<bool> confirmNvrMainStreamIfNeeded(std::shared_ptr<model::DeviceDesktop>, uint64_t liveMask) override {
    confirmedMask = liveMask;
    closeIf("question");
    co_return confirm;
  }
  // The window closes during the wait named `closeDuring`.
  void closeIf(const char* wait) {
    // closing is null unless a test points it at its window, so in the other tests no wait closes
    // anything.
    if (closing && closeDuring == wait) closing->closing = true;
  }
  LiveExtensionWindowContext* closing = nullptr;
  std::string closeDuring;
  bool isNvrMainStream(const model::DeviceDesktop&, uint64_t) const override { return mainStream; }
  int normalLiveRequiredSlots(const std::string&) const override { return lenses; }
  // Records the request and fills no cell of the window, so one test can drop on the same cell
  // several times. The request is recorded even when the scripted result is a failure.
  QCoro::Task<LiveExtensionPreviewResult> startLiveExtensionPreview(LiveExtensionWindowContext&,
                                                                    LiveExtensionPreviewRequest request) override {
    started.push_back(request);
    LiveExtensionPreviewResult copy = result;
    co_return copy;
  }
  QCoro::Task<std::optional<int64_t>> signedInUserId() override {
    std::optional<int64_t> id = userId;
    co_return id;
  }
  // An unknown device gets nullopt and a known one its list, which may be empty.
  QCoro::Task<std::optional<std::vector<int32_t>>> livePositionsOf(std::string deviceId) override {
    asked.push_back(deviceId);
    const auto found = positions.find(deviceId);
    co_return found == positions.end() ? std::nullopt : std::optional<std::vector<int32_t>>(found->second);
  }
  void storeLivePositions(int64_t user, const std::string& deviceId, const std::vector<int32_t>& list) override {
    stored.push_back({user, deviceId, list});
  }

  int refreshes = 0;
  std::set<int> savedForOthers;
  std::set<int> blocked;
  mutable std::optional<std::set<int>> ownChannelsAsked;
  std::optional<LiveSavedPositionConflictAction> remembered;
  std::shared_ptr<model::DeviceDesktop> entry;
  uint64_t missing = 0;
  bool confirm = true;
  std::optional<uint64_t> confirmedMask;
  bool mainStream = false;
  int lenses = 1;
  // A success unless a test replaces it. When the first value is false, the text in the last one
  // comes back as the reply's error.
  LiveExtensionPreviewResult result{true, 10, std::nullopt};
  std::vector<LiveExtensionPreviewRequest> started;
  std::optional<int64_t> userId = 7;
  std::map<std::string, std::vector<int32_t>> positions;
  std::vector<std::string> asked;
  std::vector<std::tuple<int64_t, std::string, std::vector<int32_t>>> stored;
};

Json droppedCamera(const char* id = "CAM") { return Json{{"deviceId", id}, {"label", "Front door"}}; }
Json nvrChannel(int channel, bool rest) {
  return Json{{"deviceId", "NVR"}, {"label", "Yard"}, {"channel", channel}, {"includeRemainingChannels", rest},
              {"isNvr", true}};
}

// The order of the members matters: the scoped locator exists before the objects that use the
// global one, and state and ops exist before the drop that is built on them.
struct WindowDropTest : ::testing::Test {
  testsupport::ScopedGlobalLocator locator;
  placement_test::PlacementWorld world;
  AppVideoPreviewState state{world.sources, nullptr};
  FakeDropOps ops;
  LiveExtensionDrop drop{LiveExtensionDropNeeds{state, ops}};
  // Base 64 with 64 cells gives this window the global positions 64 to 127.
  LiveExtensionWindowContext window{1, 64};

  void SetUp() override {
    locator->put<widgets::DeviceVideoSyncService>(std::make_shared<widgets::DeviceVideoSyncService>(), {}, true);
    ops.entry = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>("CAM", nullptr));
  }
  // A drop that yields no reply becomes a null Json, which equals none of the expected replies, so
  // the comparison fails instead of the helper.
  Json dropOn(Json arguments) {
    return testsupport::awaitTask(drop._dropLivePreviewToExtensionSlot(window, std::move(arguments))).value_or(Json());
  }
};

// Each row sets just the conditions that lead to its reply. The rest comes from the fake's
// defaults, under which a camera dropped on a free cell succeeds.
TEST_F(WindowDropTest, EveryReplyOfTheTable) {
  const Json conflict = Json{{"localIndex", 4}, {"payload", droppedCamera()}};
  const struct {
    const char* name;
    std::function<void(WindowDropTest&)> arrange;
    Json arguments;
    Json reply;
  } cases[] = {
      {"local index 64", {}, Json{{"localIndex", 64}, {"payload", droppedCamera()}},
       Json{{"success", false}, {"error", "invalid drop arguments"}}},
      {"local index as text", {}, Json{{"localIndex", "3"}, {"payload", droppedCamera()}},
       Json{{"success", false}, {"error", "invalid drop arguments"}}},
      {"local index with a fraction", {}, Json{{"localIndex", 3.5}, {"payload", droppedCamera()}},
       Json{{"success", false}, {"error", "invalid drop arguments"}}},
      {"payload not a map", {}, Json{{"localIndex", 3}, {"payload", "CAM"}},
       Json{{"success", false}, {"error", "invalid drop arguments"}}},
      {"payload without a device", {}, Json{{"localIndex", 3}, {"payload", Json{{"label", "x"}}}},
       Json{{"success", false}, {"error", "invalid drag payload"}}},
      {"saved for another owner, nothing chosen", [](WindowDropTest& t) { t.ops.savedForOthers = {68}; }, conflict,
       Json{{"success", false}, {"requiresSavedPositionConfirmation", true}}},
      {"the choice is cancel",
       [](WindowDropTest& t) { t.ops.savedForOthers = {68}; },
       Json{{"localIndex", 4}, {"payload", droppedCamera()}, {"savedPositionConflictAction", "cancel"}},
       Json{{"success", false}, {"cancelled", true}}},
      {"an unknown choice counts as none",
       [](WindowDropTest& t) { t.ops.savedForOthers = {68}; },
       Json{{"localIndex", 4}, {"payload", droppedCamera()}, {"savedPositionConflictAction", "Occupy"}},
       Json{{"success", false}, {"requiresSavedPositionConfirmation", true}}},
      {"automatic without a free cell",
       [](WindowDropTest& t) {
         // The target 68 is reserved, so the automatic choice comes into play. The loop then
         // blocks all 64 cells, 68 included, and not even the target is left as a last resort.
         t.ops.savedForOthers = {68};
         for (int p = 64; p < 128; ++p) t.ops.blocked.insert(p);
       },
       Json{{"localIndex", 4}, {"payload", droppedCamera()}, {"savedPositionConflictAction", "automatic"}},
       Json{{"success", false}, {"error", "no automatic position available"}}},
      {"no desktop entry", [](WindowDropTest& t) { t.ops.entry.reset(); }, Json{{"localIndex", 3}, {"payload", droppedCamera()}},
       Json{{"success", false}, {"error", "device not found"}}},
      {"no NVR channel can start", [](WindowDropTest& t) { t.ops.missing = 0; },
       Json{{"localIndex", 3}, {"payload", nvrChannel(2, true)}},
       Json{{"success", false}, {"error", "channel is unavailable or already playing"}}},
      {"main stream declined",
       [](WindowDropTest& t) {
         // Bit 2 lets the dragged channel 2 start, so the drop gets as far as the question, which
         // is then declined.
         t.ops.missing = 0b100;
         t.ops.confirm = false;
       },
       Json{{"localIndex", 3}, {"payload", nvrChannel(2, false)}}, Json{{"success", false}, {"error", "cancelled"}}},
      {"the camera plays already", [](WindowDropTest& t) { t.ops.lenses = 0; },
       Json{{"localIndex", 3}, {"payload", droppedCamera()}}, Json{{"success", false}, {"error", "device is already playing"}}},
      {"the start's failure", [](WindowDropTest& t) { t.ops.result = {false, 64, "insufficient slots"}; },
       Json{{"localIndex", 3}, {"payload", droppedCamera()}}, Json{{"success", false}, {"error", "insufficient slots"}}},
      {"the start's success", {}, Json{{"localIndex", 3}, {"payload", droppedCamera()}}, Json{{"success", true}}},
  };
  for (const auto& row : cases) {
    // Assigning over the same object keeps the drop connected to it, and wipes the starts and the
    // remembered choice of the row before.
    ops = FakeDropOps{};
    // Called again by hand because the fresh fake has no desktop entry, and without one a drop
    // ends with "device not found".
    SetUp();
    // Rows that change nothing hold an empty std::function, and calling one would throw
    // std::bad_function_call.
    if (row.arrange) row.arrange(*this);
    EXPECT_EQ(dropOn(row.arguments), row.reply) << row.name;
    // Two rows get as far as the start: the success, and the failure whose text the start itself
    // returned. The other refusals must come before any request is made.
    const bool reachesStart = row.reply.value("success", false) || row.reply.value("error", "") == "insufficient slots";
    EXPECT_EQ(ops.started.size(), reachesStart ? 1u : 0u) << row.name;
    EXPECT_FALSE(ops.remembered) << row.name << ": nothing asked to be remembered";
  }
}

// A drop on local n tries n + 1, n + 2 and so on, wraps from 63 to 0 and takes n itself last. The
// three drops check the wrap, the last resort and the skipping in turn.
TEST_F(WindowDropTest, AutomaticSearchesFromTheNextCellWrappingAndEndsWithTheTarget) {
  // Position 127 is local 63, the target of the first two drops, so both meet a conflict.
  ops.savedForOthers = {64 + 63};
  const auto automaticOn = [this](int local) {
    // Cleared on each call, so that started[0] is the request of the latest drop.
    ops.started.clear();
    return dropOn(Json{{"localIndex", local}, {"payload", droppedCamera()}, {"savedPositionConflictAction", "automatic"}});
  };
  EXPECT_EQ(automaticOn(63), (Json{{"success", true}}));
  ASSERT_EQ(ops.started.size(), 1u);
  EXPECT_EQ(ops.started[0].targetLocalIndex, 0) << "63 wraps to 0 first";

  // Blocks 64 to 126 and leaves 127. That one is saved for another owner but not blocked, so the
  // search may still fall back on it.
  for (int local = 0; local < 63; ++local) ops.blocked.insert(64 + local);
  EXPECT_EQ(automaticOn(63), (Json{{"success", true}}));
  EXPECT_EQ(ops.started[0].targetLocalIndex, 63) << "0 … 62 taken: the target itself comes last";

  // Replaces the 63 blocked cells of the step before with 85 alone. From local 20 the search meets
  // 21 (85), which is blocked, and then 22 (86), which is free.
  ops.blocked = {64 + 21};
  (void)window.reservePositions(1, {});  // local 0
  ops.savedForOthers = {64 + 20};
  EXPECT_EQ(automaticOn(20), (Json{{"success", true}}));
  EXPECT_EQ(ops.started[0].targetLocalIndex, 22) << "blocked and reserved cells are skipped";
  // Moving to a free cell takes nobody's saved position, so the request carries no permission;
  // occupying one does carry it.
  EXPECT_TRUE(ops.started[0].allowedSavedConflictPositions.empty());
}

// Three drops on local 9, whose position 73 is saved for another owner: one without a choice, one
// that occupies and asks to be remembered, and one without a choice again.
TEST_F(WindowDropTest, OccupyRememberedTakesThatCellAndNeedsNoLaterQuestion) {
  ops.savedForOthers = {64 + 9};
  EXPECT_EQ(dropOn(Json{{"localIndex", 9}, {"payload", droppedCamera()}}),
            (Json{{"success", false}, {"requiresSavedPositionConfirmation", true}}));
  EXPECT_TRUE(ops.started.empty()) << "the question changes nothing";

  EXPECT_EQ(dropOn(Json{{"localIndex", 9},
                        {"payload", droppedCamera()},
                        {"savedPositionConflictAction", "occupy"},
                        {"rememberSavedPositionConflictAction", true}}),
            (Json{{"success", true}}));
  EXPECT_EQ(ops.remembered, LiveSavedPositionConflictAction::occupy);
  ASSERT_EQ(ops.started.size(), 1u);
  EXPECT_EQ(ops.started[0].targetLocalIndex, 9);
  // The permission names the global position 64 + 9 and covers no other saved position.
  EXPECT_EQ(ops.started[0].allowedSavedConflictPositions, (std::set<int>{73}));

  ops.started.clear();
  // The arguments equal those of the first drop, which was answered with a question. The
  // remembered action in the fake is what makes this one succeed.
  EXPECT_EQ(dropOn(Json{{"localIndex", 9}, {"payload", droppedCamera()}}), (Json{{"success", true}}));
  EXPECT_EQ(ops.started.size(), 1u) << "the stored choice answers";
}

// Follows the start request for both kinds of payload: a camera brings a slot count and no channel
// mask, an NVR a channel mask, a resolution mask and a slot count of 1.
TEST_F(WindowDropTest, TheRequestsOfACameraAndOfAnNvrWithTheRestOfItsChannels) {
  ops.lenses = 2;
  // Position 5 lies outside the window's 64 to 127 and must still reach the request: the blocked
  // set is handed on unfiltered.
  ops.blocked = {5};
  ASSERT_EQ(dropOn(Json{{"localIndex", 3}, {"payload", droppedCamera()}}), (Json{{"success", true}}));
  auto request = ops.started.at(0);
  EXPECT_EQ(request.deviceId, "CAM");
  EXPECT_EQ(request.normalRequiredSlots, 2);
  EXPECT_FALSE(request.nvrChannelMask);
  EXPECT_FALSE(request.automaticReconnect);
  EXPECT_EQ(request.targetLocalIndex, 3);
  EXPECT_EQ(request.blockedGlobalPositions, (std::set<int>{5}));
  EXPECT_FALSE(ops.ownChannelsAsked);

  ops.started.clear();
  // Channel 0 is live already and channels 2 and 3 are missing, so the request covers 0b1100 while
  // the question covers 0b0001 | 0b1100 = 0b1101.
  ops.entry->livePlayMaskNvr.setValue(0b1);
  ops.missing = 0b1100;
  ops.mainStream = true;
  ASSERT_EQ(dropOn(Json{{"localIndex", 7}, {"payload", nvrChannel(2, true)}}), (Json{{"success", true}}));
  request = ops.started.at(0);
  EXPECT_EQ(request.nvrChannelMask, 0b1100u);
  EXPECT_EQ(request.nvrResolutionMask, 0b1100u) << "main stream for the combined mask";
  EXPECT_EQ(ops.confirmedMask, 0b1101u) << "asked for the missing channels with those already live";
  // lenses is still 2 here; the camera's slot count does not apply to an NVR.
  EXPECT_EQ(request.normalRequiredSlots, 1);
  EXPECT_EQ(request.targetLocalIndex, 7);
  // Bits 2 and 3 of the start mask, turned into a set of channel numbers.
  EXPECT_EQ(ops.ownChannelsAsked, (std::set<int>{2, 3}));

  ops.started.clear();
  // The same channels without the main stream: the resolution mask is then 0, not absent.
  ops.mainStream = false;
  ASSERT_EQ(dropOn(Json{{"localIndex", 7}, {"payload", nvrChannel(2, true)}}), (Json{{"success", true}}));
  EXPECT_EQ(ops.started.at(0).nvrResolutionMask, 0u);
}

// A owns two cells but is asked for once, and the devices are asked in the order of their cells.
TEST_F(WindowDropTest, SavingPositionsTakesTheWindowsDevicesOnceEachBrokenCellsIncluded) {
  auto& sync = core::Locator::global().find<widgets::DeviceVideoSyncService>();
  const auto stateFor = [&sync](int texture, const char* device) {
    auto control = sync.assignDeviceToVideo(texture, widgets::kLivePlayType);
    control->did.set(QString::fromLatin1(device));
  };
  stateFor(11, "A");
  stateFor(12, "A");
  // Control states are kept under the absolute texture id, so this 7 belongs to the broken cell
  // showing -7.
  stateFor(7, "B");
  stateFor(13, "C");
  window.attachTexture(64, 11, 0, "A", false);
  window.attachTexture(65, -7, 0, "B", false);
  window.attachTexture(66, 12, 1, "A", false);
  window.attachTexture(67, 13, 0, "C", false);
  // A cell with texture 0 and no device must add nothing to the devices asked.
  window.attachTexture(68, 0, 0, std::nullopt, false);
  // B's position 3 is outside this window. The answer is stored whole, not cut down to the
  // window's cells.
  ops.positions = {{"A", {64, 66}}, {"B", {65, 3}}, {"C", {}}};
  ASSERT_TRUE(testsupport::awaitTaskVoid(drop._saveLiveExtensionPositions(window)));
  EXPECT_EQ(ops.asked, (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_EQ(ops.stored.size(), 2u) << "an empty answer is skipped";
  EXPECT_EQ(ops.stored[0], std::make_tuple(int64_t{7}, std::string("A"), std::vector<int32_t>{64, 66}));
  EXPECT_EQ(ops.stored[1], std::make_tuple(int64_t{7}, std::string("B"), std::vector<int32_t>{65, 3}));
  // Saving also updates the page's own copy of the positions.
  EXPECT_EQ(state.previewPos["B"].values(), (std::vector<int32_t>{65, 3}));

  ops.stored.clear();
  ops.userId.reset();
  ASSERT_TRUE(testsupport::awaitTaskVoid(drop._saveLiveExtensionPositions(window)));
  EXPECT_TRUE(ops.stored.empty()) << "nobody signed in: nothing saved";
}

// The window closes while the drop waits (for the saved positions, the device lookup,
// the NVR's channels, the main-stream question): the drop answers cancelled and starts
// nothing.
TEST_F(WindowDropTest, AWindowThatClosesDuringAnyWaitStartsNothing) {
  ops.closing = &window;
  // Without bit 2 the drop would end at the channel check and the round for the question would
  // never reach its wait.
  ops.missing = 0b100;
  for (const char* wait : {"refresh", "lookup", "channels", "question"}) {
    SCOPED_TRACE(wait);
    // The round before left the flag raised, which would cancel this drop before the wait it is
    // meant to test.
    window.closing = false;
    ops.closeDuring = wait;
    EXPECT_EQ(dropOn(Json{{"localIndex", 3}, {"payload", nvrChannel(2, false)}}),
              (Json{{"success", false}, {"error", "cancelled"}}));
    // The list is not cleared between rounds, so a start in an earlier round would show here as
    // well.
    EXPECT_TRUE(ops.started.empty());
  }
}

}  // namespace
}  // namespace pages
