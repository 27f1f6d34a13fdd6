// When a re-bound device's history becomes visible, and to whom.
#include <nlohmann/json.hpp>

#include "store_fixture.h"
#include "stores/device_rebind_history_manager.h"

namespace stores::testing::device_rebind_history {
namespace {

constexpr const char* kDevice = "VSTC-000007-GGGGG";

class RebindHistoryTest : public StoreTest {
 protected:
  // An add as the add flows do it: prepare, add at `time`, record.
  void ownerAdds(const char* user, const QDateTime& time) {
    ASSERT_TRUE(history_.prepareOwnerAdd(kDevice, user));
    ASSERT_TRUE(history_.recordOwnerAdd(time, time, kDevice, user));
  }
  std::optional<QDateTime> visible(const char* owner, const char* user) {
    return history_.getHistoryVisibleStart(kDevice, owner, user);
  }

  const QDateTime firstBinding_ = QDateTime(QDate(2024, 1, 1), QTime(9, 0));
  const QDateTime later_ = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
  DeviceRebindHistoryManager history_;
};

TEST_F(RebindHistoryTest, TheOwnerWhoDeletedAndReboundSeesTheEarlierHistory) {
  ownerAdds("42", firstBinding_);
  EXPECT_EQ(visible("42", "42"), firstBinding_);
  ASSERT_TRUE(history_.recordOwnerDelete(firstBinding_, kDevice, "42"));
  EXPECT_EQ(visible("42", "42"), firstBinding_);     // pending: the owner's own view
  EXPECT_EQ(visible("42", "44"), std::nullopt);      // nobody else's
  ownerAdds("42", clock_.now());
  EXPECT_EQ(visible("42", "42"), firstBinding_);
  EXPECT_EQ(visible("42", "44"), firstBinding_);     // shared viewers follow the owner's binding
  // A second delete and re-bind carries the same start.
  ASSERT_TRUE(history_.recordOwnerDelete(clock_.now(), kDevice, "42"));
  ownerAdds("42", clock_.now().addDays(1));
  EXPECT_EQ(visible("42", "42"), firstBinding_);
}

TEST_F(RebindHistoryTest, AnotherOwnerStartsANewBoundary) {
  ownerAdds("42", firstBinding_);
  ASSERT_TRUE(history_.recordOwnerDelete(firstBinding_, kDevice, "42"));
  ownerAdds("43", later_);
  EXPECT_EQ(visible("43", "43"), later_);
  EXPECT_EQ(visible("43", "44"), later_);
  EXPECT_EQ(visible("42", "42"), std::nullopt);  // 42 no longer owns it

  // 43 deletes, 42 binds again: nothing from before 42's new binding.
  ASSERT_TRUE(history_.recordOwnerDelete(later_, kDevice, "43"));
  ownerAdds("42", clock_.now());
  EXPECT_EQ(visible("42", "42"), clock_.now());
}

TEST_F(RebindHistoryTest, AddingAStillBoundDeviceAgainKeepsItsStart) {
  ownerAdds("42", firstBinding_);
  ownerAdds("42", later_);
  EXPECT_EQ(visible("42", "42"), firstBinding_);
}

TEST_F(RebindHistoryTest, NoRecordNoOwnerOrAnUnreadableRecord) {
  EXPECT_EQ(visible("42", "42"), std::nullopt);
  ownerAdds("42", firstBinding_);
  EXPECT_EQ(visible("", "42"), std::nullopt);
  ASSERT_TRUE(kv().set(std::string("device_rebind_history_") + kDevice, "{\"binding\":{\"userId\":42}}"));
  EXPECT_EQ(visible("42", "42"), std::nullopt);
  EXPECT_FALSE(history_.recordOwnerAdd(QDateTime(), firstBinding_, kDevice, "42"));
  EXPECT_FALSE(history_.prepareOwnerAdd(kDevice, ""));
}

TEST_F(RebindHistoryTest, ADeleteRecordHoldsTheFieldsInSeconds) {
  ownerAdds("42", firstBinding_);
  ASSERT_TRUE(history_.recordOwnerDelete(later_, kDevice, "42"));
  const auto stored = kv().getString(std::string("device_rebind_history_") + kDevice);
  ASSERT_TRUE(stored);
  const auto record = nlohmann::json::parse(*stored)["pendingDelete"];
  EXPECT_EQ(record["deviceId"], kDevice);
  EXPECT_EQ(record["userId"], "42");
  EXPECT_EQ(record["bindingTime"], later_.toSecsSinceEpoch());
  EXPECT_EQ(record["deletedAt"], clock_.now().toSecsSinceEpoch());
  EXPECT_EQ(record["historyStartAt"], firstBinding_.toSecsSinceEpoch());
}

}  // namespace
}  // namespace stores::testing::device_rebind_history
