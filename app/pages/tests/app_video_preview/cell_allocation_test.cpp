// Channel counts, the cells a device needs, the two-pass allocation, pending holds and
// the capacity decision.
#include <gtest/gtest.h>

#include "await_task.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/live_channel_count.h"
#include "placement_fixture.h"

namespace pages::placement_test {
namespace {

TEST(LiveChannelCountTest, CountsLensesFromTheModelsCapabilities) {
  struct Row {
    int64_t multiSensor, split, sensors;
    std::optional<bool> binocular;
    bool threeSensor;
    int64_t virtualOne;
    int count;
  };
  const Row rows[] = {
      {0, 0, 0, std::nullopt, false, 0, 1},  // a plain camera
      {1, 0, 0, std::nullopt, false, 0, 2},  // with the virtual whole picture
      {1, 0, 0, std::nullopt, false, 1, 1},  // the virtual picture is off
      {5, 2, 2, std::nullopt, false, 0, 3},
      {5, 0, 2, std::nullopt, false, 0, 4},
      {3, 0, 0, true, false, 1, 3},  // binocular multi-lens without three sensors
      {3, 0, 0, true, true, 1, 2},
      {3, 1, 0, std::nullopt, false, 1, 1},  // split screen folds the second lens
      {4, 2, 0, std::nullopt, false, 0, 3},
  };
  for (const auto& r : rows) {
    model::DeviceModel device("CAM", nullptr);
    device.supportMutilSensorStream.set(r.multiSensor);
    device.splitScreen.set(r.split);
    device.devSensorNum.set(r.sensors);
    device.supportBinocularMutil.set(r.binocular);
    device.supportThreeSensorBinocular.set(r.threeSensor);
    device.supportVirtualOne.set(r.virtualOne);
    EXPECT_EQ(normalLiveChannelCount(device), r.count) << r.multiSensor << "/" << r.split << "/" << r.virtualOne;
  }
}

struct AllocationRow {
  const char* name;
  std::function<void(PlacementWorld&)> arrange;
  std::optional<std::vector<int>> fixed;
  std::set<int> allowed;
  std::optional<std::vector<int32_t>> expected;  // none: the allocation fails
  int channels = 4;
};

TEST(MainCellAllocatorTest, PreparesTheChannelsPositions) {
  const auto storeSaved = [](PlacementWorld& w, const std::string& device, std::vector<int64_t> positions) {
    w.savedSource.store(device, std::move(positions));
    w.refreshSaved();
  };
  const std::vector<AllocationRow> rows = {
      {"fixed [10] places the other channels after it", [](PlacementWorld& w) { w.fill(11, 12); },
       std::vector<int>{10}, {}, std::vector<int32_t>{10, 12, 13, 14}},
      {"from 62 the search wraps to 0",
       [](PlacementWorld& w) {
         w.fill(2, 64);
         w.cells.textureIds.update([](auto& ids) { ids[62] = -1; });
       },
       std::vector<int>{62}, {}, std::vector<int32_t>{62, 0, 1}, 3},
      {"a fixed cell held for another device fails",
       [](PlacementWorld& w) { ASSERT_TRUE(w.allocator.reservePendingMainLivePositions("OTHER", {{0, 10}})); },
       std::vector<int>{10}, {}, std::nullopt},
      {"[-1, 5] sends channel 0 to -1", [](PlacementWorld&) {}, std::vector<int>{-1, 5}, {}, std::nullopt},
      {"an empty fixed list starts at 0 and ignores saved cells",
       [&](PlacementWorld& w) { storeSaved(w, "CAM", {40, 41, 42, 43}); }, std::vector<int>{}, {},
       std::vector<int32_t>{0, 1, 2, 3}},
      {"without a fixed list the saved cells come back",
       [&](PlacementWorld& w) { storeSaved(w, "CAM", {40, -1, 42, 50}); }, std::nullopt, {},
       std::vector<int32_t>{40, 41, 42, 50}},
      {"a cell another device saved is skipped", [&](PlacementWorld& w) { storeSaved(w, "SAVER", {1}); },
       std::nullopt, {}, std::vector<int32_t>{0, 2, 3, 4}},
      {"and taken when it is allowed", [&](PlacementWorld& w) { storeSaved(w, "SAVER", {1}); }, std::nullopt, {1},
       std::vector<int32_t>{0, 1, 2, 3}},
      {"cells of the device's other channels and its held cells are its own",
       [](PlacementWorld& w) {
         w.show(0, 30, "CAM", 3);
         w.show(5, -31, "CAM", 1);
         w.cells.previewPos["CAM"] = PackedInt32Dynamic({-1, 5});
         ASSERT_TRUE(w.allocator.reservePendingMainLivePositions("CAM", {{2, 9}}));
       },
       std::nullopt, {}, std::vector<int32_t>{0, 5, 9, 10}},
  };
  for (const auto& row : rows) {
    PlacementWorld w;
    w.sources.channelCounts["CAM"] = row.channels;
    w.savedSource.devices = {{"CAM"}, {"SAVER"}};
    row.arrange(w);
    const auto before = w.cells.positionsOf("CAM");
    const bool prepared = w.allocator.prepareNormalMainPreviewPositions("CAM", row.channels, row.allowed, row.fixed);
    EXPECT_EQ(prepared, row.expected.has_value()) << row.name;
    EXPECT_EQ(w.cells.positionsOf("CAM").values(), row.expected.value_or(before.values())) << row.name;
  }
}

TEST(MainCellAllocatorTest, TheFreeSearchWrapsAfterTheLastCell) {
  PlacementWorld w;
  w.fill(0, 64);
  w.cells.textureIds.update([](auto& ids) { ids[0] = ids[1] = ids[63] = -1; });
  const auto allocation = w.allocator.allocateMainPreviewChannelPositions("CAM", {2, 0, 1, 1}, {}, 62, false);
  EXPECT_EQ(allocation, std::nullopt);  // the preferred start 62 is taken
  const auto wrapped = w.allocator.allocateMainPreviewChannelPositions("CAM", {2, 0, 1, 1}, {}, 63, false);
  EXPECT_EQ(wrapped, (ChannelPositions{{0, 63}, {1, 0}, {2, 1}}));
  const auto searched = w.allocator.allocateMainPreviewChannelPositions("CAM", {0, 1, 2}, {}, std::nullopt, false);
  EXPECT_EQ(searched, (ChannelPositions{{0, 0}, {1, 1}, {2, 63}}));
  EXPECT_EQ(w.allocator.allocateMainPreviewChannelPositions("CAM", {0, 1, 2, 3}, {}, std::nullopt, false),
            std::nullopt);
  EXPECT_EQ(w.allocator.allocateMainPreviewChannelPositions("CAM", {}, {}, std::nullopt, false), ChannelPositions{});
}

TEST(MainCellAllocatorTest, SavedCellsAndPlayAllReservationsDecideAssignability) {
  PlacementWorld w;
  w.savedSource.devices = {{"A"}, {"B"}};
  w.savedSource.store("A", {5, 5});
  w.savedSource.store("B", {6});
  w.refreshSaved();
  // A saved 5 for two channels: taken for either channel as well as for anyone else.
  EXPECT_TRUE(w.saved.isSavedPositionReservedByAnotherOwner(5, "A", 0));
  EXPECT_TRUE(w.saved.isSavedPositionReservedByAnotherOwner(5, "B", 0));
  EXPECT_FALSE(w.saved.isSavedPositionReservedByAnotherOwner(6, "B", 0));
  EXPECT_FALSE(w.allocator.canAssignMainPreviewPosition(5, "A", 0));
  EXPECT_TRUE(w.allocator.canAssignMainPreviewPosition(5, "A", 0, true));
  EXPECT_TRUE(w.allocator.canAssignMainPreviewPosition(5, "B", 0, false, true));
  EXPECT_TRUE(w.allocator.canAssignMainPreviewPosition(6, "B", 0));
  // A play-all batch that granted 5 to B keeps A's own channel out of it.
  w.saved.playAllBatchId = w.saved.playAllReservationBatchId = 3;
  w.saved.playAllReservations[5] = "B";
  EXPECT_FALSE(w.allocator.canAssignMainPreviewPosition(5, "A", 0, true));
  w.saved.playAllBatchId = 4;  // the next batch ends the reservations
  EXPECT_TRUE(w.allocator.canAssignMainPreviewPosition(5, "A", 0, true));
}

TEST(MainCellAllocatorTest, PendingHoldsAreCountedPerDevice) {
  PlacementWorld w;
  ASSERT_TRUE(w.allocator.reservePendingMainLivePositions("CAM", {{0, 3}, {1, 4}}));
  ASSERT_TRUE(w.allocator.reservePendingMainLivePositions("CAM", {{0, 3}, {1, 4}}));
  EXPECT_FALSE(w.allocator.reservePendingMainLivePositions("OTHER", {{0, 7}, {1, 4}}));
  EXPECT_EQ(w.allocator.pendingOwnerAt(7), nullptr);  // a refused hold changes nothing
  EXPECT_FALSE(w.allocator.canAssignMainPreviewPosition(3, "OTHER", 0));
  EXPECT_TRUE(w.allocator.canAssignMainPreviewPosition(3, "CAM", 0));
  EXPECT_FALSE(w.allocator.canAssignMainPreviewPosition(3, "CAM", 1));
  w.allocator.releasePendingMainLivePositions("CAM");
  EXPECT_NE(w.allocator.pendingOwnerAt(3), nullptr);
  w.allocator.releasePendingMainLivePositions("CAM");
  EXPECT_EQ(w.allocator.pendingOwnerAt(3), nullptr);
  EXPECT_FALSE(w.allocator.reservationCounts.contains("CAM"));
  w.allocator.releasePendingMainLivePositions("CAM");  // nothing left to release
}

TEST(MainCellAllocatorTest, CapacityStaysLocalRoutesOrRejects) {
  using D = LivePreviewCapacityDecision;
  const auto resolve = [](PlacementWorld& w, bool allowExtension) {
    return *testsupport::awaitTask(w.allocator.resolveNormalLiveCapacity("CAM", allowExtension, {}, false, std::nullopt));
  };
  {
    PlacementWorld w;
    w.sources.channelCounts["CAM"] = 2;
    EXPECT_EQ(w.allocator.normalLiveRequiredSlots("CAM"), 2);
    EXPECT_EQ(resolve(w, true), (LivePreviewCapacityResult{D::local, true}));
    EXPECT_NE(w.allocator.pendingOwnerAt(1), nullptr);
    EXPECT_TRUE(w.sources.routed.empty());
  }
  {
    PlacementWorld w;  // already playing, nothing retained
    w.sources.textures["CAM"] = {9};
    EXPECT_EQ(w.allocator.normalLiveRequiredSlots("CAM"), 0);
    EXPECT_EQ(resolve(w, false), (LivePreviewCapacityResult{D::local, false}));
  }
  {
    PlacementWorld w;  // every cell taken
    w.fill(0, 64);
    w.savedSource.devices = {{"CAM"}};
    w.savedSource.store("CAM", {70});
    w.savedSource.store("OTHER", {80});
    w.savedSource.devices.push_back({"OTHER"});
    w.refreshSaved();
    EXPECT_EQ(resolve(w, false), (LivePreviewCapacityResult{D::rejected, false}));
    EXPECT_TRUE(w.sources.routed.empty());
    EXPECT_EQ(resolve(w, true), (LivePreviewCapacityResult{D::rejected, false}));
    ASSERT_EQ(w.sources.routed.size(), 1u);
    EXPECT_EQ(w.sources.routed[0].normalRequiredSlots, 1);
    EXPECT_EQ(w.sources.routed[0].blockedGlobalPositions, (std::set<int>{80}));
    w.sources.routeAnswer = true;
    EXPECT_EQ(resolve(w, true), (LivePreviewCapacityResult{D::routed, false}));
  }
  {
    PlacementWorld w;  // a broken cell keeps the device local without a new hold
    w.fill(0, 64);
    w.show(8, -50, "CAM", 0);
    w.cells.disconnectedSlots[8] = {"CAM", 0, 50};
    EXPECT_EQ(w.allocator.normalLiveRequiredSlots("CAM"), 1);  // no position list yet
    w.cells.previewPos["CAM"] = PackedInt32Dynamic({8});
    EXPECT_EQ(w.allocator.normalLiveRequiredSlots("CAM"), 0);
    EXPECT_EQ(resolve(w, false), (LivePreviewCapacityResult{D::local, false}));
  }
}

}  // namespace
}  // namespace pages::placement_test
