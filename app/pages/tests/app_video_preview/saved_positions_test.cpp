// Position lists, saved positions in the settings box, play-all reservations, the
// save button and the conflict policy.
#include <gtest/gtest.h>

#include <stdexcept>

#include "await_task.h"
#include "core/clock.h"
#include "core/fake_clock.h"
#include "pages/app_video_preview/live_position_saver.h"
#include "pages/app_video_preview/packed_int32_dynamic.h"
#include "pages/app_video_preview/saved_position_conflict_policy.h"
#include "placement_fixture.h"

namespace pages::placement_test {
namespace {

TEST(PackedInt32DynamicTest, ConvertsGrowsAndRefusesOtherValues) {
  // A number that does not fit into 32 bits becomes -1, the value for "no position", and is not
  // cut down to its low bits: 2^40 would otherwise turn into 0, a real position.
  EXPECT_EQ(PackedInt32Dynamic::fromEncodable(core::KvValue(std::vector<int64_t>{3, -1, int64_t{1} << 40})).values(),
            (std::vector<int32_t>{3, -1, -1}));
  // An empty list of strings is accepted because it has no element to refuse; with "3" in it, the
  // same type throws.
  EXPECT_EQ(PackedInt32Dynamic::fromEncodable(core::KvValue(std::vector<std::string>{})).length(), 0);
  struct Bad {
    core::KvValue value;
    const char* message;
  };
  const Bad bad[] = {
      {core::KvValue(true), "Unsupported type: bool"},
      {core::KvValue(int64_t{4}), "Unsupported type: int"},
      {core::KvValue(std::string("[1]")), "Unsupported type: String"},
      {core::KvValue(std::vector<std::string>{"3"}), "Element is not a number: 3"},
  };
  for (const auto& b : bad) {
    try {
      (void)PackedInt32Dynamic::fromEncodable(b.value);
      // Reached when nothing was thrown, so accepting a bad value fails the test by itself.
      ADD_FAILURE() << b.message;
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), b.message);
    }
  }

  PackedInt32Dynamic list({1, 2});
  // Writing past the end grows the list: index 5 makes six values, and the gap at 2 to 4 is filled
  // with 0, not with -1.
  list.setAt(5, 9);
  EXPECT_EQ(list.values(), (std::vector<int32_t>{1, 2, 0, 0, 0, 9}));
  list.setAt(0, -1);
  EXPECT_EQ(list.at(0), -1);
  // Reading past the end gives -1 and does not grow the list, while a negative index on writing
  // throws.
  EXPECT_EQ(list.at(6), -1);
  EXPECT_THROW(list.setAt(-1, 3), std::out_of_range);
}

TEST(PackedInt32DynamicTest, SavesToTheSettingsBoxFileAndLoadsBack) {
  FakeSavedSource source;
  // The user id and the device id are both in the key, so two users of one machine keep separate
  // positions for the same camera.
  const std::string key = savedLivePositionKey(7, "CAM");
  EXPECT_EQ(key, "desktop_live_position_key7_CAM");
  ASSERT_TRUE(PackedInt32Dynamic({12, -1, 70}).save(*source.box, key));
  // The box is closed before it is opened again, so the values checked next come from the file and
  // not from memory.
  source.box.reset();
  source.box = core::KvStore::open(source.boxPath());
  ASSERT_TRUE(source.box);
  EXPECT_EQ(source.box->getIntList(key), (std::vector<int64_t>{12, -1, 70}));
  PackedInt32Dynamic loaded({5});
  // A key that is not in the box leaves the list as it was; a value of another type throws, as the
  // last check shows.
  loaded.load(*source.box, "absent");
  EXPECT_EQ(loaded.values(), std::vector<int32_t>{5});
  loaded.load(*source.box, key);
  EXPECT_EQ(loaded.values(), (std::vector<int32_t>{12, -1, 70}));
  ASSERT_TRUE(source.box->set("text", "x"));
  EXPECT_THROW(loaded.load(*source.box, "text"), std::invalid_argument);
}

TEST(SavedLivePositionsTest, SnapshotReadsTheSignedInUsersSavedLists) {
  PlacementWorld w;
  w.savedSource.devices = {{"A"}, {"B"}, {"C"}, {"NVR", true}, {"D"}};
  w.savedSource.store("A", {3, -1});
  w.savedSource.store("B", {300, 4});
  w.savedSource.store("C", {-1, -1});
  w.savedSource.store("NVR", {20, 21});
  // Channel 1 of the NVR is unavailable, so its saved 21 reads as -1 in the snapshot while channel
  // 0 keeps 20.
  w.savedSource.unavailable = {{"NVR", 1}};
  // D holds a list of the wrong type and is left out without stopping the others; E belongs to
  // user 8 and does not appear for user 7.
  ASSERT_TRUE(w.savedSource.box->set(savedLivePositionKey(7, "D"), core::KvValue(std::vector<std::string>{"3"})));
  ASSERT_TRUE(w.savedSource.box->set(savedLivePositionKey(8, "E"), core::KvValue(std::vector<int64_t>{9})));
  w.refreshSaved();
  // C is left out because both its values are -1.
  EXPECT_EQ(w.saved.byDevice, (std::map<std::string, std::vector<int>>{
                                  {"A", {3, -1}}, {"B", {300, 4}}, {"NVR", {20, -1}}}));
  // 300 stays in B's list but owns nothing.
  EXPECT_EQ(w.saved.owners.size(), 3u);
  // Owners map a cell to its devices and, for each, the channel indexes that saved it: 4 is the
  // second value in B's list, so index 1.
  EXPECT_EQ(w.saved.owners.at(4), (std::map<std::string, std::set<int>>{{"B", {1}}}));
  EXPECT_TRUE(w.saved.isOwnSavedChannelPosition("B", 0, 300));

  // Signing out must empty the snapshot, or one user's cells would stay blocked for the next.
  w.savedSource.userId.reset();
  w.refreshSaved();
  EXPECT_TRUE(w.saved.byDevice.empty());
  EXPECT_TRUE(w.saved.owners.empty());
}

TEST(SavedLivePositionsTest, PlayAllGivesASharedCellToTheFirstDevice) {
  PlacementWorld w;
  w.savedSource.devices = {{"A"}, {"B"}, {"NVR", true}};
  w.savedSource.store("A", {5});
  w.savedSource.store("B", {5, 6});
  w.savedSource.store("NVR", {-1, 90});
  // The batch id must equal the one passed below; a different id marks the request as overtaken.
  w.saved.playAllBatchId = 1;
  const std::vector<SavedPositionDevice> entries = {{"U"}, {"B"}, {"A"}, {"NVR", true}};
  const auto order = testsupport::awaitTask(w.saved.preparePlayAllReservations(entries, 1));
  ASSERT_TRUE(order);
  // The result holds indexes into `entries`: devices with saved positions first, in the order
  // given, then U, which has none.
  EXPECT_EQ(*order, (std::vector<size_t>{1, 2, 3, 0}));
  // B and A both saved cell 5, and B comes first in `entries`, so B gets it. The NVR's -1 reserves
  // nothing.
  EXPECT_EQ(w.saved.playAllReservations, (std::map<int, std::string>{{5, "B"}, {6, "B"}, {90, "NVR"}}));
  EXPECT_EQ(w.savedSource.heldNvrChannels, (std::vector<std::tuple<std::string, int, int>>{{"NVR", 1, 90}}));
  // The reservation blocks cell 5 for A, which saved it too, but not for B, which holds it.
  EXPECT_TRUE(w.saved.blockedSavedPositionsForDevice("A").contains(5));
  EXPECT_FALSE(w.saved.blockedSavedPositionsForDevice("B").contains(5));
  EXPECT_FALSE(w.allocator.canAssignMainPreviewPosition(5, "A", 0, true));

  // Unforced refreshes keep the snapshot the batch was made from.
  w.savedSource.store("A", {7});
  ASSERT_TRUE(testsupport::awaitTaskVoid(w.saved.refreshSnapshot()));
  EXPECT_EQ(w.saved.byDevice.at("A"), std::vector<int>{5});

  // A batch overtaken while it refreshed reserves nothing.
  w.saved.playAllBatchId = 3;
  // Batch 3 is current when batch 2 asks. The task still finishes, so the outer result has a
  // value, but the order in it is empty.
  const auto stale = testsupport::awaitTask(w.saved.preparePlayAllReservations(entries, 2));
  ASSERT_TRUE(stale);
  EXPECT_TRUE(stale->empty());
  EXPECT_FALSE(w.saved.reservationsInForce());
}

TEST(SavedLivePositionsTest, RefreshesRunInTurnAndOutliveTheirOwnerSafely) {
  core::FakeClock clock;
  core::ScopedClock installed(clock);
  auto w = std::make_unique<PlacementWorld>();
  w->savedSource.devices = {{"NVR", true}};
  w->savedSource.store("NVR", {4});
  // Gives each refresh a 50 ms wait on the fake clock, long enough to change the store or drop the
  // owner in the middle.
  w->savedSource.hydrateDelay = std::chrono::milliseconds(50);
  auto first = w->saved.refreshSnapshot(true);
  w->savedSource.store("NVR", {9});
  auto second = w->saved.refreshSnapshot(true);
  // Enough for the first refresh alone; the second starts its own wait after it, so with no time
  // left to wait it is not finished.
  clock.advance(std::chrono::milliseconds(50));
  ASSERT_TRUE(testsupport::awaitTaskVoid(std::move(first)));
  EXPECT_EQ(w->saved.byDevice.at("NVR"), std::vector<int>{9});  // read after the wait
  EXPECT_FALSE(testsupport::awaitTaskVoid(std::move(second), std::chrono::milliseconds(0)));

  // Dropped while one refresh waits and another is queued: both end without effect.
  auto running = w->saved.refreshSnapshot(true);
  auto queued = w->saved.refreshSnapshot(true);
  // Destroys the object the tasks work on while they are suspended. They must still end and not
  // touch it when the clock moves on.
  w.reset();
  clock.advance(std::chrono::milliseconds(200));
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(running)));
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(queued)));
}

TEST(SavedLivePositionsTest, BlockedPositionsForRouting) {
  PlacementWorld w;
  w.savedSource.devices = {{"A"}, {"B"}};
  w.savedSource.store("A", {70, 71, 72});
  w.savedSource.store("B", {72, 80});
  w.refreshSaved();
  // A's own cells 70 and 71 are free to it, but 72 is blocked although A saved it, because B saved
  // it too.
  EXPECT_EQ(w.saved.blockedSavedPositionsForDevice("A"), (std::set<int>{72, 80}));
  // With a channel set, just those channels of A count as its own: channel 0 keeps 70 free, while
  // 71 and 72 are blocked along with B's 80.
  EXPECT_EQ(w.saved.blockedSavedPositionsForDevice("A", std::set<int>{0}), (std::set<int>{71, 72, 80}));
  // C saved nothing, so every saved cell is blocked for it.
  EXPECT_EQ(w.saved.blockedSavedPositionsForDevice("C"), (std::set<int>{70, 71, 72, 80}));
}

TEST(LivePositionSaverTest, TheSaveButtonStoresTheNativePositions) {
  PlayerOnFakeChannel native;
  native.open();
  native.channel.answer("getLivePositions", engine::EncodableValue(std::vector<int32_t>{10, 11, 75}));

  PlacementWorld w;
  LivePositionSaver saver(native.player, w.cells, w.sources, w.savedSource);
  // DARK has no texture above 0 and NOPOS has one but no cell positions; either lack stops the
  // save.
  w.sources.textures = {{"CAM", {4, 5, 6}}, {"DARK", {-1, 0}}, {"NOPOS", {8}}};
  w.cells.previewPos["CAM"] = PackedInt32Dynamic({1, 2, 3});
  w.cells.previewPos["DARK"] = PackedInt32Dynamic({1});
  struct Row {
    LivePositionSaveTarget device;
    bool saved;
  };
  // The last row repeats CAM with 0 as its second value, which is refused although the first row
  // saved the same device.
  const Row rows[] = {{{"CAM", 33}, true}, {{"DARK", 34}, false}, {{"NOPOS", 35}, false}, {{"CAM", 0}, false}};
  for (const auto& r : rows)
    EXPECT_EQ(testsupport::awaitTask(saver.saveDevicePositions(r.device)), r.saved) << r.device.deviceId;
  // The native answer replaces the positions 1, 2, 3 that the cells held, and the same values go
  // to the box.
  EXPECT_EQ(w.cells.previewPos["CAM"].values(), (std::vector<int32_t>{10, 11, 75}));

  // Opens the file a second time, so the checks see what was really written.
  auto reopened = core::KvStore::open(w.savedSource.boxPath());
  EXPECT_EQ(reopened->getIntList(savedLivePositionKey(7, "CAM")), (std::vector<int64_t>{10, 11, 75}));
  EXPECT_FALSE(reopened->contains(savedLivePositionKey(7, "DARK")));
  EXPECT_FALSE(reopened->contains(savedLivePositionKey(7, "NOPOS")));

  w.savedSource.userId.reset();  // nobody signed in: nothing written
  EXPECT_EQ(testsupport::awaitTask(saver.saveDevicePositions({"CAM", 33})), false);
}

// Gives one fixed answer and counts how often it was asked, which is how the tests tell a
// remembered choice from a new question.
class ScriptedDialog : public SavedPositionConflictDialog {
 public:
  explicit ScriptedDialog(LiveSavedPositionConflictResult answer) : answer_(answer) {}
  int shown = 0;
  QCoro::Task<LiveSavedPositionConflictResult> show() override {
    ++shown;
    co_return answer_;
  }

 private:
  LiveSavedPositionConflictResult answer_;
};

TEST(SavedPositionConflictPolicyTest, TheRememberedChoiceReplacesTheDialog) {
  using A = LiveSavedPositionConflictAction;
  FakeSavedSource source;
  SavedPositionConflictPolicy policy(*source.box);
  const auto resolve = [&](SavedPositionConflictDialog* dialog) { return *testsupport::awaitTask(policy.resolve(dialog)); };

  // Without a dialog and without a stored choice the answer is cancel, so nothing is moved
  // unasked.
  EXPECT_EQ(resolve(nullptr), A::cancel);  // no window to ask in
  // The second value is "remember": when it is false the dialog comes up each time and the box
  // stays untouched.
  ScriptedDialog once({A::automatic, false});
  EXPECT_EQ(resolve(&once), A::automatic);
  EXPECT_EQ(resolve(&once), A::automatic);
  EXPECT_EQ(once.shown, 2);
  EXPECT_FALSE(source.box->contains(SavedPositionConflictPolicy::kKey));

  ScriptedDialog remembered({A::occupy, true});
  // The first call asks and stores the choice; the second takes it from the box, so the count
  // stays at 1.
  EXPECT_EQ(resolve(&remembered), A::occupy);
  EXPECT_EQ(resolve(&remembered), A::occupy);
  EXPECT_EQ(remembered.shown, 1);
  EXPECT_EQ(core::KvStore::open(source.boxPath())->getString(SavedPositionConflictPolicy::kKey), "occupy");

  struct Row {
    std::optional<core::KvValue> stored;
    std::optional<A> parsed;
  };
  // Only the exact lower-case names count. Another letter case, another type or no value at all
  // gives no choice, and resolve then asks.
  const Row rows[] = {
      {core::KvValue(std::string("cancel")), A::cancel},
      {core::KvValue(std::string("automatic")), A::automatic},
      {core::KvValue(std::string("Cancel")), std::nullopt},
      {core::KvValue(true), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& r : rows) EXPECT_EQ(SavedPositionConflictPolicy::parse(r.stored), r.parsed);

  // Overwrites the remembered "occupy" behind the policy's back. The same policy object asks
  // again, so it reads the box at each resolve and keeps no copy.
  ASSERT_TRUE(source.box->set(SavedPositionConflictPolicy::kKey, "Cancel"));
  ScriptedDialog asked({A::cancel, false});
  EXPECT_EQ(resolve(&asked), A::cancel);
  EXPECT_EQ(asked.shown, 1);  // a value in another letter case is not a choice
}

}  // namespace
}  // namespace pages::placement_test
