// The user's own order of the live page's device list: moving rows (also with a search
// hiding devices), the edited flag, saving under "<uid>_device_sort" and reading it
// back, and the two prompts before the order is left.
#include <gtest/gtest.h>

#include "model/records/device_sort_model.h"
#include "stores/device_manager.h"
#include "the_right_world.h"

namespace pages::the_right_test {
namespace {

using Ids = std::vector<std::string>;

class TheRightSortTest : public TheRightTest {
 protected:
  AppVideoPreviewLogic& fourCameras() {
    return makeController({camera("A"), camera("B"), camera("C"), camera("D")});
  }
  bool edited() const { return controller_->state().edited.value(); }
};

TEST_F(TheRightSortTest, MovingARowPlacesItAndTracksTheEditedFlag) {
  struct Row {
    int from, to;
    Ids order;
    bool edited;
  } rows[] = {
      {0, 3, {"B", "C", "A", "D"}, true},   // below row 2: lands at 2, in front of the old row 3
      {1, 1, {"A", "B", "C", "D"}, false},  // dropped on its own place
      {1, 2, {"A", "B", "C", "D"}, false},  // just below itself: the same place
      {3, 0, {"D", "A", "B", "C"}, true},
      {0, 4, {"B", "C", "D", "A"}, true},   // to the end
      {5, 0, {"A", "B", "C", "D"}, false},  // no such row
      {0, 6, {"A", "B", "C", "D"}, false},  // beyond the end
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.to));
    auto& logic = fourCameras();
    logic.right().onReorderSort(row.from, row.to);
    EXPECT_EQ(modelListIds(), row.order);
    EXPECT_EQ(listedIds(), row.order);
    EXPECT_EQ(shownIds(), row.order);
    EXPECT_EQ(edited(), row.edited);
    controller_.reset();
  }
}

TEST_F(TheRightSortTest, MovingBackClearsEditedAndASearchMovesNextToTheShownNeighbour) {
  auto& logic = fourCameras();
  logic.right().onReorderSort(0, 3);
  ASSERT_TRUE(edited());
  logic.right().onReorderSort(2, 0);
  EXPECT_EQ(modelListIds(), (Ids{"A", "B", "C", "D"}));
  EXPECT_FALSE(edited());

  // Only B and D shown: D in front of B lands directly in front of B.
  list_->state().devices.value()[0]->name.set("hidden");
  list_->state().devices.value()[2]->name.set("hidden too");
  list_->setSearchKeyword("Cam");
  ASSERT_EQ(shownIds(), (Ids{"B", "D"}));
  logic.right().onReorderSort(1, 0);
  EXPECT_EQ(modelListIds(), (Ids{"A", "D", "B", "C"}));
  EXPECT_EQ(shownIds(), (Ids{"D", "B"}));
  EXPECT_TRUE(edited());
}

TEST_F(TheRightSortTest, SavingStoresCompactEntriesInListOrderAndANewControllerListsThem) {
  auto& logic = makeController({camera("A"), camera("B"), camera("C")});
  logic.right().onReorderSort(0, 3);
  ASSERT_TRUE(runOnClock(logic.right().saveFunctionSort()));
  EXPECT_FALSE(edited());
  EXPECT_FALSE(logic.right().isSavingSort.value());

  // The preferences file, read again as a new process would.
  reopen();
  const auto texts = kv().getStringList(std::to_string(kUserId) + "_device_sort");
  ASSERT_TRUE(texts);
  EXPECT_EQ(*texts, (std::vector<std::string>{R"({"id":"B","index":1})", R"({"id":"C","index":2})",
                                              R"({"id":"A","index":3})"}));

  controller_.reset();
  locator_->deleteInstance<widgets::AppDeviceLogic>();
  auto& again = makeController({camera("A"), camera("B"), camera("C")});
  ASSERT_TRUE(runOnClock(list_->sortDevicesRefresh()));
  again.right()._syncSortModelList();
  EXPECT_EQ(listedIds(), (Ids{"B", "C", "A"}));
  EXPECT_EQ(modelListIds(), (Ids{"B", "C", "A"}));
}

TEST_F(TheRightSortTest, AFailedSaveKeepsTheOrderEditedAndEndsSaving) {
  auto& logic = fourCameras();
  logic.right().onReorderSort(0, 3);
  calls_->failSortWrite = true;
  EXPECT_TRUE(runOnClock(logic.right().saveFunctionSort()));  // ends with its error
  EXPECT_TRUE(edited());
  EXPECT_FALSE(logic.right().isSavingSort.value());
  EXPECT_EQ(modelListIds(), (Ids{"B", "C", "A", "D"}));
}

TEST_F(TheRightSortTest, TheAddDevicePromptStaysOnCancelAndRestoresOnDiscard) {
  auto& logic = fourCameras();
  EXPECT_EQ(runOnClock(logic.confirmSortBeforeAddDevicePage()), true);  // nothing edited: no question
  EXPECT_TRUE(prompt_->asked.empty());

  logic.right().onReorderSort(0, 3);
  prompt_->answer.reset();  // "取消" or closed
  EXPECT_EQ(runOnClock(logic.confirmSortBeforeAddDevicePage()), false);
  EXPECT_EQ(prompt_->asked, (Ids{"是否保存本次编辑结果？"}));
  EXPECT_TRUE(edited());
  EXPECT_EQ(modelListIds(), (Ids{"B", "C", "A", "D"}));

  prompt_->answer = SortPromptAnswer::discard;
  EXPECT_EQ(runOnClock(logic.confirmSortBeforeAddDevicePage()), true);
  EXPECT_FALSE(edited());
  EXPECT_EQ(modelListIds(), (Ids{"A", "B", "C", "D"}));
  EXPECT_EQ(shownIds(), (Ids{"A", "B", "C", "D"}));

  logic.right().onReorderSort(3, 0);
  prompt_->answer = SortPromptAnswer::save;
  EXPECT_EQ(runOnClock(logic.confirmSortBeforeAddDevicePage()), true);
  EXPECT_FALSE(edited());
  EXPECT_EQ(model::loadDeviceSort(stores::DeviceManager::getInstance(), std::to_string(kUserId)).size(), 4u);
}

TEST_F(TheRightSortTest, ARestoredOrderPutsDevicesAddedSinceTheSaveLast) {
  auto& logic = makeController({camera("A"), camera("B"), camera("C")});
  auto added = camera("N");
  auto list = controller_->state().modelList.value();
  list.insert(list.begin(), added);
  controller_->state().modelList.set(list);
  logic.right().onReorderSort(2, 0);  // C to the front
  logic.right()._restoreSavedSortOrder();
  EXPECT_EQ(modelListIds(), (Ids{"A", "B", "C", "N"}));
  EXPECT_FALSE(edited());
}

TEST_F(TheRightSortTest, TheRefreshPromptDiscardClearsEditedAndReloadsTheStoredOrder) {
  auto& logic = fourCameras();
  logic.right().onReorderSort(0, 3);
  prompt_->answer.reset();
  ASSERT_TRUE(runOnClock(logic.right().refreshDeviceListWithSortPrompt()));
  EXPECT_TRUE(edited());
  const auto loadsBefore = std::count_if(provider_->calls.begin(), provider_->calls.end(),
                                         [](const std::string& c) { return c.rfind("loadDevices", 0) == 0; });

  prompt_->answer = SortPromptAnswer::discard;
  ASSERT_TRUE(runOnClock(logic.right().refreshDeviceListWithSortPrompt()));
  EXPECT_EQ(prompt_->asked.back(), "当前排序尚未保存，是否保存后刷新列表？");
  EXPECT_FALSE(edited());
  advance(std::chrono::seconds(2));
  const auto loadsAfter = std::count_if(provider_->calls.begin(), provider_->calls.end(),
                                        [](const std::string& c) { return c.rfind("loadDevices", 0) == 0; });
  EXPECT_EQ(loadsAfter, loadsBefore + 1);
  EXPECT_EQ(modelListIds(), (Ids{"A", "B", "C", "D"}));  // the reload's order, taken when loading ended
}

}  // namespace
}  // namespace pages::the_right_test
