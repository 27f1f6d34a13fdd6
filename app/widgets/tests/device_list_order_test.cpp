// The per-device AOV read, the stored order, the regional check and scrolling offsets.
#include <gtest/gtest.h>

#include <QScrollArea>

#include "device_list_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/device_sort_model.h"
#include "stores/device_manager.h"

namespace widgets::testing {
namespace {

// Counts the support mode queries in the settings log, which shows whether a state text came from
// stored values or from asking the device.
class DeviceListOrderTest : public DeviceListTest {
 protected:
  size_t supportModeReads() const {
    return std::count(settings_->calls.begin(), settings_->calls.end(), "getSupportMode");
  }
};

TEST_F(DeviceListOrderTest, EachDevicesStoredAovModeIsReadNotOnlyTheFirst) {
  auto& manager = stores::DeviceManager::getInstance();
  // Both devices store the same support value and differ in the current mode, 2 against 1, so the
  // texts checked below can differ only through each device's own stored entry.
  ASSERT_TRUE(manager.setSupportWorkModeV2Value("AOV1", 16));
  ASSERT_TRUE(manager.setCurrWorkModeV2Value("AOV1", 2));
  ASSERT_TRUE(manager.setSupportWorkModeV2Value("AOV2", 16));
  ASSERT_TRUE(manager.setCurrWorkModeV2Value("AOV2", 1));
  auto first = camera("AOV1");
  auto second = camera("AOV2");
  auto unknown = camera("AOV3");
  for (const auto& cam : {first, second, unknown}) cam->onLineStatus.set(model::DeviceOnLineState::sleep);
  auto& logic = putLogic();
  // The list is filled directly, without a load, so that no connecting changes the sleep state set
  // above.
  logic.state().devices.assign({first, second, unknown});

  (void)logic.getStateStr(*first);
  (void)logic.getStateStr(*second);
  // The two calls above are made for their effect: they copy the stored values into the models.
  // The second device being filled shows that the read does not stop at the first.
  EXPECT_EQ(first->supportWorkModeV2, std::optional<int64_t>(16));
  EXPECT_EQ(second->supportWorkModeV2, std::optional<int64_t>(16));
  EXPECT_EQ(logic.getStateStr(*first), "AOV模式");
  EXPECT_EQ(logic.getStateStr(*second), "省电模式");  // AOV supported but not current
  // A connected device reads as online, whatever its work mode says.
  first->connectState.set(model::DeviceConnectState::connected);
  EXPECT_EQ(logic.getStateStr(*first), "在线");
  EXPECT_EQ(second->currWorkModeV2.value(), std::optional<int64_t>(1));

  // Nothing stored: the device is asked, and asked again next time (the guard is cleared).
  (void)logic.getStateStr(*unknown);
  // Lets the query finish on the fake clock; until then a repeated call would be held back by the
  // guard.
  advance(std::chrono::milliseconds(200));
  (void)logic.getStateStr(*unknown);
  advance(std::chrono::milliseconds(200));
  // Both reads belong to the third device, as the first two were served from the store.
  EXPECT_EQ(supportModeReads(), 2u);
}

TEST_F(DeviceListOrderTest, StoredOrderSortsBothListsAndKeepsUnlistedIndexes) {
  auto a = camera("A");
  auto b = camera("B");
  auto c = camera("C");
  provider_->models = {a, b, c};
  auto& logic = putLogic();
  ASSERT_TRUE(runOnClock(logic.loadDevices(true)));
  // C has no stored entry and keeps this index. With B at 0 and A at 5 the sort gives B, C, A.
  c->index = 1;
  model::DeviceSortModel first;
  first.id = "B";
  first.index = 0;
  model::DeviceSortModel last;
  last.id = "A";
  last.index = 5;
  settings_->arrangement = {first, last};
  ASSERT_TRUE(runOnClock(logic.sortDevicesRefresh()));
  std::vector<std::string> order;
  for (const auto& entry : logic.state().desktopDevices.value()) order.push_back(entry->ownDevice().id);
  EXPECT_EQ(order, (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_EQ(logic.state().devices[0], b);
  EXPECT_EQ(logic.getFilteredDevices()[2]->ownDevice().id, "A");

  // An empty stored order leaves the lists as they were sorted before; it does not restore the
  // load order.
  settings_->arrangement.clear();
  ASSERT_TRUE(runOnClock(logic.sortDevicesRefresh()));
  EXPECT_EQ(logic.state().devices[0], b);
}

TEST_F(DeviceListOrderTest, OutsideTheTurkishRegionNoQueryIsMadeAndTurkishStaysAllowed) {
  auto& logic = putLogic();
  ASSERT_TRUE(stores::DeviceManager::getInstance().setUserSelectedCountryCode("276"));
  ASSERT_TRUE(runOnClock(logic.checkTurkishLimit({camera("T1")})));
  EXPECT_EQ(logic.state().isSupportTurkish, std::optional<bool>(true));
  // An empty device list clears the earlier answer, so "not determined" stays distinct from
  // "allowed".
  ASSERT_TRUE(runOnClock(logic.checkTurkishLimit({})));
  EXPECT_EQ(logic.state().isSupportTurkish, std::nullopt);
}

TEST_F(DeviceListOrderTest, ScrollTargetsCentreTheRowAndStayWithinTheList) {
  // The recorder takes row 0 and the cameras rows 1 to 9, ten rows in all.
  ModelList list{nvr("NV")};
  for (int i = 0; i < 9; ++i) list.push_back(camera("S" + std::to_string(i)));
  provider_->models = list;
  auto& logic = putLogic();
  ASSERT_TRUE(runOnClock(logic.loadDevices(true)));

  QScrollArea area;
  auto* content = new QWidget;
  // Ten rows of 80 pixels, the row height that the expected offsets below are built on.
  content->setFixedSize(100, 10 * 80);
  area.setWidget(content);
  area.resize(120, 200);
  area.show();
  logic.state().deviceListController.attach(&area);
  // Measured rather than assumed to be 200, because a frame can take some of the height.
  const int visible = area.viewport()->height();
  const int greatest = 800 - visible;

  EXPECT_EQ(logic.scrollTargetFor(0, false), 0);
  // Row top minus half the view plus half a row. With a view of 200 this is 400 - 100 + 40 = 340.
  // Row 0 would give -60 and is raised to 0; row 9 would give 660 and is lowered to 600.
  EXPECT_EQ(logic.scrollTargetFor(5, false), 5 * 80 - visible / 2 + 40);
  EXPECT_EQ(logic.scrollTargetFor(9, false), greatest);
  EXPECT_EQ(logic.scrollTargetFor(10, false), -1);

  // An opened channel list above the row moves it down by its height.
  auto recorder = logic.getDModelById("NV");
  recorder->isExpandedNvr.set(true);
  // The live and replay lists get different heights, 60 and 30, so the results show which one the
  // flag selects.
  recorder->nvrListHeight.set(60);
  recorder->isNvrRecordListFold.set(false);
  recorder->nvrListHeightReplay.set(30);
  EXPECT_EQ(logic.scrollTargetFor(3, false), 3 * 80 + 60 - visible / 2 + 40);
  EXPECT_EQ(logic.scrollTargetFor(3, true), 3 * 80 + 30 - visible / 2 + 40);

  // Choosing a channel of the NVR on a replay timeline unfolds its list.
  recorder->isNvrRecordListFold.set(true);
  auto door = channel("NV", 2, "Door");
  logic.scrollToReplayDevice(*door);
  EXPECT_FALSE(recorder->isNvrRecordListFold.value());
  // Row 3 is a plain camera, so scrolling to it has to leave the recorder's list folded.
  auto& cam = *logic.state().devices[3];
  recorder->isNvrRecordListFold.set(true);
  logic.scrollToReplayDevice(cam);
  EXPECT_TRUE(recorder->isNvrRecordListFold.value());
  // The scroll area is destroyed when this body ends, while the controller lives on until
  // TearDown, so it is detached first.
  logic.state().deviceListController.detach();
}

}  // namespace
}  // namespace widgets::testing
