// Reads computed from stored values, against a fake clock at 2024-05-10 12:00 local.
#include <nlohmann/json.hpp>

#include "core/scoped_time_zone.h"
#include "store_fixture.h"
#include "stores/date_text.h"
#include "stores/device_manager.h"
#include "stores/label_store.h"

namespace stores::testing::device_computed_reads {
namespace {

constexpr const char* kDevice = "VSTC-000004-DDDDD";

class ComputedReadsTest : public StoreTest {
 protected:
  DeviceManager devices_;
};

TEST_F(ComputedReadsTest, AiAlarmRemainingDays) {
  const std::pair<std::optional<std::string>, std::optional<int64_t>> cases[] = {
      {std::nullopt, std::nullopt},
      {"2024-05-20T12:00:00.000", 10},
      {"2024-05-20", 9},                   // midnight of the 20th: 9.5 days
      {"2024-05-10T18:00:00.000", 0},      // later today
      {"2024-05-09T12:00:00.000", -1},
      {"2024-05-08T18:00:00", -1},         // truncated toward zero
      {"not a date", std::nullopt},
  };
  for (const auto& [text, days] : cases) {
    SCOPED_TRACE(text.value_or("none"));
    ASSERT_TRUE(devices_.setAIAlarmPackageTimes(kDevice, text));
    EXPECT_EQ(devices_.getAIAlarmPackageRemainingDays(kDevice), days);
  }
}

TEST_F(ComputedReadsTest, PackageStatusCodes) {
  using S = PackageStatus;
  const std::tuple<std::optional<int64_t>, S, S> cases[] = {
      {std::nullopt, S::notOpened, S::notOpened}, {0, S::notOpened, S::notOpened}, {1, S::opened, S::opened},
      {2, S::expired, S::expired},                {3, S::notOpened, S::notOpened}, {4, S::notOpened, S::underReview},
      {6, S::notOpened, S::notOpened},
  };
  for (const auto& [code, aiAlarm, onlineGuard] : cases) {
    SCOPED_TRACE(code.value_or(-99));
    ASSERT_TRUE(devices_.setAIAlarmPackageStatus(kDevice, code));
    ASSERT_TRUE(devices_.setOnlineGuardPackageStatus(kDevice, code));
    EXPECT_EQ(devices_.getAIAlarmPackageStatus(kDevice), aiAlarm);
    EXPECT_EQ(devices_.getOnlineGuardPackageStatus(kDevice), onlineGuard);
  }
}

TEST_F(ComputedReadsTest, OnlineGuardServiceWindows) {
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {std::nullopt, false},
      {R"([{"start":"08:00","end":"20:00"}])", true},
      {R"([{"start":"13:00","end":"14:00"}])", false},
      {R"([{"start":"13:00","end":"14:00"},{"start":"11:59:59","end":"12:00:00"}])", true},
      {R"([{"start":"22:00","end":"12:30"}])", true},   // over midnight
      {R"([{"start":"22:00","end":"06:00"}])", false},
      {R"([{"start":"bad","end":"20:00"},{"start":8,"end":20}])", false},
      {"not json", false},
      {R"({"start":"08:00","end":"20:00"})", false},   // not a list
  };
  for (const auto& [windows, serving] : cases) {
    SCOPED_TRACE(windows.value_or("none"));
    ASSERT_TRUE(devices_.setOnlineGuardServiceTime(kDevice, windows));
    EXPECT_EQ(devices_.getOnlineGuardServing(kDevice), serving);
  }
}

TEST_F(ComputedReadsTest, IntercomStateAndCloudUpdateTime) {
  EXPECT_EQ(devices_.getCurrentIntercomState(kDevice, "KELVARO"), false);
  EXPECT_EQ(devices_.getCurrentIntercomState(kDevice, "CORVANE"), std::nullopt);
  ASSERT_TRUE(devices_.setCurrentIntercomState(kDevice, true));
  EXPECT_EQ(devices_.getCurrentIntercomState(kDevice, "KELVARO"), true);

  EXPECT_FALSE(devices_.getCloudUpdateTime(kDevice));
  ASSERT_TRUE(devices_.setCloudUpdateTime(kDevice, "2024-05-01 08:30:00"));
  EXPECT_EQ(devices_.getCloudUpdateTime(kDevice), QDateTime(QDate(2024, 5, 1), QTime(8, 30)));
  ASSERT_TRUE(devices_.setCloudUpdateTime(kDevice, "yesterday"));
  EXPECT_FALSE(devices_.getCloudUpdateTime(kDevice));
}

TEST_F(ComputedReadsTest, CloudValidDays) {
  struct Case {
    const char* name;
    std::optional<int64_t> stored;
    std::optional<std::string> expiration, language, lowPower;
    nlohmann::json userinfo;
    int64_t expected;
    std::optional<int64_t> storedAfter;
  };
  const nlohmann::json none;
  const Case cases[] = {
      {"nothing stored, English", std::nullopt, std::nullopt, "en", std::nullopt, none, 4, 4},
      {"nothing stored, Chinese", std::nullopt, std::nullopt, "zh,CN", std::nullopt, none, 2, 2},
      {"stored, no expiry known", 8, std::nullopt, "en", std::nullopt, none, 8, 8},
      {"stored, expires today", 8, "2024-05-10", "en", std::nullopt, none, 8, 8},
      {"stored, expired yesterday", 8, "2024-05-09", "zh,CN", std::nullopt, none, 2, 8},
      {"low-power, user configuration", std::nullopt, std::nullopt, "en", "1", {{"lowpoe_cloud_en", "7"}}, 7, 7},
      {"low-power, Chinese configuration", std::nullopt, std::nullopt, "zh,HK", "1",
       {{"lowpoe_cloud_zh", "3"}, {"lowpoe_cloud_en", ""}}, 3, 3},
      {"not low-power", std::nullopt, std::nullopt, "en", "0", {{"lowpoe_cloud_en", "7"}}, 4, 4},
      {"configuration not a number", std::nullopt, std::nullopt, "en", "1", {{"lowpoe_cloud_en", "x"}}, 4, 4},
  };
  signIn(42);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(devices_.setCloudValidDay(kDevice, c.stored));
    ASSERT_TRUE(devices_.setExpirationTime(kDevice, c.expiration));
    ASSERT_TRUE(prefs().set(keys::currentLanguageCode, c.language));
    ASSERT_TRUE(devices_.setSupportLowpower(kDevice, c.lowPower));
    LabelStore userinfo(LabelBlock::Userinfo, &prefs());
    if (c.userinfo.is_object()) {
      ASSERT_TRUE(userinfo.saveData("42", c.userinfo));
    } else {
      ASSERT_TRUE(userinfo.clear("42"));
    }
    EXPECT_EQ(devices_.getCloudValidDay(kDevice, "42"), c.expected);
    EXPECT_EQ(devices_.value(kDevice, keys::cloudValidDays), c.storedAfter);
  }
}

TEST_F(ComputedReadsTest, NameWatermarkAndTrackingText) {
  struct Watermark {
    std::optional<bool> perDevice, perUser;
    bool binocular, expected;
  };
  const Watermark watermarks[] = {
      {std::nullopt, std::nullopt, false, true}, {std::nullopt, std::nullopt, true, false},
      {std::nullopt, false, false, false},       {true, false, true, true},
      {false, true, false, false},
  };
  for (const auto& w : watermarks) {
    ASSERT_TRUE(prefs().set(keys::deviceNameWaterMark, "42", kDevice, w.perDevice));
    ASSERT_TRUE(devices_.setNameWaterMark("42", w.perUser));
    EXPECT_EQ(devices_.getNameWaterMark(kDevice, w.binocular, "42"), w.expected);
  }
  ASSERT_TRUE(devices_.removeNameWaterMark(kDevice, "42"));

  struct Tracking {
    std::optional<bool> stored;
    std::optional<std::string> country;
    bool expected;
  };
  const Tracking trackings[] = {
      {std::nullopt, "156", true}, {std::nullopt, "840", false}, {std::nullopt, std::nullopt, false},
      {false, "156", false},       {true, "840", true},
  };
  for (const auto& t : trackings) {
    ASSERT_TRUE(devices_.setTrackingStrShow("42", t.stored));
    ASSERT_TRUE(devices_.setUserSelectedCountryCode(t.country));
    EXPECT_EQ(devices_.getTrackingStrShow("42"), t.expected);
  }
}


// Whole days are calendar days, on and around both change days of each zone: noon to
// noon two days on is two days whether it spans 47, 48 or 49 hours.
class WholeDaysInZones : public testsupport::ZoneTest {};

TEST_P(WholeDaysInZones, CountsCalendarDays) {
  for (const QDate change : {zone().springForward, zone().fallBack}) {
    for (const int shift : {-1, 0, 1}) {
      const QDateTime from(change.addDays(shift - 1), QTime(12, 0));
      SCOPED_TRACE(from.toString(Qt::ISODate).toStdString());
      const QDateTime twoOn(from.date().addDays(2), QTime(12, 0));
      EXPECT_EQ(wholeDaysBetween(from, twoOn), 2);
      EXPECT_EQ(wholeDaysBetween(from, twoOn.addSecs(-1)), 1);
      EXPECT_EQ(wholeDaysBetween(twoOn, from), -2);
      EXPECT_EQ(wholeDaysBetween(twoOn.addSecs(-1), from), -1);
      EXPECT_EQ(wholeDaysBetween(from, from), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, WholeDaysInZones, ::testing::ValuesIn(testsupport::daylightSavingZones()),
                         testsupport::zoneTestName);

}  // namespace
}  // namespace stores::testing::device_computed_reads
