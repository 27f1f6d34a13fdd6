#include "model/view_model/ai_detect_model.h"

#include <type_traits>

#include "model/view_model/ai_rule_table.h"

namespace model {

namespace {

constexpr std::string_view kAreaMapKey = "areaMap";
constexpr std::string_view kRegion = "region";
constexpr std::string_view kCrossLines = "crosslineArr";

struct BaseField {
  std::string_view key;
  core::Rx<int64_t> AIDetectModel::*member;
};
// Base fields that a text form may name although the class does not read them.
constexpr BaseField kBaseFields[] = {{"enable", &AIDetectModel::enable},
                                     {"sensitive", &AIDetectModel::sensitive},
                                     {"lightLed", &AIDetectModel::lightLed},
                                     {"alarmLed", &AIDetectModel::alarmLed},
                                     {"areaframe", &AIDetectModel::areaframe}};

// `object[key]` as an integer; none when missing or null; an error for any other
// type (a text, or a number with a decimal point such as 1.0).
core::Result<std::optional<int64_t>> readInteger(const Json& object, std::string_view key) {
  using R = core::Result<std::optional<int64_t>>;
  const Json* value = core::json::member(object, key);
  if (value == nullptr || value->is_null()) return R::success(std::nullopt);
  if (value->is_number_unsigned() && value->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
    return codecFailure<std::optional<int64_t>>("\"" + std::string(key) + "\" is out of range");
  }
  if (!value->is_number_integer()) return codecFailure<std::optional<int64_t>>("\"" + std::string(key) + "\" is not an integer");
  return R::success(value->get<int64_t>());
}

// The rows every rule with the base switches reads: "sensitive", "lightLed",
// "alarmLed", "areaframe" (0 when missing, unlike the base's initial 1).
template <typename Model>
std::vector<typename RuleTable<Model>::Field> withBaseRows(std::vector<typename RuleTable<Model>::Field> own) {
  own.push_back({"sensitive", {}, 1, &AIDetectModel::sensitive});
  own.push_back({"lightLed", {}, 0, &AIDetectModel::lightLed});
  own.push_back({"alarmLed", {}, 0, &AIDetectModel::alarmLed});
  own.push_back({"areaframe", {}, 0, &AIDetectModel::areaframe});
  return own;
}

// The map of `order` for the device (areas converted) or for the text form
// ("areaMap" unconverted).
template <typename Model>
core::Result<OrderedJson> ruleMap(const Model& model, const std::vector<std::string_view>& order, bool forDevice) {
  const RuleTable<Model>& table = Model::table();
  OrderedJson map = OrderedJson::object();
  for (const std::string_view name : order) {
    const std::string key(name);
    if constexpr (std::is_base_of_v<AIAreaDetectModel, Model>) {
      if (forDevice && name == table.areaKey) {
        auto areas = writeAreas(table.layout, model.areaMap, model.areaOrigins());
        if (!areas) return areas;
        map[key] = std::move(*areas.value);
        continue;
      }
      if (!forDevice && name == kAreaMapKey) {
        map[key] = model.areaMap;
        continue;
      }
    }
    OrderedJson block = OrderedJson::object();
    for (const auto& field : table.fields) {
      if (field.block == name) block[std::string(field.key)] = (model.*field.member).value();
    }
    if (!block.empty()) {
      map[key] = std::move(block);
      continue;
    }
    bool found = false;
    for (const auto& field : table.fields) {
      if (field.block.empty() && field.key == name) {
        map[key] = (model.*field.member).value();
        found = true;
        break;
      }
    }
    for (const auto& field : table.optionalFields) {
      if (field.key == name) {
        if (const auto& value = (model.*field.member).value()) map[key] = *value;
        found = true;
      }
    }
    for (const BaseField& field : kBaseFields) {
      if (!found && field.key == name) map[key] = (model.*field.member).value();
    }
  }
  return core::Result<OrderedJson>::success(std::move(map));
}

}  // namespace

void AIAreaDetectModel::setAreas(AreaRead read) {
  areaMap = std::move(read.areaMap);
  origins_ = std::move(read.origins);
}

template <typename Model, typename Base>
core::Result<std::shared_ptr<Model>> AIRuleModel<Model, Base>::fromJson(const Json& json) {
  using R = core::Result<std::shared_ptr<Model>>;
  if (!json.is_object()) return codecFailure<std::shared_ptr<Model>>("the rule is not an object");
  const RuleTable<Model>& table = Model::table();
  auto model = std::make_shared<Model>();
  for (const auto& field : table.fields) {
    const Json* source = &json;
    if (!field.block.empty()) {
      source = core::json::member(json, field.block);
      if (source == nullptr || source->is_null()) continue;  // block absent: initial values stay
      if (!source->is_object()) return codecFailure<std::shared_ptr<Model>>("\"" + std::string(field.block) + "\" is not an object");
    }
    const auto value = readInteger(*source, field.key);
    if (!value) return codecFailure<std::shared_ptr<Model>>(value.errorMessage);
    ((*model).*field.member).set(value.value->value_or(field.whenMissing));
  }
  for (const auto& field : table.optionalFields) {
    const auto value = readInteger(json, field.key);
    if (!value) return codecFailure<std::shared_ptr<Model>>(value.errorMessage);
    ((*model).*field.member).set(*value.value);
  }
  if constexpr (std::is_base_of_v<AIAreaDetectModel, Model>) {
    const Json* list = core::json::member(json, table.areaKey);
    auto areas = readAreas(table.layout, list != nullptr ? *list : Json());
    if (!areas) return codecFailure<std::shared_ptr<Model>>(areas.errorMessage);
    (*model).*table.keptArea = list != nullptr ? *list : Json();
    model->setAreas(std::move(*areas.value));
  }
  return R::success(std::move(model));
}

template <typename Model, typename Base>
core::Result<std::string> AIRuleModel<Model, Base>::toJsonString() const {
  const auto map = ruleMap(static_cast<const Model&>(*this), Model::table().writeOrder, true);
  if (!map) return codecFailure<std::string>(map.errorMessage);
  return writeCompactJson(*map.value);
}

template <typename Model, typename Base>
std::string AIRuleModel<Model, Base>::toString() const {
  const auto map = ruleMap(static_cast<const Model&>(*this), Model::table().textOrder, false);
  const auto text = map ? writeCompactJson(*map.value) : codecFailure<std::string>(map.errorMessage);
  return text ? *text.value : "<" + text.errorMessage + ">";
}

const RuleTable<AreaIntrusionModel>& AreaIntrusionModel::table() {
  using M = AreaIntrusionModel;
  static const RuleTable<M> table{
      .fields = withBaseRows<M>({{"enable", {}, 0, &M::enable}, {"object", {}, 1, &M::object}}),
      .layout = AreaLayout::polygons,
      .areaKey = kRegion,
      .keptArea = &M::region,
      .writeOrder = {"enable", "object", "sensitive", "lightLed", "alarmLed", "areaframe", "region"},
      .textOrder = {"enable", "object", "sensitive", "lightLed", "alarmLed", "areaframe", "areaMap"}};
  return table;
}

// Person stay and illegal parking share one layout.
template <typename M>
RuleTable<M> stayTimeTable() {
  return RuleTable<M>{
      .fields = withBaseRows<M>({{"enable", {}, 0, &M::enable}, {"staytime", {}, 30, &M::staytime}}),
      .layout = AreaLayout::polygons,
      .areaKey = kRegion,
      .keptArea = &M::region,
      .writeOrder = {"enable", "staytime", "sensitive", "lightLed", "alarmLed", "areaframe", "region"},
      .textOrder = {"enable", "staytime", "sensitive", "lightLed", "alarmLed", "areaMap", "areaframe"}};
}

const RuleTable<PersonStayModel>& PersonStayModel::table() {
  static const RuleTable<PersonStayModel> table = stayTimeTable<PersonStayModel>();
  return table;
}

const RuleTable<IllegalParkingModel>& IllegalParkingModel::table() {
  static const RuleTable<IllegalParkingModel> table = stayTimeTable<IllegalParkingModel>();
  return table;
}

const RuleTable<OffPostMonitorModel>& OffPostMonitorModel::table() {
  using M = OffPostMonitorModel;
  static const RuleTable<M> table{
      .fields = withBaseRows<M>({{"enable", {}, 0, &M::enable},
                                 {"sumperson", {}, 1, &M::sumperson},
                                 {"leavetime", {}, 100, &M::leavetime}}),
      .layout = AreaLayout::polygons,
      .areaKey = kRegion,
      .keptArea = &M::region,
      .writeOrder = {"enable", "sumperson", "leavetime", "sensitive", "lightLed", "alarmLed", "areaframe", "region"},
      .textOrder = {"enable", "sumperson", "leavetime", "sensitive", "lightLed", "alarmLed", "areaMap", "areaframe"}};
  return table;
}

const RuleTable<CarRetrogradeModel>& CarRetrogradeModel::table() {
  using M = CarRetrogradeModel;
  static const RuleTable<M> table{
      .fields = withBaseRows<M>({{"enable", {}, 0, &M::enable}}),
      .layout = AreaLayout::exitEdge,
      .areaKey = kRegion,
      .keptArea = &M::region,
      .writeOrder = {"enable", "sensitive", "lightLed", "alarmLed", "areaframe", "region"},
      .textOrder = {"enable", "sensitive", "lightLed", "alarmLed", "areaMap", "areaframe"}};
  return table;
}

const RuleTable<CrossBorderModel>& CrossBorderModel::table() {
  using M = CrossBorderModel;
  static const RuleTable<M> table{
      .fields = withBaseRows<M>({{"enable", {}, 0, &M::enable}, {"object", {}, 1, &M::object}}),
      .layout = AreaLayout::crossingLines,
      .areaKey = kCrossLines,
      .keptArea = &M::crosslineArr,
      .writeOrder = {"enable", "object", "sensitive", "lightLed", "alarmLed", "areaframe", "crosslineArr"},
      .textOrder = {"enable", "object", "sensitive", "lightLed", "alarmLed", "areaMap", "areaframe"}};
  return table;
}

const RuleTable<PackageDetectModel>& PackageDetectModel::table() {
  using M = PackageDetectModel;
  static const RuleTable<M> table{
      .fields = {{"sensitive", {}, 1, &M::sensitive},
                 {"alarmLed", {}, 0, &M::alarmLed},
                 {"appearEnable", "appear", 0, &M::appearEnable},
                 {"appearLightLed", "appear", 0, &M::appearLightLed},
                 {"disappearEnable", "disappear", 0, &M::disappearEnable},
                 {"disappearLightLed", "disappear", 0, &M::disappearLightLed},
                 {"stayEnable", "stay", 0, &M::stayEnable},
                 {"stayLightLed", "stay", 0, &M::stayLightLed},
                 {"stayTime", "stay", 30, &M::stayTime},
                 {"areaframe", {}, 0, &M::areaframe}},
      .layout = AreaLayout::polygons,
      .areaKey = kRegion,
      .keptArea = &M::region,
      .writeOrder = {"sensitive", "alarmLed", "areaframe", "region", "appear", "disappear", "stay"},
      .textOrder = {"enable", "sensitive", "lightLed", "alarmLed", "areaMap", "appear", "disappear", "stay",
                    "areaframe"}};
  return table;
}

const RuleTable<FireSmokeDetectModel>& FireSmokeDetectModel::table() {
  using M = FireSmokeDetectModel;
  static const RuleTable<M> table{
      .fields = {{"sensitive", {}, 1, &M::sensitive},
                 {"alarmLed", {}, 0, &M::alarmLed},
                 {"fireEnable", "fire", 0, &M::fireEnable},
                 {"fireLightLed", "fire", 0, &M::fireLightLed},
                 {"smokeEnable", "smoke", 0, &M::smokeEnable},
                 {"smokeLightLed", "smoke", 0, &M::smokeLightLed},
                 {"firePlace", {}, 0, &M::firePlace},
                 {"areaframe", {}, 0, &M::areaframe}},
      .writeOrder = {"sensitive", "alarmLed", "firePlace", "areaframe", "fire", "smoke"},
      .textOrder = {"sensitive", "alarmLed", "firePlace", "fire", "smoke", "areaframe"}};
  return table;
}

const RuleTable<ElectricBicycleDetectModel>& ElectricBicycleDetectModel::table() {
  using M = ElectricBicycleDetectModel;
  static const RuleTable<M> table{
      .fields = {{"enable", {}, 0, &M::enable}, {"sensitive", {}, 1, &M::sensitive}},
      .optionalFields = {{"vehicleType", &M::vehicleType}},
      .writeOrder = {"enable", "sensitive", "vehicleType"},
      .textOrder = {"enable", "sensitive", "vehicleType"}};
  return table;
}

template class AIRuleModel<AreaIntrusionModel>;
template class AIRuleModel<PersonStayModel>;
template class AIRuleModel<IllegalParkingModel>;
template class AIRuleModel<OffPostMonitorModel>;
template class AIRuleModel<CarRetrogradeModel>;
template class AIRuleModel<CrossBorderModel>;
template class AIRuleModel<PackageDetectModel>;
template class AIRuleModel<FireSmokeDetectModel, AIDetectModel>;
template class AIRuleModel<ElectricBicycleDetectModel, AIDetectModel>;

}  // namespace model
