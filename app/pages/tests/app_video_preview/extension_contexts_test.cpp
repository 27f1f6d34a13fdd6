// Extension window contexts: ranges, the four-part free test, both reservation walks,
// owners and tracked streams, texture moves, and the service's lookups over windows.
#include <gtest/gtest.h>

#include "pages/app_video_preview/live_extension_contexts.h"

namespace pages {
namespace {

using Positions = std::vector<int>;

// Global positions of local indices in the window with base 64.
Positions at64(std::initializer_list<int> locals) {
  Positions out;
  for (int l : locals) out.push_back(64 + l);
  return out;
}

TEST(LiveExtensionWindowContextTest, RangeAndReservationWalks) {
  // A base of 64 gives the window the global positions 64 to 127, and a position's local index is
  // the position minus 64.
  LiveExtensionWindowContext window(1, 64);
  EXPECT_EQ(window.localIndexForPosition(64), 0);
  EXPECT_EQ(window.localIndexForPosition(127), 63);
  EXPECT_EQ(window.localIndexForPosition(128), -1);  // the next window's
  EXPECT_EQ(window.localIndexForPosition(63), -1);

  struct Row {
    const char* name;
    // Each row runs on a fresh window: arrange prepares it, then reserve makes the call under
    // test. reservedAfter counts every reservation in the window, those of arrange included, so
    // the first row expects 4: one arranged and three taken.
    std::function<void(LiveExtensionWindowContext&)> arrange;
    std::function<Positions(LiveExtensionWindowContext&)> reserve;
    Positions expected;
    int reservedAfter;
  };
  // A copy of the cells: the list's own array ends with the row's expression.
  const auto takeCells = [](std::initializer_list<int> cells) {
    return [locals = std::vector<int>(cells)](LiveExtensionWindowContext& w) {
      // Without a device id the cell holds a texture but gets no owner.
      for (int l : locals) w.attachTexture(64 + l, 100 + l, 0, std::nullopt, false);
    };
  };
  // Four free cells, local index 10 among them.
  const auto fourFree = [](LiveExtensionWindowContext& w) {
    (void)w.reservePositions(61, {});
    // The 61 reservations take local indices 0 to 60; giving back 10 leaves 10, 61, 62 and 63 free
    // and 60 cells reserved.
    w.releaseReservedPositions(at64({10}));
  };
  const std::vector<Row> rows = {
      {"first free cells skip textures and reservations",
       [](LiveExtensionWindowContext& w) {
         // Local indices 0 and 2 hold textures and 4 is reserved, so a walk for three cells has to
         // pick 1, 3 and 5.
         w.attachTexture(64, 9, 0, std::nullopt, false);
         w.attachTexture(66, 10, 0, std::nullopt, false);
         (void)w.reservePositionsFromLocalIndex(4, 1, {});
       },
       [](LiveExtensionWindowContext& w) { return w.reservePositions(3, {}); }, at64({1, 3, 5}), 4},
      {"from 62 the walk wraps", [](LiveExtensionWindowContext&) {},
       [](LiveExtensionWindowContext& w) { return w.reservePositionsFromLocalIndex(62, 3, {}); }, at64({62, 63, 0}), 3},
      {"a taken target cell reserves nothing", takeCells({62}),
       [](LiveExtensionWindowContext& w) { return w.reservePositionsFromLocalIndex(62, 3, {}); }, {}, 0},
      {"too few cells from a target reserve nothing", fourFree,
       [](LiveExtensionWindowContext& w) { return w.reservePositionsFromLocalIndex(10, 5, {}); }, {}, 60},
      {"without a target they give what there is", fourFree,
       [](LiveExtensionWindowContext& w) { return w.reservePositions(5, {}); }, at64({10, 61, 62, 63}), 64},
      {"blocked cells are never taken", [](LiveExtensionWindowContext&) {},
       [](LiveExtensionWindowContext& w) { return w.reservePositions(2, {64, 65}); }, at64({2, 3}), 2},
      {"an owner without texture keeps its cell", [](LiveExtensionWindowContext& w) { w.attachStreamOwner(64, "D", 0, false); },
       [](LiveExtensionWindowContext& w) { return w.reservePositions(1, {}); }, at64({1}), 1},
      {"bad requests reserve nothing", [](LiveExtensionWindowContext&) {},
       [](LiveExtensionWindowContext& w) {
         // 64 is one past the last local index, and the second call asks for no cells. Joining
         // both answers lets one comparison show that neither call took a cell.
         auto a = w.reservePositionsFromLocalIndex(64, 1, {});
         auto b = w.reservePositionsFromLocalIndex(0, 0, {});
         a.insert(a.end(), b.begin(), b.end());
         return a;
       },
       {}, 0},
  };
  for (const auto& row : rows) {
    LiveExtensionWindowContext w(1, 64);
    row.arrange(w);
    EXPECT_EQ(row.reserve(w), row.expected) << row.name;
    EXPECT_EQ(static_cast<int>(w.reservedPositions().size()), row.reservedAfter) << row.name;
  }

  LiveExtensionWindowContext blocked(1, 64);
  // Only 64 lies in this window; the blocked position 200 belongs elsewhere and must not lower the
  // count, so 63 of the 64 cells remain.
  EXPECT_EQ(blocked.availablePositionCount({64, 200}), 63);
}

TEST(LiveExtensionWindowContextTest, OwnersAndTrackedStreams) {
  LiveExtensionWindowContext w(1, 64);
  // The same stream now owns cells 70 and 71. Owners are kept per cell, so releasing 70 leaves the
  // stream owned and only releasing 71 as well ends it.
  w.attachStreamOwner(70, "NVR", 3, true);
  w.attachStreamOwner(71, "NVR", 3, true);
  w.attachStreamOwner(72, "NVR", 5, true);
  w.attachStreamOwner(73, "NVR", 0, false);
  w.attachStreamOwner(10, "X", 0, false);   // outside the range
  w.attachStreamOwner(74, "", 0, false);    // no device
  // Cells 70 to 73 count; position 10 and the empty device id were refused without an error.
  EXPECT_EQ(w.streamOwners().size(), 4u);

  w.releaseStreamOwners({70});
  EXPECT_TRUE(w.ownsStream("NVR", 3));
  w.releaseStreamOwners({71});
  EXPECT_FALSE(w.ownsStream("NVR", 3));
  EXPECT_TRUE(w.ownsStream("NVR", 5));

  w.attachTexture(72, 40, 5, std::string("NVR"), true);
  w.attachTexture(73, 41, 0, std::string("NVR"), false);
  // Matches device, kind and channel together, and returns each freed position with the texture it
  // held. Position 72 is local index 8, which is then -1, the mark of an empty cell.
  const auto released = w.releaseTrackedStreamsForDevice("NVR", true, 5);
  EXPECT_EQ(released, (std::map<int, int>{{72, 40}}));
  EXPECT_EQ(w.textureIds()[8], -1);
  EXPECT_EQ(w.textureIds()[9], 41);  // the camera-kind cell stays
  EXPECT_EQ(w.trackedStreams(), (std::vector<LiveExtensionStreamOwner>{{"NVR", 0, false}}));
  EXPECT_EQ(w.trackedDeviceIds(), std::vector<std::string>{"NVR"});
}

TEST(LiveExtensionWindowContextTest, TexturesMoveReplaceAndSwap) {
  LiveExtensionWindowContext w(1, 64);
  w.attachTexture(66, 20, 0, std::string("D"), false);
  // The result tells whether the selection changed, not whether the stream was found: the same
  // call further down returns false although the stream is still selected.
  ASSERT_TRUE(w.selectStreams("D", std::nullopt, false));
  EXPECT_EQ(w.selectedLocalIndices(), std::set<int>{2});
  (void)w.reservePositionsFromLocalIndex(6, 1, {});
  // A stream has one cell per device, channel and kind, so attaching it at 70 empties 66. The
  // selection follows it from local index 2 to 6, and the reservation on 70 is used up by the
  // texture's arrival.
  w.attachTexture(70, 21, 0, std::string("D"), false);  // the stream moved
  EXPECT_EQ(w.textureIds()[2], -1);
  EXPECT_EQ(w.textureIds()[6], 21);
  EXPECT_EQ(w.selectedLocalIndices(), std::set<int>{6});
  EXPECT_FALSE(w.streamOwnerAt(66));
  EXPECT_TRUE(w.reservedPositions().empty());
  EXPECT_EQ(w.trackedDeviceIds(), std::vector<std::string>{"D"});
  EXPECT_FALSE(w.selectStreams("D", std::nullopt, false));  // unchanged

  // Broken: the cell stays taken with its owner; emptied: free, but D stays tracked.
  ASSERT_TRUE(w.replaceTexture(21, -21));
  // Only -1 means empty. Any other negative id, such as -21, still occupies its cell.
  EXPECT_FALSE(w.isFreePosition(70));
  EXPECT_TRUE(w.streamOwnerAt(70));
  ASSERT_TRUE(w.replaceTexture(-21, -1));
  EXPECT_TRUE(w.isFreePosition(70));
  EXPECT_EQ(w.trackedDeviceIds(), std::vector<std::string>{"D"});
  EXPECT_FALSE(w.replaceTexture(99, 5));
  // Empty cells hold -1, yet it never counts as a texture to be found.
  EXPECT_FALSE(w.containsTexture(-1));

  w.attachTexture(65, 30, 1, std::string("E"), false);
  (void)w.reservePositionsFromLocalIndex(7, 1, {});
  // A swap carries the whole cell: texture 30 and its owner go from 65 to 71, while the
  // reservation on 71 goes to 65.
  w.swapLocalPositions(1, 7);
  EXPECT_EQ(w.textureIds()[7], 30);
  EXPECT_EQ(w.streamOwnerAt(71), (LiveExtensionStreamOwner{"E", 1, false}));
  EXPECT_FALSE(w.streamOwnerAt(65));
  EXPECT_EQ(w.reservedPositions(), std::set<int>{65});
  // Equal indices, a negative one and 64, one past the end, must all leave the cells alone.
  const auto before = w.textureIds();
  w.swapLocalPositions(5, 5);
  w.swapLocalPositions(-1, 3);
  w.swapLocalPositions(3, 64);
  EXPECT_EQ(w.textureIds(), before);

  // Unlike an emptied texture, which left D tracked above, this forgets the devices too.
  w.clearSlots();
  EXPECT_EQ(w.availablePositionCount(), 64);
  EXPECT_TRUE(w.trackedDeviceIds().empty());
}

TEST(LiveExtensionContextsTest, LookupsAcrossWindows) {
  LiveExtensionContexts service;
  int syncs = 0;
  // Counts the requests to pass on changed state, so the test can tell calls that changed
  // something from calls that did not.
  service.scheduleStateSync = [&] { ++syncs; };
  auto open = std::make_shared<LiveExtensionWindowContext>(1, 64);
  auto launching = std::make_shared<LiveExtensionWindowContext>(2, 128);
  service.addConnected(open);
  service.addPending(launching);

  // Position 130 falls in the launching window, 128 to 191. Textures can be placed there before it
  // connects, and its owners are found, though its textures are not.
  service.attachTextureAtPosition(130, 50, 0, std::string("LATE"), false);
  EXPECT_EQ(syncs, 1);
  EXPECT_EQ(service.contextForPosition(130), launching.get());
  EXPECT_EQ(service.positionForTexture(50), -1);  // a window still launching is not searched
  EXPECT_TRUE(service.hasStreamOwner("LATE"));
  // No window covers 300, so nothing is stored and no sync is asked for.
  service.attachTextureAtPosition(300, 51, 0, std::string("NOWHERE"), false);
  EXPECT_EQ(syncs, 1);

  service.attachTextureAtPosition(65, 60, 0, std::string("CAM"), false);
  service.attachTextureAtPosition(66, 61, 2, std::string("NVR"), true);
  EXPECT_EQ(service.positionForTexture(61), 66);
  EXPECT_EQ(service.positionForTexture(0), -1);
  // A closing window no longer counts in the owner lookup although its owners are still in place;
  // clearing the flag brings them back.
  open->closing = true;
  EXPECT_FALSE(service.hasStreamOwner("CAM"));
  EXPECT_FALSE(service.hasStreamOwner(""));
  open->closing = false;

  syncs = 0;
  // CAM is owned as a camera, so the NVR release must pass it by and ask for no sync.
  EXPECT_EQ(service.releaseNvrStreamOwnersForDevice("CAM", std::nullopt), (std::map<int, int>{}));
  EXPECT_EQ(syncs, 0);
  EXPECT_EQ(service.releaseNormalStreamOwnersForDevice("CAM"), (std::map<int, int>{{65, 60}}));
  EXPECT_EQ(syncs, 1);
  EXPECT_TRUE(service.replaceExtensionTexture(61, -61));
  EXPECT_FALSE(service.replaceExtensionTexture(50, 52));  // only connected windows
  service.syncSelectedStreams("NVR", true, 2);
  // The cell at 66 now shows the broken texture -61, but selection goes by its owner, so local
  // index 2 is still found.
  EXPECT_EQ(open->selectedLocalIndices(), std::set<int>{2});
  // One sync came from the camera release; the replaced texture and the new selection bring the
  // count to 3.
  EXPECT_EQ(syncs, 3);
}

TEST(LiveExtensionContextsTest, SafeRanges) {
  LiveExtensionWindowContext at128(2, 128);
  struct Row {
    int base;
    std::vector<const LiveExtensionWindowContext*> others;
    int primary;
    bool safe;
  };
  // Accepted bases are multiples of 64 that start at or above primary, end by position 255 and
  // overlap no other window. So 192 passes as 192 to 255, 256 starts too late, 96 and 224 are off
  // the 64 grid, and 64 fails once primary is 100.
  const Row rows[] = {
      {64, {}, 64, true},        {96, {}, 64, false},        {32, {}, 64, false},
      {224, {}, 64, false},      {256, {}, 64, false},       {192, {}, 64, true},
      {128, {&at128}, 64, false}, {64, {&at128}, 64, true}, {64, {}, 100, false},
      {128, {}, 128, true},       {64, {}, 128, false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(LiveExtensionContexts::isSafeExtensionRange(r.base, r.others, r.primary), r.safe) << r.base;
  LiveExtensionContexts service;
  auto a = std::make_shared<LiveExtensionWindowContext>(1, 64);
  auto b = std::make_shared<LiveExtensionWindowContext>(2, 64);
  service.addConnected(a);
  // The window is already in the service when it is asked about, so it must not be held to overlap
  // itself.
  EXPECT_TRUE(service.isSafeExtensionContext(*a));
  service.addPending(b);
  // Both windows start at 64; a pending window is measured against the connected one.
  EXPECT_FALSE(service.isSafeExtensionContext(*b));
}

}  // namespace
}  // namespace pages
