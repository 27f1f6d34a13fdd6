// The main window's cell states and lookups.
#include <gtest/gtest.h>

#include "await_task.h"
#include "placement_fixture.h"

namespace pages::placement_test {
namespace {

// Positions 1 to 6 each get a different kind of content, and the table checks which of them count
// as free and which as kept for a given device and channel. Retention is matched on device,
// channel and position together, so the waiting cell 1 is kept for NVR channel 2 but not for NVR
// channel 1.
TEST(MainLiveCellsTest, FreeAndRetainedCells) {
  PlacementWorld w;
  w.cells.waitingSlots.set({{1, LivePreviewWaitingSlot{"NVR", 2, "NVR 3", LivePreviewWaitingReason::waking}}});
  w.cells.timedOutSlots.set({{2, LivePreviewTimedOutSlot{"CAM", 1, 30, "CAM"}}});
  // A texture entry of 0 still takes the cell: position 3 is expected to be neither free nor
  // retained.
  w.cells.textureIds.update([](auto& ids) { ids[3] = 0; });
  w.show(4, -12, "CAM", 0);  // broke down, recorded
  w.cells.disconnectedSlots[4] = {"CAM", 0, 12};
  w.show(5, 20, "CAM", 0);  // a new texture overwrote a broken-down record
  w.cells.disconnectedSlots[5] = {"CAM", 0, 13};
  w.show(6, -7, "CAM", 1);  // broken, known by its control state only

  struct Row {
    int position;
    bool free;
    const char* device;
    int channel;
    bool retained;
  };
  // Cell 5 has the same kind of disconnected record as cell 4, but its positive texture wins, so
  // it is not retained. Positions -1 and 64 lie outside the main cells 0 to 63 and must come back
  // as neither free nor retained.
  const Row rows[] = {
      {0, true, "CAM", 0, false},   {1, false, "NVR", 2, true},   {1, false, "NVR", 1, false},
      {2, false, "CAM", 1, true},   {2, false, "CAM", 0, false},  {3, false, "CAM", 0, false},
      {4, false, "CAM", 0, true},   {5, false, "CAM", 0, false},  {6, false, "CAM", 1, true},
      {6, false, "CAM", 0, false},  {-1, false, "CAM", 0, false}, {64, false, "CAM", 0, false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(w.cells.isLivePreviewSlotAvailable(r.position), r.free) << r.position;
    EXPECT_EQ(w.cells.isRetainedMainPreviewPosition(r.device, r.channel, r.position), r.retained)
        << r.position << " " << r.device << " " << r.channel;
  }
  // Each of the positions 1 to 6 is taken whatever its state, which leaves 58 of the 64 cells.
  EXPECT_EQ(w.cells.availableLivePreviewSlots(), 64 - 6);
  EXPECT_TRUE(w.cells.hasRetainedMainPreviewPosition("NVR"));
  EXPECT_FALSE(w.cells.hasRetainedMainPreviewPosition("NONE"));

  // Found through the position list alone.
  PlacementWorld v;
  // A negative texture without a list entry is not enough for the lookup by device. Once
  // previewPos names cell 9 the device is found, and the -1 entry ahead of it is skipped.
  v.show(9, -15, "DEV", 1);
  EXPECT_FALSE(v.cells.hasRetainedMainPreviewPosition("DEV"));
  v.cells.previewPos["DEV"] = PackedInt32Dynamic({-1, 9});
  EXPECT_TRUE(v.cells.hasRetainedMainPreviewPosition("DEV"));
  // No disconnected record was set for DEV, and the clear leaves the broken texture in cell 9 as
  // it was.
  v.cells.clearDisconnectedMainSlotsForDevice("DEV");
  EXPECT_EQ(v.cells.textureAt(9), -15);
}

TEST(MainLiveCellsTest, TextureLookups) {
  PlacementWorld w;
  // The list is indexed by channel and 0 means no texture: channel 2 gives 9 and channel 1 gives
  // nothing. Without a channel, or with -1, the answer is the 5 at index 0.
  w.sources.textures["CAM"] = {5, 0, 9};
  EXPECT_EQ(w.cells.findLiveTextureId("CAM", 2), 9);
  EXPECT_EQ(w.cells.findLiveTextureId("CAM", 1), std::nullopt);
  EXPECT_EQ(w.cells.findLiveTextureId("CAM"), 5);
  EXPECT_EQ(w.cells.findLiveTextureId("CAM", -1), 5);
  EXPECT_EQ(w.cells.findLiveTextureId("NONE"), std::nullopt);

  // With the flag true, each channel in the mask needs a texture: 0b101 fails because channel 2
  // holds 0, 0b1 passes, and an empty mask fails. With the flag false, CAM passes even with a mask
  // of 0.
  w.sources.textures["NVR"] = {4, 0, 0};
  EXPECT_FALSE(w.cells.hasActiveLiveTexture("NVR", true, 0b101));
  EXPECT_TRUE(w.cells.hasActiveLiveTexture("NVR", true, 0b1));
  EXPECT_FALSE(w.cells.hasActiveLiveTexture("NVR", true, 0));
  EXPECT_TRUE(w.cells.hasActiveLiveTexture("CAM", false, 0));

  // The lookup ignores the sign, so texture 33 is found in cell 7, which holds -33. Texture 44 is
  // known only from its timed-out record.
  w.show(7, -33, "CAM", 0);
  w.cells.timedOutSlots.set({{11, LivePreviewTimedOutSlot{"CAM", 1, 44, ""}}});
  EXPECT_EQ(w.cells.findTextureSlotIndex(33), 7);
  EXPECT_EQ(w.cells.findTextureSlotIndex(44), 11);
  EXPECT_EQ(w.cells.findTextureSlotIndex(0), -1);
  EXPECT_EQ(w.cells.findTextureSlotIndex(99), -1);

  // Global positions: main cells, then the extension window that holds them.
  w.show(2, 8, "CAM", 0);
  auto window = std::make_shared<LiveExtensionWindowContext>(1, 64);
  window->attachTexture(70, 55, 0, std::string("CAM2"), false);
  w.sources.extensions.addPending(window);
  EXPECT_TRUE(w.cells.hasLiveTextureAtPosition(2));
  EXPECT_FALSE(w.cells.hasLiveTextureAtPosition(7));
  EXPECT_TRUE(w.cells.hasLiveTextureAtPosition(70));
  EXPECT_FALSE(w.cells.hasLiveTextureAtPosition(71));
  EXPECT_FALSE(w.cells.hasLiveTextureAtPosition(200));
}

TEST(MainLiveCellsTest, StartPositionsTakeTimedOutAndShownCells) {
  PlacementWorld w;
  // Only channel 0 has a position at first. The timed-out record puts channel 2 at 12, the gap at
  // channel 1 is filled with 0, and the record of OTHER is ignored. The result is also written
  // back to previewPos.
  w.cells.previewPos["CAM"] = PackedInt32Dynamic({3});
  w.cells.timedOutSlots.set({{12, LivePreviewTimedOutSlot{"CAM", 2, 40, ""}}, {13, {"OTHER", 0, 41, ""}}});
  EXPECT_EQ(w.cells.buildLivePreviewPositions("CAM"), (std::vector<int>{3, 0, 12}));
  EXPECT_EQ(w.cells.previewPos["CAM"].values(), (std::vector<int32_t>{3, 0, 12}));

  // A live texture moves its channel to the cell that shows it.
  w.show(20, 50, "CAM", 3);
  // Index 3 holds texture 50, which cell 20 shows, so channel 3 gets position 20. The -1 at index
  // 0 leaves channel 0 at 3.
  w.sources.textures["CAM"] = {-1, 0, 0, 50};
  EXPECT_EQ(w.cells.buildLivePreviewPositions("CAM"), (std::vector<int>{3, 0, 12, 20}));
}

TEST(MainLiveCellsTest, ReleasingCellsSendsEachPositionOnceWhileThePlayerRuns) {
  PlayerOnFakeChannel native;
  // Before the player is opened the task still completes, but no release reaches the channel.
  ASSERT_TRUE(testsupport::awaitTaskVoid(resetLivePreviewPositions(native.player, {4, -1, 4, 6})));
  EXPECT_TRUE(native.channel.callsOf("releaseVideoSourceAtPosition").empty());  // not initialised

  native.open();
  ASSERT_TRUE(testsupport::awaitTaskVoid(resetLivePreviewPositions(native.player, {4, -1, 4, 6})));
  const auto calls = native.channel.callsOf("releaseVideoSourceAtPosition");
  // Of the four positions, -1 and the second 4 are dropped, leaving 4 and then 6 in the order
  // given.
  ASSERT_EQ(calls.size(), 2u);
  const auto& first = std::get<engine::EncodableList>(calls[0].arguments);
  const auto& second = std::get<engine::EncodableList>(calls[1].arguments);
  EXPECT_EQ(first[1], engine::EncodableValue(int32_t{4}));
  EXPECT_EQ(second[1], engine::EncodableValue(int32_t{6}));
  EXPECT_EQ(first[0], engine::EncodableValue(int32_t{0}));
}

}  // namespace
}  // namespace pages::placement_test
