// Second-generation target and area models read from the device's parameter map.
#include "model/view_model/ai_detect_model_v2.h"

#include <gtest/gtest.h>

#include "model/view_model/main_window_size.h"

namespace model {
namespace {

// Returns the anchors read from a parameter map. A failed read also returns an empty list, but it
// has already failed the test, so it cannot pass for an expected empty result.
std::vector<AnchorPoint> anchors(const char* params) {
  const auto model = AreaPackageModel::fromJson(Json::parse(params));
  EXPECT_TRUE(model.ok()) << model.errorMessage;
  return model.ok() ? (*model.value)->aiDetectionPackageAnchor.value() : std::vector<AnchorPoint>{};
}

AnchorPoint at(const char* x, const char* y) { return {{"x", x}, {"y", y}}; }

TEST(AiV2Models, PlainConstructorsLeaveEverythingEmpty) {
  const AIHumanModel human;
  EXPECT_FALSE(human.aiDetectionHumanEnable().has_value());
  EXPECT_FALSE(human.aiDetectionHumanSensitivity().has_value());
  const AreaNearbyModel nearby;
  EXPECT_TRUE(nearby.aiDetectionAreaAnchor.empty());
  EXPECT_TRUE(nearby.nearbyAreaMap.empty());
}

// The comparison is with the text "1" exactly: the number 1, the text "2" and a missing key all
// read as off, without an error.
TEST(AiV2Models, SwitchesAreOnOnlyForTheTextOne) {
  const struct {
    const char* params;
    bool on;
  } cases[] = {{R"({"sensitivity":"1","enable":"1"})", true},
               {R"({"sensitivity":"1","enable":"0"})", false},
               {R"({"sensitivity":"1","enable":"2"})", false},
               {R"({"sensitivity":"1","enable":1})", false},
               {R"({"sensitivity":"1"})", false}};
  for (const auto& c : cases) EXPECT_EQ((*AICarModel::fromJson(Json::parse(c.params)).value)->aiDetectionCarEnable(), c.on) << c.params;
}

TEST(AiV2Models, NumberTextsAndTheirErrors) {
  // Spaces around a number text are accepted. The volume has a key of its own, so alarm_sound
  // being on leaves it at 0.
  const auto human = AIHumanModel::fromJson(Json::parse(R"({"sensitivity":" 2 ","frame":"1","alarm_sound":"1"})"));
  ASSERT_TRUE(human.ok());
  EXPECT_EQ((*human.value)->aiDetectionHumanSensitivity(), 2);
  EXPECT_EQ((*human.value)->aiDetectionHumanAlarmSoundVolume(), 0);
  EXPECT_EQ((*human.value)->aiDetectionHumanFrame(), true);
  EXPECT_EQ((*human.value)->aiDetectionHumanTrack(), false);
  // Text that is not a number reads as 0, whereas a value that is not text at all, as in the loop
  // below, is an error.
  EXPECT_EQ((*AIPetModel::fromJson(Json::parse(R"({"sensitivity":"high"})")).value)->aiDetectionPetSensitivity(), 0);
  for (const char* bad : {"{}", R"({"sensitivity":2})", R"({"sensitivity":null})", R"({"sensitivity":"1","alarm_sound_volume":5})", "[]"}) {
    EXPECT_FALSE(AIHumanModel::fromJson(Json::parse(bad)).ok()) << bad;
  }
  // Unlike the human model, this one does not require a sensitivity. A null volume and a missing
  // detect_type both read as 0, but a detect_type given as a number is refused.
  const auto nearby = AreaNearbyModel::fromJson(Json::parse(R"({"alarm_sound_volume":null,"enable":"1"})"));
  ASSERT_TRUE(nearby.ok());
  EXPECT_EQ((*nearby.value)->aiDetectionAreaType(), 0);
  EXPECT_EQ((*nearby.value)->aiDetectionAreaAlarmSoundVolume(), 0);
  EXPECT_FALSE(AreaNearbyModel::fromJson(Json::parse(R"({"detect_type":1})")).ok());
}

// Percentages may be numbers or texts and become fractions in text form: 25 gives "0.25", 100
// gives "1.0", but zero gives "0".
TEST(AiV2Models, AnchorsArePercentTextsWithTheOriginRules) {
  using Points = std::vector<AnchorPoint>;
  EXPECT_EQ(anchors(R"({"sensitivity":"1","area_x_1":25,"area_y_1":"50","area_x_2":100,"area_y_2":0})"),
            (Points{at("0.25", "0.5"), at("1.0", "0")}));
  // Points come out in index order, not in key order, and point 2 is left out because it has no y.
  EXPECT_EQ(anchors(R"({"sensitivity":"1","area_x_3":"30","area_y_3":"40","area_x_1":10,"area_y_1":20,"area_x_2":5})"),
            (Points{at("0.1", "0.2"), at("0.3", "0.4")}));
  EXPECT_EQ(anchors(R"({"sensitivity":"1","area_x_1":0,"area_y_1":null})"), Points{});
  // A point at (0, 0) is kept when it comes first and others follow.
  EXPECT_EQ(anchors(R"({"sensitivity":"1","area_x_1":0,"area_y_1":0,"area_x_2":50,"area_y_2":50})"),
            (Points{at("0", "0"), at("0.5", "0.5")}));
  // Point 2 is dropped: "x" counts as 0, which makes it a later point at the origin. In point 3
  // the value true counts as 0 too, but x is 70, so the point stays.
  EXPECT_EQ(anchors(R"({"sensitivity":"1","area_x_1":50,"area_y_1":50,"area_x_2":"0","area_y_2":"x","area_x_3":70,"area_y_3":true})"),
            (Points{at("0.5", "0.5"), at("0.7", "0")}));
}

TEST(AiV2Models, DrawingMapFollowsTheAnchorsOrTheDefaultArea) {
  MainWindowSize::set(800, 800);  // canvas 800 x 450
  const auto nearby = AreaNearbyModel::fromJson(Json::parse(R"({"area_x_1":0,"area_y_1":0,"area_x_2":50,"area_y_2":100})"));
  ASSERT_TRUE(nearby.ok());
  // Anchor fractions are scaled to the canvas: 0.5 * 800 = 400 and 1 * 450 = 450.
  EXPECT_EQ((*nearby.value)->nearbyAreaMap.dump(), R"({"0":{"0":{"x":0.0,"y":0.0},"1":{"x":400.0,"y":450.0}}})");
  // A lone point at the origin counts as no area, so the map falls back to the four canvas
  // corners.
  const auto empty = AreaPackageModel::fromJson(Json::parse(R"({"sensitivity":"1","area_x_1":0,"area_y_1":0})"));
  EXPECT_EQ((*empty.value)->packageAreaMap.dump(),
            R"({"0":{"0":{"x":0.0,"y":0.0},"1":{"x":0.0,"y":450.0},"2":{"x":800.0,"y":450.0},"3":{"x":800.0,"y":0.0}}})");
  EXPECT_EQ(AIDetectModelV2::yTransformToDraw(1), 450.0);
}

}  // namespace
}  // namespace model
