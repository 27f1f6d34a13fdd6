// Which NVR channels the live page can play, which still need a cell, and the cells an
// NVR drop fills.
#include <gtest/gtest.h>

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/live_drop_nvr.h"
#include "pages/app_video_preview/nvr_channel_availability.h"
#include "placement_fixture.h"
#include "stores/device_list.h"

namespace pages::placement_test {
namespace {

using model::DeviceConnectState;
using model::DeviceModel;
using model::DeviceOnLineState;

// Serves for channels and for the NVR itself. The id is also stored as nvrId, and the default
// states make a model that is ready to play.
std::shared_ptr<DeviceModel> channelModel(const std::string& nvrId, DeviceOnLineState online = DeviceOnLineState::online,
                                          DeviceConnectState connect = DeviceConnectState::connected) {
  auto model = std::make_shared<DeviceModel>(nvrId, nullptr);
  model->nvrId = nvrId;
  model->onLineStatus.set(online);
  model->connectState.set(connect);
  return model;
}

// isNvr has to be set here, because hydrateNvrChannels leaves an entry without it untouched.
std::shared_ptr<model::DeviceDesktop> nvrEntry(const std::string& id) {
  auto entry = std::make_shared<model::DeviceDesktop>(channelModel(id));
  entry->isNvr = true;
  return entry;
}

TEST(NvrChannelAvailabilityTest, TheChannelAndTheNvrStatesDecide) {
  using A = NvrChannelAvailability;
  using S = DeviceOnLineState;
  using C = DeviceConnectState;
  struct Row {
    S online;
    C connect;
    // Without a value the test passes a null NVR, so the channel's own states decide alone.
    std::optional<std::pair<S, C>> host;
    A expected;
  };
  // An online channel is ready even when its connection state is disconnect; only none makes it
  // unavailable. Sleep states lead to waiting for a wake, also when the connection state says
  // connected.
  const Row rows[] = {
      {S::online, C::connected, std::nullopt, A::ready},
      {S::online, C::disconnect, std::nullopt, A::ready},
      {S::online, C::connecting, std::nullopt, A::waitingForConnection},
      {S::online, C::searchingCar, std::nullopt, A::waitingForConnection},
      {S::online, C::none, std::nullopt, A::unavailable},
      {S::deepSleep, C::none, std::nullopt, A::waitingForWake},
      {S::lowAov, C::connected, std::nullopt, A::waitingForWake},
      {S::offline, C::connected, std::nullopt, A::unavailable},
      {S::lowPowerOff, C::connected, std::nullopt, A::unavailable},
      // The NVR decides first.
      {S::online, C::connected, std::pair{S::sleep, C::connected}, A::waitingForWake},
      {S::online, C::connected, std::pair{S::online, C::password}, A::unavailable},
      {S::online, C::connected, std::pair{S::online, C::maxUser}, A::unavailable},
      {S::online, C::connected, std::pair{S::online, C::logging}, A::waitingForConnection},
      {S::online, C::connected, std::pair{S::offline, C::connected}, A::unavailable},
      {S::sleep, C::connected, std::pair{S::online, C::connected}, A::waitingForWake},
      // An offline channel never plays, whatever the NVR says.
      {S::offline, C::connected, std::pair{S::sleep, C::connected}, A::unavailable},
  };
  for (const Row& row : rows) {
    auto channel = channelModel("NVR1_0", row.online, row.connect);
    std::shared_ptr<DeviceModel> host;
    if (row.host) host = channelModel("NVR1", row.host->first, row.host->second);
    EXPECT_EQ(nvrChannelAvailability(channel.get(), host.get()), row.expected)
        << model::toString(row.online) << " " << model::toString(row.connect);
  }
  // A missing channel model counts as unavailable.
  EXPECT_EQ(nvrChannelAvailability(nullptr), NvrChannelAvailability::unavailable);
  // Previewable is wider than ready: a sleeping channel passes because it can wait in its cell,
  // while one without a connection state does not.
  EXPECT_TRUE(canPreviewNvrChannel(channelModel("NVR1_0", S::sleep).get()));
  EXPECT_FALSE(canPreviewNvrChannel(channelModel("NVR1_0", S::online, C::none).get()));
}

// Filling nvrList and returning the models follow different rules: a model can be returned without
// getting a place in the list. The mask filter at the end turns 0b1111 into 0b0101: channel 0 is
// ready, channel 1 has no model, channel 2 sleeps but may wait, and channel 3 has no connection
// state.
TEST(NvrChannelAvailabilityTest, ChannelModelsComeFromTheStoreByTheirNumber) {
  stores::DeviceList store;
  auto zero = channelModel("NVR1_0");
  auto two = channelModel("NVR1_2", DeviceOnLineState::sleep);
  auto cleared = channelModel("NVR1_3", DeviceOnLineState::online, DeviceConnectState::none);
  auto text = channelModel("NVR1_x");
  auto bare = channelModel("NVR1");
  auto beyond = channelModel("NVR1_64");
  auto negative = channelModel("NVR1_-1");
  auto extra = channelModel("NVR1_5_9");
  store.addDeviceModelMap("NVR1", {zero, two, cleared, text, bare, beyond, negative, extra});

  auto nvr = nvrEntry("NVR1");
  const auto kept = hydrateNvrChannels(*nvr, store);
  // Eight models go in and only cleared is dropped. The ones ending in x, 64 and -1 and the bare
  // id are returned too, but only channels 0, 2 and 5 get a place in nvrList.
  EXPECT_EQ(kept.size(), 7u) << "only the channel without a connection state is left out";
  // These compare pointers, so the list must share the store's model objects and not hold copies
  // of them.
  EXPECT_EQ(nvr->nvrList[0], zero);
  EXPECT_EQ(nvr->nvrList[2], two);
  EXPECT_EQ(nvr->nvrList[5], extra) << "the second part of the id names the channel";
  EXPECT_FALSE(nvr->nvrList[3]);
  EXPECT_EQ(std::count_if(nvr->nvrList.begin(), nvr->nvrList.end(), [](const auto& m) { return m != nullptr; }), 3);

  // It has the same id as the NVR and the store has channels for it, but isNvr is not set, so
  // nothing is returned and the list stays empty.
  auto camera = std::make_shared<model::DeviceDesktop>(channelModel("NVR1"));
  EXPECT_TRUE(hydrateNvrChannels(*camera, store).empty());
  EXPECT_FALSE(camera->nvrList[0]);

  EXPECT_EQ(findNvrChannelModel(store, "NVR1", 2), two);
  // This lookup is stricter than hydrateNvrChannels, which accepted NVR1_5_9 as channel 5.
  EXPECT_EQ(findNvrChannelModel(store, "NVR1", 5), nullptr) << "a third part is no channel id";
  EXPECT_EQ(findNvrChannelModel(store, "NVR2", 0), nullptr);

  // Waiting channels stay playable, unavailable ones and missing models go.
  EXPECT_EQ(filterPlayableNvrMask(*nvr, store, 0b1111), 0b0101u);
}

// Each of the channels 0 to 3 is covered in a different way: a live texture, a timed-out cell, a
// waiting cell and a broken cell. From the mask 0b11111 only bit 4 is left, which is 0b10000.
TEST(NvrChannelAvailabilityTest, ChannelsWithACellOrAHeldCellNeedNoNewOne) {
  PlacementWorld world;
  world.sources.textures["NVR1"] = {5};                                       // channel 0 plays
  world.cells.timedOutSlots.update([](auto& map) { map[20] = {"NVR1", 1, 6, "t"}; });
  world.cells.waitingSlots.update([](auto& map) { map[21] = {"NVR1", 2, "w"}; });
  world.show(10, -8, "NVR1", 3);                                              // channel 3 broke
  // This ties channel 3 to cell 10, whose negative texture marks it as broken and so open to reuse
  // by the same channel.
  world.cells.previewPos["NVR1"].setAt(3, 10);
  // Cell 11 shows nothing, so a position in the list alone does not spare channel 4 a new cell.
  world.cells.previewPos["NVR1"].setAt(4, 11);                                // a free cell holds nothing
  EXPECT_EQ(missingNvrChannelMask(world.cells, world.sources, "NVR1", 0b11111), 0b10000u);
  EXPECT_TRUE(hasReusableDisconnectedNvrSlot(world.cells, "NVR1", 3));
  EXPECT_FALSE(hasReusableDisconnectedNvrSlot(world.cells, "NVR1", 4));
  // Cells held by NVR1 do not count for another NVR, so the whole mask comes back.
  EXPECT_EQ(missingNvrChannelMask(world.cells, world.sources, "NVR2", 0b11), 0b11u);
}

TEST(NvrChannelAvailabilityTest, DropSlotsFillFromTheDropPositionWithPreviewableChannels) {
  PlacementWorld world;
  auto nvr = nvrEntry("NVR1");
  nvr->nvrList[0] = channelModel("NVR1_0");
  nvr->nvrList[1] = channelModel("NVR1_1", DeviceOnLineState::offline);
  nvr->nvrList[2] = channelModel("NVR1_2", DeviceOnLineState::sleep);
  nvr->nvrList[3] = channelModel("NVR1_3");
  // Another device takes cell 6, so plans that start at 5 have to step over it.
  world.show(6, 40, "OTHER", 0);
  struct Row {
    LivePreviewDragPayload payload;
    int position;
    // Pairs of channel and cell position, in the order the cells are filled.
    ChannelPositions expected;
  };
  // In the first row channel 1 is offline and drops out, so channels 0, 2 and 3 go to cells 5, 7
  // and 8. In the second row the fourth payload field is true and the plan runs from channel 2
  // upwards, leaving channel 0 out. In the last row the drop cell itself is taken, and the plan is
  // empty instead of moving on to cell 7.
  const Row rows[] = {
      {{"NVR1", "", std::nullopt, false, true}, 5, {{0, 5}, {2, 7}, {3, 8}}},  // whole NVR, skipping cell 6
      {{"NVR1", "", 2, true, true}, 5, {{2, 5}, {3, 7}}},                       // a channel and the rest
      {{"NVR1", "", 3, false, true}, 5, {{3, 5}}},                              // one channel
      {{"NVR1", "", 1, false, true}, 5, {}},                                    // offline channel
      {{"NVR1", "", 3, false, true}, 6, {}},                                    // cell taken
  };
  for (const Row& row : rows) {
    EXPECT_EQ(planNvrDropCells(*nvr, row.payload, row.position, {}, world.allocator), row.expected)
        << row.payload.channel.value_or(-1) << " at " << row.position;
  }
  // With the cells filled there is nowhere to go, and the result is an empty list, not positions
  // that are already in use.
  world.fill(0, 64);
  EXPECT_TRUE(buildNvrDropSlots(*nvr, 0, 5, {}, world.allocator).empty()) << "they do not fit";
}

}  // namespace
}  // namespace pages::placement_test
