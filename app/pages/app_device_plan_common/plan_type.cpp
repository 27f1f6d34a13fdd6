#include "pages/app_device_plan_common/plan_type.h"

#include <array>

#include "model/interface/i_device_setting_provider.h"

namespace pages::plans {

namespace {

using model::AiType;
using model::DeviceModel;

// The memory-card recording plan is kept apart from the alarm plans (`actionPlans`),
// so a read of one never shows as the other.
constexpr std::array<PlanTypeRow, 21> kRows{{
    {PlanType::none, "none", &DeviceModel::actionPlans, PlanSend::none, 1, 1, std::nullopt},
    {PlanType::motion, "motion", &DeviceModel::actionPlans, PlanSend::motionAlarm, 1, 1, std::nullopt},
    {PlanType::human, "human", &DeviceModel::actionPlans, PlanSend::motionAlarm, 5, 5, std::nullopt},
    {PlanType::pir, "pir", &DeviceModel::actionPlans, PlanSend::motionAlarm, 2, 2, std::nullopt},
    {PlanType::record, "record", &DeviceModel::actionCardRecordPlans, PlanSend::record, 1, 1, std::nullopt},
    {PlanType::recordMotion, "recordMotion", &DeviceModel::actionRecordPlans, PlanSend::recordMotion, 1, 1, std::nullopt},
    {PlanType::privacy, "privacy", &DeviceModel::actionPrivacyPlans, PlanSend::privacy, 1, 0, std::nullopt},
    {PlanType::whiteLight, "whiteLight", &DeviceModel::actionPlans, PlanSend::none, 1, 1, std::nullopt},
    {PlanType::areaIntrusion, "areaIntrusion", &DeviceModel::actionPlansAreaIntrusion, PlanSend::ai, 1, 1, AiType::areaIntrusion},
    {PlanType::personStay, "personStay", &DeviceModel::actionPlansPersonStay, PlanSend::ai, 1, 1, AiType::personStay},
    {PlanType::illegalParking, "illegalParking", &DeviceModel::actionPlansIllegalParking, PlanSend::ai, 1, 1,
     AiType::illegalParking},
    {PlanType::crossBorder, "crossBorder", &DeviceModel::actionPlansCrossBorder, PlanSend::ai, 1, 1, AiType::crossBorder},
    {PlanType::offPostMonitor, "offPostMonitor", &DeviceModel::actionPlansOffPostMonitor, PlanSend::ai, 1, 1,
     AiType::offPostMonitor},
    {PlanType::carRetrograde, "carRetrograde", &DeviceModel::actionPlansCarRetrograde, PlanSend::ai, 1, 1,
     AiType::carRetrograde},
    {PlanType::packageDetect, "packageDetect", &DeviceModel::actionPlansPackageDetect, PlanSend::ai, 1, 1,
     AiType::packageDetect},
    {PlanType::fire, "fire", &DeviceModel::actionFirePlans, PlanSend::ai, 1, 1, AiType::fireSmokeDetect},
    {PlanType::lowPower, "lowPower", &DeviceModel::actionPlansWorkMode, PlanSend::workMode, 1, 1, std::nullopt},
    {PlanType::aov, "aov", &DeviceModel::actionPlansWorkMode, PlanSend::workMode, 1, 1, std::nullopt},
    {PlanType::constantPower, "constantPower", &DeviceModel::actionPlansWorkMode, PlanSend::workMode, 1, 1, std::nullopt},
    {PlanType::continuousPower, "continuousPower", &DeviceModel::actionPlansWorkMode, PlanSend::workMode, 1, 1,
     std::nullopt},
    {PlanType::superPower, "superPower", &DeviceModel::actionPlansWorkMode, PlanSend::workMode, 1, 1, std::nullopt},
}};

constexpr std::array<std::pair<PlanType, int64_t>, 5> kModeTypes{{
    {PlanType::lowPower, 1},
    {PlanType::aov, 2},
    {PlanType::constantPower, 3},
    {PlanType::superPower, 4},
    {PlanType::continuousPower, 5},
}};

}  // namespace

const PlanTypeRow& planTypeRow(PlanType type) {
  for (const auto& row : kRows)
    if (row.type == type) return row;
  return kRows.front();
}

std::string planTypeText(PlanType type) { return "PlanType." + std::string(planTypeRow(type).name); }

bool isWorkModeType(PlanType type) { return planTypeRow(type).send == PlanSend::workMode; }

PlanList& planListOf(model::DeviceModel& device, PlanType type) { return device.*(planTypeRow(type).list); }

int64_t modeTypeOf(PlanType type) {
  for (const auto& [kind, mode] : kModeTypes)
    if (kind == type) return mode;
  return 1;
}

PlanType workModeTypeOf(std::optional<int64_t> modeType) {
  for (const auto& [kind, mode] : kModeTypes)
    if (modeType == mode) return kind;
  return PlanType::lowPower;
}

std::vector<model::PlanModel> plansOf(const PlanList& list) {
  std::vector<model::PlanModel> copy;
  for (const auto& plan : list.value())
    if (plan) copy.push_back(*plan);
  return copy;
}

model::IntList padToSlots(model::IntList words) {
  while (words.size() < kPlanSlots) words.push_back(-1);
  return words;
}

QCoro::Task<bool> sendPlanSlots(model::IDeviceSettingProvider& settings, model::ModelPtr device, PlanType type,
                                model::IntList words, int64_t value) {
  const PlanTypeRow& row = planTypeRow(type);
  switch (row.send) {
    case PlanSend::motionAlarm: co_return co_await settings.setMotionAlarmPlan(device, words, value);
    case PlanSend::privacy: co_return co_await settings.setPrivacyPlan(device, words, value);
    case PlanSend::record: co_return co_await settings.setReocrdPlan(device, words, value);
    case PlanSend::recordMotion: co_return co_await settings.setDetectionReocrdPlan(device, words, value);
    case PlanSend::ai: {
      model::JsonList plans(words.begin(), words.end());
      co_return co_await settings.setAiMotionAlarmPlan(device, *row.aiType, plans, value);
    }
    case PlanSend::workMode:
    case PlanSend::none: co_return false;
  }
  co_return false;
}

std::vector<model::DeviceModel::Ptr<model::PlanModel>> pointersOf(const std::vector<model::PlanModel>& plans) {
  std::vector<model::DeviceModel::Ptr<model::PlanModel>> list;
  for (const auto& plan : plans) list.push_back(std::make_shared<model::PlanModel>(plan));
  return list;
}

bool holdsOpenedPlan(const std::vector<model::PlanModel>& list, size_t index, const std::optional<model::PlanModel>& opened) {
  return opened && index < list.size() && list[index].sum == opened->sum;
}

}  // namespace pages::plans
