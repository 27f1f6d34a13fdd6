/*
 * Pins the JSON and text forms and the start values of several small records. Whole strings are
 * compared, so key order and the spelling of absent values count as part of the result.
 */
#include <gtest/gtest.h>

#include "model/records/small_feature_models.h"

namespace model::testing {
namespace {

using nlohmann::json;

TEST(SmallFeatureModelsTest, SimRecord) {
  // An absent key and a null one end up the same: both are written as null.
  const auto sim = SimModel::fromJson(json{{"sim", "1"}, {"operator", nullptr}});
  ASSERT_TRUE(sim);
  EXPECT_EQ(sim->toJson().dump(),
            R"({"result":null,"cmd":null,"command":null,"sim":"1","iccid":null,"operator":null,"signal":null,"auto":null})");
  EXPECT_EQ(sim->toString(), sim->toJson().dump());
  // A number where text is expected refuses the whole record instead of dropping the one key.
  EXPECT_FALSE(SimModel::fromJson(json{{"signal", 4}}));
  EXPECT_FALSE(SimModel::fromJson(json::array()));
}

TEST(SmallFeatureModelsTest, VoiceCloudInfoAndTexts) {
  VoiceModel voice;
  voice.url = "http://v/1.mp3";
  // The name may hold a number, which is then written without quotes. saveTime is filled in to
  // show that it stays out of the text.
  voice.name = 7;
  voice.saveTime = "2024-01-01";
  EXPECT_EQ(voice.toString(), R"({"name":7,"url":"http://v/1.mp3"})");

  EXPECT_EQ(CloudInfoModel("D1").toString(),
            "did: D1, isOpen: null, isExpiration: null, expirationTime: null, cycleDays: null, diffDay: null, "
            "activation: null, isAovCloud: null");
  AovInfoModel aov("D2");
  aov.isOpen = true;
  aov.diffDay = -3;
  aov.isUniteCloud = true;  // not shown
  EXPECT_EQ(aov.toString(),
            "did: D2, isOpen: true, isExpiration: null, expirationTime: null, cycleDays: null, diffDay: -3, "
            "activation: null, isAovCloud: null");

  EXPECT_EQ(toString(MusicPlayAction::stop), "MusicPlayAction.stop");
  EXPECT_EQ(toString(PackageStatus::underReview), "PackageStatus.underReview");
  EXPECT_EQ(toString(PackageStatus::notOpened), "PackageStatus.notOpened");
}

TEST(SmallFeatureModelsTest, StartValuesAndDateOnly) {
  const SettingsItemModel settings;
  EXPECT_FALSE(settings.switchFlag.value() || settings.sensitivity.value() || settings.interval.value());
  const PetFeederRxModel feeder;
  EXPECT_EQ(feeder.cardType.value(), 0);
  EXPECT_TRUE(feeder.petList.empty());
  EXPECT_FALSE(BabyCareModel{}.startTime);

  // The last millisecond of 31 January must fall back to that day's midnight and not round up to 1
  // February.
  const QDateTime lastSecond(QDate(2024, 1, 31), QTime(23, 59, 59, 999), Qt::LocalTime);
  EXPECT_EQ(date2Only(lastSecond), QDateTime(QDate(2024, 1, 31), QTime(0, 0), Qt::LocalTime));
}

}  // namespace
}  // namespace model::testing
