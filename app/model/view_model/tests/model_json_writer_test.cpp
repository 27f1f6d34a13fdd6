/*
 * Checks how model numbers become device text: doubles print in their shortest exact form,
 * coordinates round to six places, and a whole JSON value is written compactly in key order. A
 * number that is not finite passes through rounding and is refused only by the compact writer.
 */
#include "model/view_model/model_json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace model {
namespace {

// Large values must not switch to exponent form, and 0.1 + 0.2 needs all 17 digits to read back as
// the same double.
TEST(ModelJsonWriter, NumbersAreShortestRoundTripWithOneDecimalForWholeNumbers) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.0, "0.0"},           {1.0, "1.0"},           {0.5, "0.5"},         {0.097656, "0.097656"},
               {1.25, "1.25"},         {-3.5, "-3.5"},         {0.000001, "0.000001"}, {1e20, "100000000000000000000.0"},
               {0.1 + 0.2, "0.30000000000000004"}};
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(ModelJsonWriter, SixPlacesIsTheNearestSixPlaceDecimalReadBack) {
  EXPECT_EQ(roundToSixPlaces(100.0 / 1024.0), 0.097656);  // 0.09765625: nearest is ...56
  EXPECT_EQ(roundToSixPlaces(0.1234567), 0.123457);
  EXPECT_EQ(roundToSixPlaces(2.0 / 3.0), 0.666667);
  EXPECT_EQ(roundToSixPlaces(1.0), 1.0);
  EXPECT_TRUE(std::isnan(roundToSixPlaces(std::nan(""))));
}

TEST(ModelJsonWriter, CompactTextKeepsKeyOrderAndFailsOnNonFiniteNumbers) {
  OrderedJson map{{"b", 1}, {"a", 0.5}, {"t", "x\"y"}, {"l", {1.0, true, nullptr}}};
  EXPECT_EQ(*writeCompactJson(map).value, R"({"b":1,"a":0.5,"t":"x\"y","l":[1.0,true,null]})");
  for (const double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    // The bad number sits inside a nested value, so the check has to reach every depth.
    const auto written = writeCompactJson(OrderedJson{{"region", {{{"x", bad}}}}});
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(written.errorCode, kModelCodecError);
  }
}

}  // namespace
}  // namespace model
