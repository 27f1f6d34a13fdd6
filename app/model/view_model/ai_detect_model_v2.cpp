#include "model/view_model/ai_detect_model_v2.h"

#include <algorithm>
#include <string_view>
#include <variant>
#include <vector>

#include "model/view_model/ai_area_codec.h"
#include "model/view_model/ai_detect_model_base.h"

namespace model {

namespace {

constexpr int kAnchorCount = 6;
constexpr double kPercent = 100.0;

// How one parameter reads: a switch (true only for the text "1"), a number text
// that must be present, or a number text that reads 0 when missing or null.
enum class ParamKind { toggle, requiredNumber, number };

template <typename Model>
struct Param {
  std::string_view key;
  ParamKind kind;
  std::variant<core::Rx<std::optional<bool>> Model::*, core::Rx<std::optional<int64_t>> Model::*> member;
};

// The integer a number text holds, 0 when it holds none; an error for a value
// that is not a text.
core::Result<int64_t> paramNumber(const Json* value, std::string_view key) {
  if (value == nullptr || !value->is_string()) return codecFailure<int64_t>("\"" + std::string(key) + "\" is not a text");
  return core::Result<int64_t>::success(core::json::toInt(*value).value_or(0));
}

template <typename Model>
core::Result<std::shared_ptr<Model>> readParams(const Json& params, const std::vector<Param<Model>>& table) {
  if (!params.is_object()) return codecFailure<std::shared_ptr<Model>>("the parameters are not a map");
  auto model = std::make_shared<Model>();
  for (const Param<Model>& param : table) {
    const Json* value = core::json::member(params, param.key);
    if (param.kind == ParamKind::toggle) {
      const bool on = value != nullptr && value->is_string() && value->get<std::string>() == "1";
      ((*model).*std::get<0>(param.member)).set(on);
      continue;
    }
    int64_t number = 0;
    if (param.kind == ParamKind::requiredNumber || (value != nullptr && !value->is_null())) {
      const auto read = paramNumber(value, param.key);
      if (!read) return codecFailure<std::shared_ptr<Model>>(read.errorMessage);
      number = *read.value;
    }
    ((*model).*std::get<1>(param.member)).set(number);
  }
  return core::Result<std::shared_ptr<Model>>::success(std::move(model));
}

// One anchor coordinate: percent of the frame as a number, a number text or null.
std::string anchorText(const Json& value) {
  double percent = 0.0;
  if (value.is_number()) {
    percent = value.get<double>();
  } else if (value.is_string()) {
    percent = core::json::toDouble(value).value_or(0.0);
  }
  const double fraction = percent / kPercent;
  return fraction == 0.0 ? "0" : model::numberText(fraction);
}

double anchorNumber(const std::string& text) { return core::json::toDouble(Json(text)).value_or(0.0); }

bool atOrigin(const AnchorPoint& point) { return point.at("x") == "0" && point.at("y") == "0"; }

// The polygon "area_x_1".."area_y_6" as anchors and its drawing-space map.
void readPolygon(const Json& params, core::RxList<AnchorPoint>& anchors, OrderedJson& areaMap) {
  std::vector<AnchorPoint> points;
  for (int i = 1; i <= kAnchorCount; ++i) {
    const Json* x = core::json::member(params, "area_x_" + std::to_string(i));
    const Json* y = core::json::member(params, "area_y_" + std::to_string(i));
    if (x == nullptr || y == nullptr) continue;
    AnchorPoint point{{"x", anchorText(*x)}, {"y", anchorText(*y)}};
    if (!points.empty() && atOrigin(point)) continue;
    points.push_back(std::move(point));
  }
  const bool anyOffOrigin = std::any_of(points.begin(), points.end(), [](const AnchorPoint& p) { return !atOrigin(p); });
  anchors.assign(anyOffOrigin ? points : std::vector<AnchorPoint>{});

  std::vector<DevicePoint> device;
  for (const AnchorPoint& point : anchors.value()) {
    if (!device.empty() && atOrigin(point)) break;
    device.push_back({anchorNumber(point.at("x")), anchorNumber(point.at("y"))});
  }
  const OrderedJson area = device.empty() ? defaultAreaMap(AreaLayout::polygons) : OrderedJson{{"0", drawnPoints(device)}};
  for (const auto& [key, value] : area.items()) areaMap[key] = value;
}

}  // namespace

double AIDetectModelV2::yTransformToDraw(double y) { return AIDetectModel::yTransformToDraw(y); }

core::Result<std::shared_ptr<AIHumanModel>> AIHumanModel::fromJson(const Json& params) {
  using M = AIHumanModel;
  static const std::vector<Param<M>> table{
      {"enable", ParamKind::toggle, &M::aiDetectionHumanEnable},
      {"sensitivity", ParamKind::requiredNumber, &M::aiDetectionHumanSensitivity},
      {"frame", ParamKind::toggle, &M::aiDetectionHumanFrame},
      {"track", ParamKind::toggle, &M::aiDetectionHumanTrack},
      {"alarm_sound", ParamKind::toggle, &M::aiDetectionHumanAlarmSound},
      {"alarm_sound_volume", ParamKind::number, &M::aiDetectionHumanAlarmSoundVolume},
      {"alarm_light", ParamKind::toggle, &M::aiDetectionHumanAlarmLight}};
  return readParams(params, table);
}

core::Result<std::shared_ptr<AICarModel>> AICarModel::fromJson(const Json& params) {
  using M = AICarModel;
  static const std::vector<Param<M>> table{{"enable", ParamKind::toggle, &M::aiDetectionCarEnable},
                                           {"sensitivity", ParamKind::requiredNumber, &M::aiDetectionCarSensitivity}};
  return readParams(params, table);
}

core::Result<std::shared_ptr<AIPetModel>> AIPetModel::fromJson(const Json& params) {
  using M = AIPetModel;
  static const std::vector<Param<M>> table{{"enable", ParamKind::toggle, &M::aiDetectionPetEnable},
                                           {"sensitivity", ParamKind::requiredNumber, &M::aiDetectionPetSensitivity}};
  return readParams(params, table);
}

core::Result<std::shared_ptr<AreaPackageModel>> AreaPackageModel::fromJson(const Json& params) {
  using M = AreaPackageModel;
  static const std::vector<Param<M>> table{
      {"enable", ParamKind::toggle, &M::aiDetectionPackageEnable},
      {"sensitivity", ParamKind::requiredNumber, &M::aiDetectionPackageSensitivity}};
  auto model = readParams(params, table);
  if (model) readPolygon(params, (*model.value)->aiDetectionPackageAnchor, (*model.value)->packageAreaMap);
  return model;
}

core::Result<std::shared_ptr<AreaNearbyModel>> AreaNearbyModel::fromJson(const Json& params) {
  using M = AreaNearbyModel;
  static const std::vector<Param<M>> table{
      {"enable", ParamKind::toggle, &M::aiDetectionAreaEnable},
      {"detect_type", ParamKind::number, &M::aiDetectionAreaType},
      {"alarm_sound", ParamKind::toggle, &M::aiDetectionAreaAlarmSound},
      {"alarm_sound_volume", ParamKind::number, &M::aiDetectionAreaAlarmSoundVolume},
      {"alarm_light", ParamKind::toggle, &M::aiDetectionAreaAlarmLight}};
  auto model = readParams(params, table);
  if (model) readPolygon(params, (*model.value)->aiDetectionAreaAnchor, (*model.value)->nearbyAreaMap);
  return model;
}

}  // namespace model
