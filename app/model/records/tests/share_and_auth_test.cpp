/*
 * Checks how a share's permission record and a device authority record are read from JSON, and how
 * time cuts off the rights they grant. Permission results are flattened into one list of seven
 * flags, so a single comparison covers a whole record. The expiry cases hand a moment to the
 * model, while the authority cases let the model read the clock that their fixture installs. Both
 * sides of each time limit can thus be checked without waiting.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "core/fake_clock.h"
#include "model/records/device_auth_model.h"
#include "model/records/device_share_permission_model.h"

using namespace std::chrono_literals;

namespace model::testing {
namespace {

using nlohmann::json;
using std::chrono::microseconds;

// The position in this list is what the expectations refer to: index 2 is messageAlarm, the slot
// cleared for the alarm cases. A new right needs an entry here and a longer kAll and kNone, or
// these comparisons would not cover it.
std::vector<bool> flags(const DeviceSharePermissionModel& m) {
  return {m.videoView,          m.videoControl,         m.messageAlarm,       m.messageCloudPlayback,
          m.messageLocalPlayback, m.manageDeviceSettings, m.manageCloudPlayback};
}
const std::vector<bool> kAll(7, true);
const std::vector<bool> kNone(7, false);

// Qt counts in milliseconds and Moment is built from microseconds, hence the factor 1000. Callers
// add finer parts themselves.
Moment utc(int y, int mo, int d, int h, int mi, int s) {
  return Moment(microseconds(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toMSecsSinceEpoch() * 1000));
}

TEST(SharePermissionTest, PermissionsValue) {
  struct Case {
    json record;
    std::vector<bool> expected;
  };
  std::vector<bool> alarmOff = kAll;
  alarmOff[2] = false;
  // The damage decides the loss: a bad value under one key costs that one right, while a
  // permissions value that cannot be read as an object costs all seven. The last row is 200
  // opening brackets that never close, which must also end as no rights instead of an exception.
  const Case cases[] = {
      {json::object(), kAll},                                                  // no permissions: every right
      {json{{"permissions", nullptr}}, kAll},
      {json{{"permissions", json::object()}}, kAll},                            // absent keys read true
      {json{{"permissions", {{"message.alarm", false}}}}, alarmOff},
      {json{{"permissions", {{"message.alarm", "false"}}}}, alarmOff},          // only true grants
      {json{{"permissions", {{"message.alarm", 1}}}}, alarmOff},
      {json{{"permissions", R"({"message.alarm": false})"}}, alarmOff},         // a text holding the object
      {json{{"permissions", "[]"}}, kNone},                                     // unreadable: no right
      {json{{"permissions", "not json"}}, kNone},
      {json{{"permissions", 5}}, kNone},
      {json{{"permissions", json::array()}}, kNone},
      {json{{"permissions", std::string(200, '[')}}, kNone},
  };
  for (const Case& c : cases) {
    const auto model = DeviceSharePermissionModel::fromJson(c.record);
    // Unusable permissions still give a model, one without rights. A record that is not itself an
    // object gives no model, as the array after the loop shows.
    ASSERT_TRUE(model) << c.record;
    EXPECT_EQ(flags(*model), c.expected) << c.record;
  }
  EXPECT_FALSE(DeviceSharePermissionModel::fromJson(json::array()));
  EXPECT_EQ(flags(DeviceSharePermissionModel{}), kAll);  // the default instance
}

TEST(SharePermissionTest, Expiry) {
  const auto limited = [](json type, json at) {
    return *DeviceSharePermissionModel::fromJson(json{{"expirationType", type}, {"expiresAt", at}});
  };
  const Moment end = utc(2025, 3, 1, 12, 0, 0);
  // The type is matched without regard to case or surrounding spaces.
  const DeviceSharePermissionModel share = limited(" LiMiTed ", "2025-03-01T12:00:00Z");
  EXPECT_FALSE(share.hasInvalidExpiration());
  EXPECT_EQ(share.expirationTime(), end);
  // The end belongs to the expired side: at 12:00:00 exactly the share is over, one microsecond
  // earlier it still holds.
  EXPECT_TRUE(share.isExpiredAt(end));
  EXPECT_FALSE(share.isExpiredAt(end - microseconds(1)));
  EXPECT_TRUE(share.isExpiredAt(end + microseconds(1)));

  // With these types the end date is ignored, so the share is still open a year after it.
  for (const json& other : {json("permanent"), json(nullptr), json("")}) {
    const DeviceSharePermissionModel open = limited(other, "2025-03-01T12:00:00Z");
    EXPECT_FALSE(open.isExpiredAt(end + std::chrono::hours(24 * 365))) << other;
    EXPECT_FALSE(open.hasInvalidExpiration());
  }
  // An invalid expiry of a limited share fails closed: expired at every moment.
  for (const json& bad : {json(nullptr), json(""), json("   "), json("soon"), json("2025-13-01"), json(20250301)}) {
    const DeviceSharePermissionModel invalid = limited("limited", bad);
    EXPECT_TRUE(invalid.hasInvalidExpiration()) << bad;
    // 1971 lies before the dates written in the list, so this result must come from the expiry
    // being invalid and not from comparing moments.
    EXPECT_TRUE(invalid.isExpiredAt(utc(1971, 1, 1, 0, 0, 0))) << bad;
  }
  EXPECT_EQ(limited("limited", 7).expiresAt, "7");  // a number's text form
}

TEST(SharePermissionTest, IsoSpellings) {
  const Moment base = utc(2025, 3, 1, 12, 0, 0);
  EXPECT_EQ(parseIsoMoment("2025-03-01 12:00:00Z"), base);
  // The offset is subtracted to reach UTC: 20:00 at +08:00 is 12:00, and 07:00 at -0500 is 12:00
  // too. The second spelling also shows that seconds and the offset's colon may be left out.
  EXPECT_EQ(parseIsoMoment("2025-03-01T20:00:00+08:00"), base);
  EXPECT_EQ(parseIsoMoment("2025-03-01T07:00-0500"), base);
  EXPECT_EQ(parseIsoMoment("2025-03-01T12:00:00.000250Z"), base + microseconds(250));
  // Fraction digits count by their place, so .5 is 500000 microseconds while .000250 is 250.
  EXPECT_EQ(parseIsoMoment("2025-03-01T12:00:00.5Z"), base + microseconds(500000));
  // A date without time or offset means midnight in the local zone. The expected value is built in
  // that zone as well, so the check holds wherever it runs.
  const QDateTime localMidnight(QDate(2025, 3, 1), QTime(0, 0), Qt::LocalTime);
  EXPECT_EQ(parseIsoMoment("2025-03-01"), Moment(microseconds(localMidnight.toMSecsSinceEpoch() * 1000)));
  // Nothing is rolled over or skipped: 30 February, hour 25, an offset of 24 hours, slashes and a
  // leading letter each make the whole text invalid.
  for (const char* bad : {"2025-02-30", "2025-03-01T25:00", "2025-03-01T12:00+24:00", "2025/03/01", "x2025-03-01"})
    EXPECT_FALSE(parseIsoMoment(bad)) << bad;
}

class AuthTest : public ::testing::Test {
 protected:
  AuthTest() : installed_(clock_) { clock_.setNow(QDateTime::fromMSecsSinceEpoch(kNow, Qt::UTC)); }
  static constexpr int64_t kNow = 1700000000000;
  // A discarded value stands for leaving validityTime out, since null is a case of its own.
  // alarmMsgAuth is false so that a right denied by the record can be told from one lost through
  // time.
  static json role(json validity) {
    json r{{"videoAuth", true},    {"videoControlAuth", true}, {"alarmMsgAuth", false}, {"aCloudPlayAuth", true},
           {"tfPlayAuth", true},   {"settingAuth", true},      {"aCloudManageAuth", true}};
    if (!validity.is_discarded()) r["validityTime"] = validity;
    return r;
  }
  // Must stay declared before installed_: members are built in this order and destroyed in
  // reverse, so the clock exists for as long as it is installed.
  core::FakeClock clock_;
  core::ScopedClock installed_;
};

TEST_F(AuthTest, ValidityOnTheClock) {
  struct Case {
    json validity;
    bool valid;
  };
  // The limit itself is already too late: kNow + 1 is valid, kNow is not. 999 is valid although it
  // lies far before kNow, so it is not compared as a time; 0 and -5 get no such exception.
  const Case cases[] = {{json(json::value_t::discarded), true}, {json(nullptr), true}, {json(999), true},
                        {json(kNow + 1), true},                  {json(kNow), false},   {json(0), false},
                        {json(-5), false}};
  for (const Case& c : cases) {
    const auto auth = DeviceAuthModel::fromJson(role(c.validity));
    ASSERT_TRUE(auth) << c.validity;
    EXPECT_EQ(auth->isValidity(), c.valid) << c.validity;
    EXPECT_EQ(auth->videoControlAuth(), c.valid);
    EXPECT_FALSE(auth->alarmMsgAuth());
    // The written flags are the rights in force now, not the stored ones: after expiry a stored
    // true is written as false.
    const auto written = auth->toJson();
    EXPECT_EQ(written["settingAuth"], c.valid);
    EXPECT_EQ(written["videoAuth"], c.valid);
  }
  const auto later = DeviceAuthModel::fromJson(role(kNow + 1000));
  EXPECT_TRUE(later->settingAuth());
  clock_.advance(1000ms);  // recomputed at every call
  EXPECT_FALSE(later->settingAuth());
  // Comparing the dumped text fixes the key order too. validityTime is still written after it has
  // passed, here 1700000000000 + 1000.
  EXPECT_EQ(later->toJson().dump(),
            R"({"videoAuth":false,"videoControlAuth":false,"alarmMsgAuth":false,"aCloudPlayAuth":false,)"
            R"("tfPlayAuth":false,"settingAuth":false,"aCloudManageAuth":false,"extraAuth":null,)"
            R"("validityTime":1700000001000,"nameOfShare":""})");
}

TEST_F(AuthTest, TypeRulesAndFullAuthority) {
  std::string error;
  json noVideo = role(999);
  noVideo.erase("videoAuth");
  EXPECT_FALSE(DeviceAuthModel::fromJson(noVideo, &error));
  EXPECT_EQ(error, "wrong type: videoAuth");
  // Each entry spoils one key of an otherwise good record, and that is enough to refuse all of it.
  // Text is not converted to a flag or a number, and null does not count as a flag.
  for (const auto& [key, value] : std::vector<std::pair<std::string, json>>{
           {"settingAuth", "true"}, {"extraAuth", 3}, {"validityTime", "999"}, {"nameOfShare", false}, {"tfPlayAuth", nullptr}}) {
    json bad = role(999);
    bad[key] = value;
    EXPECT_FALSE(DeviceAuthModel::fromJson(bad)) << key;
  }
  json named = role(999);
  named["nameOfShare"] = "Bo";
  named["extraAuth"] = "x";
  const auto read = DeviceAuthModel::fromJson(named);
  EXPECT_EQ(read->nameOfShare, "Bo");
  EXPECT_EQ(read->extraAuth, "x");
  // Without an argument the result is full authority with no time limit, not an empty record.
  const DeviceAuthModel full = DeviceAuthModel::fromString();
  EXPECT_TRUE(full.videoAuth() && full.alarmMsgAuth() && full.aCloudManageAuth() && full.tfPlayAuth());
  EXPECT_EQ(full.validityTime, DeviceAuthModel::kNoLimit);
  EXPECT_EQ(full.nameOfShare, "");
}

}  // namespace
}  // namespace model::testing
