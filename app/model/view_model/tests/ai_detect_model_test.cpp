// The nine rule classes: golden device texts, defaults, errors and text forms.
#include "model/view_model/ai_detect_model.h"

#include <gtest/gtest.h>

#include "model/view_model/main_window_size.h"

namespace model {
namespace {

// Reports a failed read as a test failure, then hands back a default-built model so that the
// caller can dereference the result without crashing the whole run.
template <typename Model>
std::shared_ptr<Model> read(const char* json) {
  auto model = Model::fromJson(Json::parse(json));
  EXPECT_TRUE(model.ok()) << model.errorMessage;
  return model.ok() ? *model.value : std::make_shared<Model>();
}

// Reads a device text and writes it again, giving the error as text if the write fails. Being a
// plain function per class, each instance fits the function pointer in the golden table.
template <typename Model>
std::string written(const char* json) {
  const auto text = read<Model>(json)->toJsonString();
  return text ? *text.value : "error: " + text.errorMessage;
}

constexpr const char* kWholeFrame =
    R"([{"point":[{"x":0.0,"y":0.0},{"x":0.0,"y":1.0},{"x":1.0,"y":1.0},{"x":1.0,"y":0.0}]}])";

// The same text must come out for both windows: the default area is made in drawing units and
// converted back, so the canvas size has to cancel out.
TEST(AiRuleModels, AreaIntrusionFromAnEmptyRuleWritesTheWholeFrameInBothOrientations) {
  const std::string golden = std::string(R"({"enable":0,"object":1,"sensitive":1,"lightLed":0,"alarmLed":0,"areaframe":0,"region":)") +
                             kWholeFrame + "}";
  for (const LogicalSize size : {LogicalSize{800, 800}, LogicalSize{1280, 720}}) {
    MainWindowSize::set(size.width, size.height);
    EXPECT_EQ(written<AreaIntrusionModel>("{}"), golden) << size.width;
  }
}

TEST(AiRuleModels, GoldenTextsOfEveryClass) {
  MainWindowSize::set(800, 800);
  // Comparing whole texts pins key order and number form as well as values. The rows also show
  // what is dropped or filled in: the fire and smoke class ignores enable and region, a null
  // staytime becomes 30, and vehicleType is written only when it was read. A region with an empty
  // point list stays empty, unlike an empty region. The default crossing line has its direction
  // point at (400 + 50) / 800 = 0.5625.
  const struct {
    std::string (*write)(const char*);
    const char* in;
    std::string out;
  } cases[] = {
      {written<FireSmokeDetectModel>, "{}",
       R"({"sensitive":1,"alarmLed":0,"firePlace":0,"areaframe":0,"fire":{"fireEnable":0,"fireLightLed":0},"smoke":{"smokeEnable":1,"smokeLightLed":0}})"},
      {written<FireSmokeDetectModel>, R"({"smoke":{},"fire":null,"enable":1,"region":7})",
       R"({"sensitive":1,"alarmLed":0,"firePlace":0,"areaframe":0,"fire":{"fireEnable":0,"fireLightLed":0},"smoke":{"smokeEnable":0,"smokeLightLed":0}})"},
      {written<ElectricBicycleDetectModel>, "{}", R"({"enable":0,"sensitive":1})"},
      {written<ElectricBicycleDetectModel>, R"({"vehicleType":2,"areaframe":0})", R"({"enable":0,"sensitive":1,"vehicleType":2})"},
      {written<PersonStayModel>, R"({"enable":1,"staytime":600,"region":[]})",
       std::string(R"({"enable":1,"staytime":600,"sensitive":1,"lightLed":0,"alarmLed":0,"areaframe":0,"region":)") + kWholeFrame + "}"},
      {written<IllegalParkingModel>, R"({"staytime":null,"areaframe":1,"region":[{"point":[{"x":0.25,"y":0.5}]}]})",
       R"({"enable":0,"staytime":30,"sensitive":1,"lightLed":0,"alarmLed":0,"areaframe":1,"region":[{"point":[{"x":0.25,"y":0.5}]}]})"},
      {written<OffPostMonitorModel>, R"({"sumperson":3,"region":[{"point":[]}]})",
       R"({"enable":0,"sumperson":3,"leavetime":100,"sensitive":1,"lightLed":0,"alarmLed":0,"areaframe":0,"region":[{"point":[]}]})"},
      {written<PackageDetectModel>, R"({"enable":1,"lightLed":1,"stay":{"stayEnable":1},"region":[{"point":[]}]})",
       R"({"sensitive":1,"alarmLed":0,"areaframe":0,"region":[{"point":[]}],"appear":{"appearEnable":0,"appearLightLed":0},"disappear":{"disappearEnable":0,"disappearLightLed":0},"stay":{"stayEnable":1,"stayLightLed":0,"stayTime":30}})"},
      {written<CarRetrogradeModel>, "{}",
       R"({"enable":0,"sensitive":1,"lightLed":0,"alarmLed":0,"areaframe":0,"region":[{"point":[{"x":0.0,"y":0.0},{"x":0.0,"y":1.0},{"x":1.0,"y":1.0},{"x":1.0,"y":0.0}],"exitline":{"start_x":1.0,"start_y":1.0,"end_x":1.0,"end_y":0.0}}]})"},
      {written<CrossBorderModel>, R"({"object":5})",
       R"({"enable":0,"object":5,"sensitive":1,"lightLed":0,"alarmLed":0,"areaframe":0,"crosslineArr":[{"point":[{"x":0.5,"y":0.0},{"x":0.5,"y":1.0},{"x":0.5,"y":0.5},{"x":0.5625,"y":0.5}]}]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.write(c.in), c.out) << c.in;
}

TEST(AiRuleModels, NestedDefaultsDifferFromInitialValues) {
  MainWindowSize::set(800, 800);
  // Without a stay object the initial 3600 remains. Once the object is present, even empty, a
  // missing stayTime reads as 30, so the two defaults must not be merged.
  EXPECT_EQ(read<PackageDetectModel>("{}")->stayTime(), 3600);
  EXPECT_EQ(read<PackageDetectModel>(R"({"stay":{}})")->stayTime(), 30);
  EXPECT_EQ(read<PackageDetectModel>(R"({"stay":{"stayTime":600}})")->stayTime(), 600);
  // The same split with the opposite effect on a switch: no smoke object leaves smoke detection
  // on, an empty one turns it off.
  EXPECT_EQ(read<FireSmokeDetectModel>("{}")->smokeEnable(), 1);
  EXPECT_EQ(read<FireSmokeDetectModel>(R"({"smoke":{}})")->smokeEnable(), 0);
  EXPECT_EQ(read<OffPostMonitorModel>(R"({"sumperson":2})")->leavetime(), 100);
  const auto bicycle = read<ElectricBicycleDetectModel>(R"({"areaframe":0})");
  EXPECT_EQ(bicycle->areaframe(), 1);  // neither read nor written
  EXPECT_FALSE(bicycle->vehicleType().has_value());
  // This class takes neither of these keys from the rule's top level; its switches and lights sit
  // in the appear, disappear and stay objects, so both members keep 0.
  const auto package = read<PackageDetectModel>(R"({"enable":1,"lightLed":1})");
  EXPECT_EQ(package->enable(), 0);
  EXPECT_EQ(package->lightLed(), 0);
}

TEST(AiRuleModels, ScalarsMustBeIntegersAndAreKeptWithoutRangeChecks) {
  MainWindowSize::set(800, 800);
  // A number written with a decimal point is refused even when it is whole, such as 1.0. The last
  // text is 2^64 - 1, beyond the largest signed 64-bit value, and must fail instead of wrapping to
  // -1.
  for (const char* bad : {R"({"sensitive":"1"})", R"({"sensitive":1.0})", R"({"sensitive":1.5})", R"({"sensitive":true})",
                          R"({"sensitive":[1]})", R"({"object":18446744073709551615})"}) {
    const auto model = AreaIntrusionModel::fromJson(Json::parse(bad));
    EXPECT_FALSE(model.ok()) << bad;
    EXPECT_EQ(model.errorCode, kModelCodecError);
  }
  // Any integer that fits is kept as it is, so code using the value cannot rely on a range. Null
  // counts as absent and gives the default.
  EXPECT_EQ(read<AreaIntrusionModel>(R"({"sensitive":7})")->sensitive(), 7);
  EXPECT_EQ(read<AreaIntrusionModel>(R"({"sensitive":null})")->sensitive(), 1);
  // Nested objects follow the same strictness: a wrong container or a number given as text fails
  // the whole rule, not just that member.
  EXPECT_FALSE(PackageDetectModel::fromJson(Json::parse(R"({"stay":[]})")).ok());
  EXPECT_FALSE(PackageDetectModel::fromJson(Json::parse(R"({"stay":{"stayTime":"600"}})")).ok());
  EXPECT_FALSE(ElectricBicycleDetectModel::fromJson(Json::parse(R"({"vehicleType":"2"})")).ok());
  EXPECT_FALSE(AreaIntrusionModel::fromJson(Json::parse("[]")).ok());
  EXPECT_FALSE(AreaIntrusionModel::fromJson(Json::parse(R"({"region":{}})")).ok());
  // A crossing line needs its two ends and direction point, so the empty point list that a polygon
  // region accepts is an error here.
  EXPECT_FALSE(CrossBorderModel::fromJson(Json::parse(R"({"crosslineArr":[{"point":[]}]})")).ok());
  // This class reads its region with an exit edge, so an area that has a point but no exit line is
  // refused.
  EXPECT_FALSE(CarRetrogradeModel::fromJson(Json::parse(R"({"region":[{"point":[{"x":0,"y":0}]}]})")).ok());
}

TEST(AiRuleModels, AreasAreKeptAsReadAndUneditedOnesWriteTheirOriginalValues) {
  MainWindowSize::set(1280, 720);
  const char* rule = R"({"crosslineArr":[{"point":[{"x":0.1,"y":0.2},{"x":0.3,"y":0.4},{"x":0.2,"y":0.3},{"x":0.9,"y":0.1}]}]})";
  const auto line = read<CrossBorderModel>(rule);
  // The member holds the device's JSON untouched, beside the area map in drawing units that is
  // built from it.
  EXPECT_EQ(line->crosslineArr, Json::parse(rule)["crosslineArr"]);
  // Resizing between read and write would shift the values if they were converted back from the
  // map. The direction point (0.9, 0.1) is also far more than 50 units from the midpoint, so a
  // recomputed one could not match it.
  MainWindowSize::set(1920, 1080);
  EXPECT_EQ(*line->toJsonString().value,
            R"({"enable":0,"object":1,"sensitive":1,"lightLed":0,"alarmLed":0,"areaframe":0,"crosslineArr":[{"point":[{"x":0.1,"y":0.2},{"x":0.3,"y":0.4},{"x":0.2,"y":0.3},{"x":0.9,"y":0.1}]}]})");

  MainWindowSize::set(1280, 720);
  const auto area = read<AreaIntrusionModel>(R"({"region":[{"point":[{"x":0.333333,"y":0.1},{"x":0.9,"y":0.7}]}]})");
  // Writing must not depend on the raw member having been turned into a map; it is still the list
  // that was read.
  EXPECT_TRUE(area->region.is_array());
  MainWindowSize::set(1920, 1080);
  EXPECT_NE(area->toJsonString().value->find(R"("region":[{"point":[{"x":0.333333,"y":0.1},{"x":0.9,"y":0.7}]}])"), std::string::npos);
}

TEST(AiRuleModels, TextFormCarriesTheDrawingSpaceAreaMap) {
  MainWindowSize::set(800, 800);
  const auto model = read<PersonStayModel>(R"({"region":[{"point":[{"x":1,"y":1}]}]})");
  // This form differs from the device text: it has areaMap in drawing units instead of region,
  // placed before areaframe. The point (1, 1) shows as (800, 450) on this canvas.
  EXPECT_EQ(model->toString(),
            R"({"enable":0,"staytime":30,"sensitive":1,"lightLed":0,"alarmLed":0,"areaMap":{"0":{"0":{"x":800.0,"y":450.0}}},"areaframe":0})");
  // The prefix is enough to show that this form includes enable and lightLed, which the device
  // text of the same class leaves out.
  EXPECT_EQ(read<PackageDetectModel>(R"({"region":[]})")->toString().substr(0, 62),
            R"({"enable":0,"sensitive":1,"lightLed":0,"alarmLed":0,"areaMap":)");
  // The fire and smoke class has no area, so no areaMap appears.
  EXPECT_EQ(read<FireSmokeDetectModel>("{}")->toString(),
            R"({"sensitive":1,"alarmLed":0,"firePlace":0,"fire":{"fireEnable":0,"fireLightLed":0},"smoke":{"smokeEnable":1,"smokeLightLed":0},"areaframe":0})");
}

TEST(AiRuleModels, UnwritableAreasFailTheWrite) {
  MainWindowSize::set(0, 0);
  // Reading succeeds even with a zero-sized window; only the conversion back to device values, 0 /
  // 0, makes the write fail.
  const auto model = read<AreaIntrusionModel>("{}");
  EXPECT_FALSE(model->toJsonString().ok());
  MainWindowSize::set(800, 800);
  const auto line = read<CrossBorderModel>("{}");
  // Placing the second end on the first leaves a line of length zero, which has no normal. The
  // direction point is then not a number and the write reports an error instead of sending a
  // broken line.
  line->areaMap["0"]["point"]["1"] = line->areaMap["0"]["point"]["0"];
  EXPECT_FALSE(line->toJsonString().ok());
}

}  // namespace
}  // namespace model
