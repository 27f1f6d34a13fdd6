/*
 * Decides which AI detection entries a device offers and finds the device members that hold a
 * legacy type's rule and plans. buildDetectionItems runs a fixed table through one gate per row,
 * the rule functions go through withRuleHolder, and the plan functions through kPlanSlots. No
 * state is kept here; all of it lives in the device model. A new legacy type needs a catalogue
 * row, a case in withRuleHolder and, if it has plans, a row in kPlanSlots.
 */
#include "pages/app_device_ai_detection/ai_detection_catalogue.h"

#include "logging/kq_log.h"
#include "model/view_model/ai_detect_model.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"

namespace pages {
namespace ai_detection_catalogue {
namespace {

using model::AiType;
using model::DeviceModel;
using Kind = DesktopAiDetectionKind;
using Icon = AiDetectionIcon;

// Tests whether the flag is present, not whether it is on: a flag holding false still counts, so a
// detection that is switched off stays in the list.
bool holds(const core::Rx<std::optional<bool>>& flag) { return flag.value().has_value(); }

// One possible entry. The titles and descriptions are translation keys, still untranslated at this
// point.
struct CatalogueRow {
  const char* id;
  Kind kind;
  // Empty for the V2 kinds and the smoke sensor, which have no legacy rule.
  std::optional<AiType> aiType;
  // A plain function pointer, so the gates in the table must be lambdas without captures.
  bool (*gate)(const DeviceModel&);
  const char* title;
  const char* description;
  Icon icon;
};

// Shared by the V2 and the legacy area entry, of which a device shows at most one.
const char* const kAreaTitle = shell::trNoop("区域入侵");
const char* const kAreaDescription = shell::trNoop("设定的区域为侦测区域，进入该区域则报警");

// The order of the rows is the order of the entries built from them. The legacy area and package
// rows give way to their V2 counterparts: with isSupportAreaIntrusion true and
// aiDetectionAreaEnable holding false, only v2_area is listed. The array size has to grow with
// each added row.
const std::array<CatalogueRow, 16> kCatalogue{{
    {"v2_human", Kind::v2Human, std::nullopt, [](const DeviceModel& d) { return holds(d.aiDetectionHumanEnable); },
     shell::trNoop("人形检测"), shell::trNoop("运动检测只在检测到人的情况下才会触发报警，此功能可有效提高报警准确率"),
     Icon::personSearch},
    {"v2_vehicle", Kind::v2Vehicle, std::nullopt, [](const DeviceModel& d) { return holds(d.aiDetectionCarEnable); },
     shell::trNoop("车辆检测"), shell::trNoop("当侦测区域内发现有车辆出现时，手机推送消息提醒,摄像机语音播报提醒。"),
     Icon::car},
    {"v2_pet", Kind::v2Pet, std::nullopt, [](const DeviceModel& d) { return holds(d.aiDetectionPetEnable); },
     shell::trNoop("宠物检测"),
     shell::trNoop("开启宠物检测服务后，用户可在摄像机监控范围内多区域精准使用AI算法检测到宠物，App会即时发出消息提醒。"),
     Icon::pet},
    {"v2_package", Kind::v2Package, std::nullopt,
     [](const DeviceModel& d) { return holds(d.aiDetectionPackageEnable); }, shell::trNoop("包裹检测"),
     shell::trNoop("开启包裹检测服务后，用户可在摄像机监控范围内多区域精准使用AI算法检测到包裹，App会即时发出消息提醒。"),
     Icon::package},
    {"v2_area", Kind::v2Area, std::nullopt, [](const DeviceModel& d) { return holds(d.aiDetectionAreaEnable); },
     kAreaTitle, kAreaDescription, Icon::area},
    {"bird_detect", Kind::legacy, AiType::birdDetect, [](const DeviceModel& d) { return d.isSupportBirdDetect.value(); },
     shell::trNoop("鸟类识别"), shell::trNoop("识别画面中的鸟类并推送对应的智能消息"), Icon::bird},
    {"area_intrusion", Kind::legacy, AiType::areaIntrusion,
     [](const DeviceModel& d) { return d.isSupportAreaIntrusion.value() && !holds(d.aiDetectionAreaEnable); },
     kAreaTitle, kAreaDescription, Icon::area},
    {"person_stay", Kind::legacy, AiType::personStay, [](const DeviceModel& d) { return d.isSupportPersonStay.value(); },
     shell::trNoop("人员逗留监测"), shell::trNoop("检测人员在指定区域内长时间停留"), Icon::personStay},
    {"illegal_parking", Kind::legacy, AiType::illegalParking,
     [](const DeviceModel& d) { return d.isSupportIllegalParking.value(); }, shell::trNoop("车辆违停监测"),
     shell::trNoop("检测车辆在指定区域内长时间停留"), Icon::parking},
    {"cross_border", Kind::legacy, AiType::crossBorder, [](const DeviceModel& d) { return d.isSupportCrossBorder.value(); },
     shell::trNoop("越界监测"), shell::trNoop("检测人员、车辆或宠物穿越警戒线"), Icon::crossLine},
    {"off_post", Kind::legacy, AiType::offPostMonitor,
     [](const DeviceModel& d) { return d.isSupportOffPostMonitor.value(); }, shell::trNoop("离岗监测"),
     shell::trNoop("检测值守人员离开岗位的持续时间"), Icon::offPost},
    {"car_retrograde", Kind::legacy, AiType::carRetrograde,
     [](const DeviceModel& d) { return d.isSupportCarRetrograde.value(); }, shell::trNoop("车辆逆行监测"),
     shell::trNoop("检测车辆在指定区域内逆向行驶"), Icon::retrograde},
    {"package_detect", Kind::legacy, AiType::packageDetect,
     [](const DeviceModel& d) { return d.isSupportPackageDetect.value() && !holds(d.aiDetectionPackageEnable); },
     shell::trNoop("包裹识别"), shell::trNoop("检测包裹出现、消失或长时间滞留"), Icon::package},
    {"fire_smoke_detect", Kind::legacy, AiType::fireSmokeDetect,
     [](const DeviceModel& d) { return d.isSupportFireSmokeDetect.value(); }, shell::trNoop("火灾监测"),
     shell::trNoop("检测画面中的火焰和烟雾风险"), Icon::fire},
    {"electric_bicycle", Kind::legacy, AiType::electricBicycleDetect,
     [](const DeviceModel& d) { return d.isSupportElectricBicycleDetect.value(); }, shell::trNoop("电单车检测"),
     shell::trNoop("检测电单车、三轮车或工程车辆进入画面"), Icon::electricBike},
    {"smoke_sensor", Kind::smokeSensor, std::nullopt,
     [](const DeviceModel& d) { return d.supportSmokeAdcSensor.value() == 1; }, shell::trNoop("烟雾监测"),
     shell::trNoop("可在有效区域内对烟雾进行侦测"), Icon::smoke},
}};

// Calls `use` with the typed rule holder of a legacy type; false for a type without one.
template <typename Device, typename Use>
bool withRuleHolder(Device& d, AiType type, Use&& use) {
  // Each holder has its own type, so `use` must be a generic callable. A const device hands out
  // const holders, which lets reading and writing share this switch.
  switch (type) {
    case AiType::areaIntrusion: use(d.areaIntrusionModel); return true;
    case AiType::personStay: use(d.personStayModel); return true;
    case AiType::illegalParking: use(d.illegalParkingModel); return true;
    case AiType::crossBorder: use(d.crossBorderModel); return true;
    case AiType::offPostMonitor: use(d.offPostMonitorModel); return true;
    case AiType::carRetrograde: use(d.carRetrogradeModel); return true;
    case AiType::packageDetect: use(d.packageDetectModel); return true;
    case AiType::fireSmokeDetect: use(d.fireSmokeDetectModel); return true;
    case AiType::electricBicycleDetect: use(d.electricBicycleDetectModel); return true;
    // These types have no rule holder, and `use` is not called for them.
    case AiType::birdDetect:
    case AiType::otherDetect: return false;
  }
  return false;
}

// Ties a legacy type to its plan list and plan flag through member pointers, so the lookups below
// work for whichever device is passed in.
struct PlanSlots {
  AiType type;
  core::RxList<std::shared_ptr<model::PlanModel>> DeviceModel::*plans;
  core::Rx<bool> DeviceModel::*hasPlan;  // null: the fire plan's nullable flag
};

// Bird detection and otherDetect have no row, so for them the lookup gives null. The fire row has
// a null flag because has_fire_plan is nullable and does not fit the member pointer's type.
const std::array<PlanSlots, 9> kPlanSlots{{
    {AiType::areaIntrusion, &DeviceModel::actionPlansAreaIntrusion, &DeviceModel::hasAreaIntrusionPlan},
    {AiType::personStay, &DeviceModel::actionPlansPersonStay, &DeviceModel::hasPersonStayPlan},
    {AiType::illegalParking, &DeviceModel::actionPlansIllegalParking, &DeviceModel::hasIllegalParkingPlan},
    {AiType::crossBorder, &DeviceModel::actionPlansCrossBorder, &DeviceModel::hasCrossBorderPlan},
    {AiType::offPostMonitor, &DeviceModel::actionPlansOffPostMonitor, &DeviceModel::hasOffPostMonitorPlan},
    {AiType::carRetrograde, &DeviceModel::actionPlansCarRetrograde, &DeviceModel::hasCarRetrogradePlan},
    {AiType::packageDetect, &DeviceModel::actionPlansPackageDetect, &DeviceModel::hasPackageDetectPlan},
    {AiType::fireSmokeDetect, &DeviceModel::actionFirePlans, nullptr},
    {AiType::electricBicycleDetect, &DeviceModel::actionPlansElectricBicycle, &DeviceModel::hasElectricBicyclePlan},
}};

const PlanSlots* planSlotsOf(AiType type) {
  for (const PlanSlots& row : kPlanSlots)
    if (row.type == type) return &row;
  // Null means that the type has no plans; both callers check it before using the row.
  return nullptr;
}

}  // namespace
}  // namespace ai_detection_catalogue

using namespace ai_detection_catalogue;

// Listing the kinds without a default lets a compiler warn when a new kind is not placed in either
// group.
bool DesktopAiDetectionItem::isV2Hardware() const {
  switch (kind) {
    case Kind::v2Human:
    case Kind::v2Vehicle:
    case Kind::v2Pet:
    case Kind::v2Package:
    case Kind::v2Area: return true;
    case Kind::legacy:
    case Kind::smokeSensor: return false;
  }
  return false;
}

std::vector<DesktopAiDetectionItem> buildDetectionItems(const model::DeviceModel& device) {
  std::vector<DesktopAiDetectionItem> items;
  for (const CatalogueRow& row : kCatalogue) {
    // The gates look at the device as it is now, so the list has to be built again when a support
    // flag changes.
    if (!row.gate(device)) continue;
    items.push_back({row.id, row.kind, row.aiType, row.title, row.description, row.icon});
  }
  return items;
}

// Points into the device and copies nothing, so the result is valid only while the device lives.
// Null means a type without plans, which differs from an empty list.
const core::RxList<std::shared_ptr<model::PlanModel>>* legacyPlans(const model::DeviceModel& device, AiType type) {
  const PlanSlots* row = planSlotsOf(type);
  return row ? &(device.*(row->plans)) : nullptr;
}

bool legacyHasPlan(const model::DeviceModel& device, AiType type) {
  const PlanSlots* row = planSlotsOf(type);
  if (!row) return false;
  // A fire flag that was not reported counts as no plan.
  if (!row->hasPlan) return device.has_fire_plan.value().value_or(false);
  return (device.*(row->hasPlan)).value();
}

// Returns the device's own rule under its base type, not a copy, so a change made through the
// pointer reaches the device. Null when the holder is empty or the type has none.
std::shared_ptr<model::AIDetectModel> legacyRule(const model::DeviceModel& device, AiType type) {
  std::shared_ptr<model::AIDetectModel> rule;
  // The result of withRuleHolder can be ignored, because rule simply stays null when the lambda is
  // not called.
  withRuleHolder(device, type, [&rule](const auto& holder) { rule = holder.value(); });
  return rule;
}

int legacyAreaCount(const model::DeviceModel& device, AiType type) {
  const std::shared_ptr<model::AIDetectModel> rule = legacyRule(device, type);
  // Gives null both for a missing rule and for a rule that is not an area rule, so one check below
  // covers the two.
  const auto* areas = dynamic_cast<const model::AIAreaDetectModel*>(rule.get());
  // E-bike and fire rules count as having no areas, whatever their areaMap holds.
  if (!areas || type == AiType::electricBicycleDetect || type == AiType::fireSmokeDetect) return 0;
  // Each key of the object is one area, so {"a": ..., "b": ...} gives 2. Any other JSON, null
  // included, gives 0.
  return areas->areaMap.is_object() ? static_cast<int>(areas->areaMap.size()) : 0;
}

// Replaces a rule only after the JSON has been read in full. On an unreadable rule, or a type
// without a holder, the device keeps what it had and the result is false.
bool assignLegacyRule(model::DeviceModel& device, AiType type, const nlohmann::json& rule) {
  // An empty object is refused before parsing, so it cannot replace a held rule.
  if (!rule.is_object() || rule.empty()) return false;
  bool stored = false;
  withRuleHolder(device, type, [&](auto& holder) {
    using Model = typename std::decay_t<decltype(holder.value())>::element_type;
    // The model type is taken from the holder's own pointer type, so each case of the switch
    // parses with its matching fromJson.
    auto parsed = Model::fromJson(rule);
    if (!parsed) {
      KQLog::warn("AI rule of " + std::string(model::aiTypeRow(type).name) + " not readable: " + parsed.errorMessage, "AppDeviceAiDetectionLogic");
      return;
    }
    holder.set(*parsed.value);
    // Set only after the holder has the new rule, since withRuleHolder also returns true when
    // parsing failed.
    stored = true;
  });
  return stored;
}

}  // namespace pages
