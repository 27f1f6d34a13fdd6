// MessageManager: marks in the preferences, the has-video cache, the day summaries and
// the pruning of read marks on a fake clock.
#include <gtest/gtest.h>

#include "core/scoped_time_zone.h"
#include "model/providers/messages/message_manager.h"
#include "model/providers/messages/message_provider.h"
#include "model/providers/messages/message_store_hooks.h"
#include "store_fixture.h"
#include "stores/device_manager.h"

namespace model {
namespace message_manager_test {

// The manager is one object for the whole process, so whatever a test leaves in it would reach the
// next. It is therefore cleaned on both sides of each test.
class MessageManagerTest : public stores::testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    manager().clean("7");
  }
  void TearDown() override {
    // Must run while the base fixture still stands, because cleaning also removes stored marks.
    manager().clean("7");
    StoreTest::TearDown();
  }
  static MessageManager& manager() { return MessageManager::getInstance(); }
  // Reads the preferences directly, past the lists the manager holds, to show what was really
  // written.
  std::optional<std::vector<std::string>> stored(const stores::Key<std::vector<std::string>>& key) {
    return prefs().get(key, "7");
  }
  // A message key of `did` whose time lies `days` whole days (and an hour) before today's midnight.
  std::string keyDaysBack(const std::string& did, int days) {
    // The hour taken off in seconds is put back in milliseconds, so the key carries the start of
    // the day that lies `days` calendar days before today.
    const QDateTime midnight = clock_.now().date().startOfDay();
    return did + "-" + std::to_string(midnight.addDays(-days).addSecs(-3600).toMSecsSinceEpoch() + 3600 * 1000);
  }
};

TEST_F(MessageManagerTest, FlagsAreKeptPerUserUnderTheirKeys) {
  EXPECT_TRUE(manager().saveMessageFlag("7", "D-2024-05-09"));
  // Saving a flag a second time succeeds but adds no second entry, as the stored list shows.
  EXPECT_TRUE(manager().saveMessageFlag("7", "D-2024-05-09"));
  EXPECT_TRUE(manager().saveMessageFlag("7", "2024-5"));
  EXPECT_EQ(stored(stores::keys::messageFlag), (std::vector<std::string>{"D-2024-05-09", "2024-5"}));
  EXPECT_TRUE(manager().checkMessageFlag("7", "2024-5"));
  EXPECT_FALSE(manager().checkMessageFlag("8", "2024-5"));
  EXPECT_TRUE(kv().get("7-messageFlag").has_value());
  EXPECT_TRUE(manager().cleanMessageFlag("7"));
  EXPECT_FALSE(kv().get("7-messageFlag").has_value());

  // A download flag is a preference key of its own and not an entry in a user's list. It needs a
  // number after its last dash: "user" has no dash and "D-x1" no number, so both are refused.
  EXPECT_TRUE(manager().saveDownloadFlag("RVXA-1-1700000000000"));
  EXPECT_TRUE(kv().get("RVXA-1-1700000000000").has_value());
  EXPECT_FALSE(manager().saveDownloadFlag("user"));
  EXPECT_FALSE(manager().saveDownloadFlag("D-x1"));
}

TEST_F(MessageManagerTest, ReadAndFavouriteListsAreReadOnceAfterAClean) {
  ASSERT_TRUE(prefs().set(stores::keys::readMessages, "7", std::vector<std::string>{"D-1"}));
  EXPECT_EQ(manager().loadReadMessages("7"), (std::vector<std::string>{"D-1"}));
  // Written past the manager, so the list it holds from the first load does not notice the change.
  ASSERT_TRUE(prefs().set(stores::keys::readMessages, "7", std::vector<std::string>{"D-2"}));
  EXPECT_EQ(manager().loadReadMessages("7"), (std::vector<std::string>{"D-1"})) << "held";
  EXPECT_TRUE(manager().loadFavoriteMessagesKeys("7").empty());
  // Drops the held list but leaves the stored read marks, which is why the next load finds D-2.
  // The stored message flags are treated differently: clean removes them.
  manager().clean("7");
  EXPECT_EQ(manager().loadReadMessages("7"), (std::vector<std::string>{"D-2"}));
}

TEST_F(MessageManagerTest, HasVideoCacheTakesTheFirstDecidingEntry) {
  EXPECT_FALSE(manager().checkMessageHasVideo("D-5"));
  // The ending carries the answer, -f for no video and -t for a video. A message without an entry
  // and one marked -f both give false.
  EXPECT_TRUE(manager().saveMessageHasVideo("D-5-f"));
  EXPECT_FALSE(manager().checkMessageHasVideo("D-5"));
  EXPECT_TRUE(manager().saveMessageHasVideo("D-6-t"));
  EXPECT_TRUE(manager().checkMessageHasVideo("D-6"));
  // The repeated entry is not added, so the list ends with two: D-5-f and D-6-t.
  EXPECT_TRUE(manager().saveMessageHasVideo("D-6-t"));
  EXPECT_EQ(manager().loadMessageHasVideo().size(), 2u);
}

TEST_F(MessageManagerTest, SummariesAreDaysNewestFirst) {
  const QDateTime a(QDate(2024, 5, 8), QTime(0, 0)), b(QDate(2024, 5, 9), QTime(0, 0));
  manager().addSummary(a);
  manager().addSummary(b);
  // Added out of order and one day twice; the summary must still come out newest first with each
  // day once.
  manager().addSummary(a);
  EXPECT_EQ(manager().getSummary(), (std::vector<QDateTime>{b, a}));
  // Only the day counts, so 17:03 finds the entry that was stored as midnight.
  EXPECT_TRUE(manager().isExistsSummary(QDateTime(QDate(2024, 5, 8), QTime(17, 3))));
  EXPECT_FALSE(manager().isExistsSummary(QDateTime(QDate(2024, 5, 7), QTime(0, 0))));

  manager().summaryDeviceList["D"] = {a};
  MessageStoreHooks().clearMessageSummaries();
  EXPECT_TRUE(manager().summaryList.empty());
  EXPECT_TRUE(manager().summaryDeviceList.empty());
}

TEST_F(MessageManagerTest, ReadPruningKeepsFourDaysOfAFourDayRetention) {
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  ASSERT_TRUE(devices.setCloudValidDay("DEV-A", 4));
  ASSERT_TRUE(devices.setCloudValidDay("B", 4));
  // Four and five days lie on either side of a retention of four: the fourth day back stays, the
  // fifth goes. Since DEV-A contains a dash itself, the key has to be split at its last dash to
  // find the device.
  const std::string four = keyDaysBack("DEV-A", 4), five = keyDaysBack("DEV-A", 5), today = keyDaysBack("B", 0);
  // The two unreadable entries stand before the last good one, so pruning that stopped at them
  // would not reach it.
  ASSERT_TRUE(prefs().set(stores::keys::readMessages, "7",
                          std::vector<std::string>{four, five, "no-dash-number-x", "plain", today}));
  manager().cleanTimeOutReadMessage("7");
  EXPECT_EQ(stored(stores::keys::readMessages), (std::vector<std::string>{four, today}))
      << "a device id with dashes keeps its marks; unreadable entries go without stopping the pruning";

  // Every entry expired: the key goes.
  clock_.advance(std::chrono::hours(24 * 10));
  manager().cleanTimeOutReadMessage("7");
  EXPECT_FALSE(stored(stores::keys::readMessages));
}

TEST_F(MessageManagerTest, CleanForgetsEverythingOfTheUser) {
  // Puts something into the held summaries, cloud data, date and video list as well as into the
  // stored flags, so that anything forgotten by the clean shows up below.
  manager().addSummary(QDateTime(QDate(2024, 5, 8), QTime(0, 0)));
  manager().cloudDataMap["k"] = {nlohmann::json::object()};
  manager().todayDate = clock_.now();
  ASSERT_TRUE(manager().saveMessageHasVideo("D-1-t"));
  ASSERT_TRUE(manager().saveMessageFlag("7", "D-2024-05-08"));
  MessageStoreHooks().cleanUser("7");
  EXPECT_TRUE(manager().summaryList.empty());
  EXPECT_TRUE(manager().cloudDataMap.empty());
  EXPECT_FALSE(manager().todayDate);
  EXPECT_TRUE(manager().loadMessageHasVideo().empty());
  EXPECT_FALSE(kv().get("7-messageFlag").has_value());
}


// The messages' retention and the month's last day, on and around both change days of
// each zone: retention counts calendar days, so a message three days old at the same
// time of day is past a retention of three whatever the hours between; the last day of
// a month is the last day even when it has 23 hours.
class RetentionInZones : public testsupport::ZoneTest {};

TEST_P(RetentionInZones, CountsCalendarDays) {
  for (const QDate change : {zone().springForward, zone().fallBack}) {
    // With now at 10:00, shifts 0 to 2 put a clock change made earlier in the day inside the three
    // days counted back. Shift -1 puts it after now and shift 3 before the period, as a
    // comparison.
    for (const int shift : {-1, 0, 1, 2, 3}) {
      const QDateTime now(change.addDays(shift), QTime(10, 0));
      SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
      // addDays keeps the time of day across a clock change, while addSecs counts real seconds.
      // The minutes move forward, so daysBack(3, 1) is one minute less than three days old.
      const auto daysBack = [&now](int days, int minutes = 0) { return now.addDays(-days).addSecs(60 * minutes); };
      EXPECT_TRUE(MessageProvider::isWithinRetention(daysBack(2, 1), now, 3, true));
      // The limit itself is already outside: exactly three days old is out, one minute younger is
      // in.
      EXPECT_FALSE(MessageProvider::isWithinRetention(daysBack(3), now, 3, true));
      EXPECT_TRUE(MessageProvider::isWithinRetention(daysBack(3, 1), now, 3, true));
      EXPECT_FALSE(MessageProvider::isWithinRetention(daysBack(2), now, 3, false)) << "not stored: a day less";
      EXPECT_FALSE(MessageProvider::isWithinRetention(daysBack(1), now, 2, true)) << "2 counts one day";
      // A retention of 1 sets no limit here; even 400 days pass.
      EXPECT_TRUE(MessageProvider::isWithinRetention(daysBack(400), now, 1, true));
    }
    // Steps to the first of the next month and one day back, which works for every month length: 1
    // March becomes 1 April, then 31 March.
    const QDate last = QDate(change.year(), change.month(), 1).addMonths(1).addDays(-1);
    EXPECT_TRUE(MessageProvider::isLastDayOfTheMonth(QDateTime(last, QTime(12, 0))));
    EXPECT_FALSE(MessageProvider::isLastDayOfTheMonth(QDateTime(last.addDays(-1), QTime(12, 0))));
  }
  EXPECT_TRUE(MessageProvider::isLastDayOfTheMonth(QDateTime(QDate(2024, 3, 31), QTime(23, 30))));
}

INSTANTIATE_TEST_SUITE_P(Zones, RetentionInZones, ::testing::ValuesIn(testsupport::daylightSavingZones()),
                         testsupport::zoneTestName);

}  // namespace message_manager_test
}  // namespace model
