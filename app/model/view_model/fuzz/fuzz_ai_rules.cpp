// Fuzz target for the AI rule and target codecs. The first byte picks the window
// size; the rest is read as JSON and handed to each of the nine rule readers (a
// rule that reads is written, at that size and at another) and to the five
// second-generation readers as their parameter map. Nothing may crash; every text
// written must be JSON whose numbers are all finite, with no null; every anchor
// text must be a finite number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "model/view_model/ai_detect_model.h"
#include "model/view_model/ai_detect_model_v2.h"
#include "model/view_model/main_window_size.h"

namespace {

using model::Json;

// Besides ordinary window shapes, the table holds a zero size and an extremely narrow one, to
// drive the area geometry through division by zero and very large ratios.
constexpr model::LogicalSize kSizes[] = {{1280, 720}, {800, 800}, {720, 1280}, {1920, 1080}, {0, 0}, {1, 3000}};

// Walks objects and arrays to any depth, so a null or non-finite number inside a nested point is
// caught as well as one at the top.
void checkValue(const Json& value) {
  if (value.is_null()) std::abort();
  if (value.is_number_float() && !std::isfinite(value.get<double>())) std::abort();
  if (value.is_structured()) {
    for (const Json& item : value) checkValue(item);
  }
}

void checkWritten(const model::AIDetectModel& rule) {
  const auto text = rule.toJsonString();
  (void)rule.toString();
  // A refused write is an accepted outcome, for example for a coordinate that is not finite; only
  // text that was actually produced is checked.
  if (!text) return;
  const auto parsed = core::json::parse(*text.value);
  if (!parsed || !parsed->is_object()) std::abort();
  checkValue(*parsed);
}

// Runs one rule type through read, write, resize and second write. Json the reader refuses ends
// the run quietly, as arbitrary input is expected to be refused often.
template <typename Rule>
void rule(const Json& json, const model::LogicalSize& other) {
  const auto read = Rule::fromJson(json);
  if (!read) return;
  checkWritten(**read.value);
  // The window size is global and read at every transform, so the same rule can give other
  // coordinates after a resize. The old size is put back because the next rule type must again be
  // read at the size chosen by the first byte.
  const model::LogicalSize before = model::MainWindowSize::current();
  model::MainWindowSize::set(other.width, other.height);
  checkWritten(**read.value);
  model::MainWindowSize::set(before.width, before.height);
}

// Anchor coordinates are kept as texts, so each one is converted back to a number; a text that
// does not convert aborts just like an infinite one.
void checkAnchors(const std::vector<model::AnchorPoint>& anchors) {
  for (const auto& point : anchors) {
    for (const auto& [axis, text] : point) {
      const auto number = core::json::toDouble(Json(text));
      if (!number || !std::isfinite(*number)) std::abort();
    }
  }
}

}  // namespace

int fuzz_ai_rules_input(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // One byte picks both sizes: the remainder by six gives the window, the quotient by six, again
  // modulo six, gives the size for the second write. Byte 0x0d is 13, so 13 % 6 = 1 picks 800 x
  // 800 and 13 / 6 = 2 picks 720 x 1280.
  const auto& window = kSizes[data[0] % std::size(kSizes)];
  const auto& other = kSizes[(data[0] / std::size(kSizes)) % std::size(kSizes)];
  // Must come before the readers run, since they may already use the window size; it also clears
  // whatever size an earlier input left behind.
  model::MainWindowSize::set(window.width, window.height);
  const auto json = core::json::parse(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  if (!json) return 0;
  rule<model::AreaIntrusionModel>(*json, other);
  rule<model::PersonStayModel>(*json, other);
  rule<model::IllegalParkingModel>(*json, other);
  rule<model::OffPostMonitorModel>(*json, other);
  rule<model::CarRetrogradeModel>(*json, other);
  rule<model::CrossBorderModel>(*json, other);
  rule<model::PackageDetectModel>(*json, other);
  rule<model::FireSmokeDetectModel>(*json, other);
  rule<model::ElectricBicycleDetectModel>(*json, other);
  (void)model::AIHumanModel::fromJson(*json);
  (void)model::AICarModel::fromJson(*json);
  (void)model::AIPetModel::fromJson(*json);
  // Only these two second-generation models have their anchors checked; the three readers above
  // are run just to see that they return.
  if (const auto package = model::AreaPackageModel::fromJson(*json)) checkAnchors((*package.value)->aiDetectionPackageAnchor.value());
  if (const auto nearby = model::AreaNearbyModel::fromJson(*json)) checkAnchors((*nearby.value)->aiDetectionAreaAnchor.value());
  return 0;
}

std::vector<std::string> fuzz_ai_rules_seeds() {
  // The first seed passes an explicit length because its leading byte is zero, where a plain
  // literal would end and leave an empty string.
  return {
      std::string("\x00", 1) + "{}",
      "\x01{\"enable\":1,\"object\":3,\"sensitive\":2,\"region\":[{\"point\":[{\"x\":0.1,\"y\":0.2},{\"x\":1,\"y\":0},{\"x\":0.5,\"y\":0.9}]},{\"point\":[]}]}",
      "\x07{\"crosslineArr\":[{\"point\":[{\"x\":0.5,\"y\":0},{\"x\":0.5,\"y\":1},{\"x\":0.5,\"y\":0.5},{\"x\":0.6,\"y\":0.5}]}]}",
      "\x02{\"region\":[{\"point\":[{\"x\":0,\"y\":0},{\"x\":0,\"y\":1},{\"x\":1,\"y\":1},{\"x\":1,\"y\":0}],\"exitline\":{\"start_x\":1,\"start_y\":0,\"end_x\":0,\"end_y\":0}}]}",
      "\x03{\"appear\":{\"appearEnable\":1},\"stay\":{\"stayTime\":600},\"fire\":{},\"smoke\":null,\"vehicleType\":2,\"staytime\":40}",
      "\x0d{\"sensitivity\":\"2\",\"enable\":\"1\",\"detect_type\":\"3\",\"area_x_1\":\"10\",\"area_y_1\":20,\"area_x_3\":null,\"area_y_3\":\"90\",\"area_x_4\":0,\"area_y_4\":0}",
      "\x04{\"crosslineArr\":[{\"point\":[{\"x\":1e300,\"y\":-1e300},{\"x\":1e300,\"y\":-1e300},{\"x\":0,\"y\":0},{\"x\":0,\"y\":0}]}]}",
  };
}

// Defined in smoke_plan.cpp; the signature here must match that definition.
FuzzSmokePlan aiRulesSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(fuzz_ai_rules, aiRulesSmokePlan(fuzz_ai_rules_seeds()))
