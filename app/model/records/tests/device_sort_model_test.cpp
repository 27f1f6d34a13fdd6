/*
 * Checks the saved device order, first as single JSON entries and then as a list kept in the
 * device manager under an account-like text key. Storing and loading run against the store
 * fixture, so a list is written by storeDeviceSort and read back by loadDeviceSort through the
 * same manager.
 */
#include <gtest/gtest.h>

#include "model/records/device_sort_model.h"
#include "store_fixture.h"
#include "stores/device_manager.h"

namespace model::testing {
namespace {

using nlohmann::json;

TEST(DeviceSortModelTest, JsonReadsAbsentAsNoneAndWritesNull) {
  const auto missing = DeviceSortModel::fromJson(json{{"id", "D1"}});
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->id, "D1");
  EXPECT_FALSE(missing->index);
  EXPECT_EQ(missing->toJson().dump(), R"({"id":"D1","index":null})");
  EXPECT_EQ(DeviceSortModel::fromJson(json{{"index", 3}, {"id", nullptr}})->toJson().dump(), R"({"id":null,"index":3})");
  EXPECT_FALSE(DeviceSortModel::fromJson(json{{"id", 5}}));
  EXPECT_FALSE(DeviceSortModel::fromJson(json{{"index", "3"}}));
  EXPECT_FALSE(DeviceSortModel::fromJson(json::array()));
}

class StoredSortTest : public stores::testing::StoreTest {
 protected:
  stores::DeviceManager devices_;
};

TEST_F(StoredSortTest, OrderRoundTripsAndAnEmptyListStoresNothing) {
  EXPECT_TRUE(loadDeviceSort(devices_, "42").empty());
  // The last entry has neither id nor index, which shows that nulls survive storage and that such
  // an entry is not dropped.
  const std::vector<DeviceSortModel> order{{"B", 0}, {"A", 1}, {std::nullopt, std::nullopt}};
  ASSERT_TRUE(storeDeviceSort(devices_, "42", order));
  EXPECT_EQ(loadDeviceSort(devices_, "42"), order);
  // An empty list is refused and leaves the earlier order untouched, so storing one can't be used
  // to clear it.
  EXPECT_FALSE(storeDeviceSort(devices_, "42", {}));
  EXPECT_EQ(loadDeviceSort(devices_, "42"), order);
  EXPECT_TRUE(loadDeviceSort(devices_, "7").empty());
}

TEST_F(StoredSortTest, UnreadableStoredTextsAreSkipped) {
  // Bad texts are written directly, past storeDeviceSort: no JSON, an id of the wrong type and a
  // hundred unclosed brackets. Loading drops each one and keeps the readable entries in their
  // order, A then B.
  ASSERT_TRUE(devices_.setDeviceSort("42", std::vector<std::string>{R"({"id":"A","index":0})", "not json",
                                                                    R"({"id":1})", std::string(100, '['),
                                                                    R"({"id":"B","index":1})"}));
  const auto order = loadDeviceSort(devices_, "42");
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[1].id, "B");
}

}  // namespace
}  // namespace model::testing
