#include "pages/app_device_plan_common/work_mode_plan_utils.h"

#include <QStringList>
#include <algorithm>

#include "pages/login/ui_language.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace pages::plans::WorkModePlanUtils {

namespace {

bool hasRecordButton(const model::DeviceModel& device) { return device.startOrStopRecordStatus.value().has_value(); }

QString constantPowerTitle(const model::DeviceModel& device) {
  if (hasRecordButton(device)) return shell::trKey("持续工作模式");
  return shell::trKey(uiIsChinese() ? "常电模式" : "智能睡眠模式");
}

// clang-format off
constexpr const char* kAovLevelsDescription = shell::trNoop("AOV模式（Always-on Video),设备会按设置的时间间隔，主动进行唤醒录像。电池电量高于@high%时，执行AOV录像模式；电量降低于@low%时，自动进入省电模式(触发才录像)；再次充电到@high%以上后，恢复AOV录像模式。");
// clang-format on

QString aovDescription(const model::DeviceModel& device) {
  if (device.currentSystemVer.value().value_or("").rfind("63.27.405", 0) == 0)
    return shell::trKey("AOV模式（Always-on Video),设备会按设置的时间间隔，主动进行唤醒录像。");
  const auto [high, low] = aovLevels(device.aovLpcThreshold.value());
  return QString::fromStdString(shell::AppTranslationService::translate(
      kAovLevelsDescription,
      {{"high", std::to_string(high)}, {"low", std::to_string(low)}}));
}

WorkModePlanOption optionOf(PlanType type, const model::DeviceModel& device) {
  switch (type) {
    case PlanType::aov: return {type, shell::trKey("AOV模式"), aovDescription(device)};
    case PlanType::constantPower:
      return {type, constantPowerTitle(device),
              hasRecordButton(device)
                  ? shell::trKey("摄像机默认开启录像，通过按录像按键暂停录像，APP可以随时查看现场，该模式耗电较快。电量降低至10%以下设备关机。")
                  : shell::trKey("电池电量高于40%时，一直连续录像；电量降低于30%时，自动进入省电模式(触发才录像)；再次充电到40%以上后，恢复连续录像。")};
    case PlanType::continuousPower:
      return {type, shell::trKey("持续工作模式"), shell::trKey("设备不睡眠，一直工作，电池很快就会消耗完。")};
    case PlanType::superPower:
      return {type, shell::trKey("超级省电模式"),
              shell::trKey("摄像机处于超级省电模式，只有运动侦测才会唤醒设备，App无法唤醒设备。此模式电池电力消耗最少。")};
    default:
      return {PlanType::lowPower, modeName(PlanType::lowPower, device),
              hasRecordButton(device)
                  ? shell::trKey("摄像机默认开启录像，通过按录像按键设备进入休眠，APP可以远程唤醒设备查看现场，电池电力消耗极少。")
                  : shell::trKey("摄像机平时处于省电模式，可以通过运动侦测或者App唤醒设备，电池电力消耗较少。")};
  }
}

std::vector<PlanType> offeredTypes(const model::DeviceModel& device) {
  std::vector<PlanType> types;
  if (const auto v2 = device.supportWorkModeV2; v2 && *v2 > 0) {
    if (*v2 & 0x1) types.push_back(PlanType::lowPower);
    if (*v2 & 0x10) types.push_back(PlanType::aov);
    if (*v2 & 0x8) types.push_back(PlanType::constantPower);
    return types;
  }
  const bool aov = device.aovModeEnable.value().has_value();
  const auto bits = device.supportNewLowPower.value();
  if (!bits) {
    types.push_back(PlanType::lowPower);
    if (aov) types.push_back(PlanType::aov);
    if (device.supportSmartElectricitySleep.value() == 1) types.push_back(PlanType::constantPower);
    const auto low = device.supportLowPower.value();
    if (low != 7 && low != 8) types.push_back(PlanType::continuousPower);
    if (device.isSupportDeepLowPower.value() == true) types.push_back(PlanType::superPower);
    return types;
  }
  if (*bits & 0x1) types.push_back(PlanType::lowPower);
  if (aov) types.push_back(PlanType::aov);
  if (*bits & 0x8) types.push_back(PlanType::constantPower);
  if (*bits & 0x2) types.push_back(PlanType::continuousPower);
  if (*bits & 0x4) types.push_back(PlanType::superPower);
  return types;
}

// "HH:mm" as minutes; none unless it has exactly two parts.
std::optional<int64_t> minutesOf(const std::string& time) {
  const QStringList parts = QString::fromStdString(time).split(QLatin1Char(':'));
  if (parts.size() != 2) return std::nullopt;
  return int64_t{parts.first().toInt()} * 60 + parts.last().toInt();
}

bool sharesWeekday(const model::PlanModel& plan, const std::vector<int64_t>& weekdays) {
  const QStringList parts = QString::fromStdString(plan.weekData).split(QLatin1Char(','));
  return std::any_of(weekdays.begin(), weekdays.end(),
                     [&](int64_t day) { return parts.contains(QString::number(day)); });
}

// Whether a plan `keep` takes, other than the edited one and sharing a weekday with
// `span`, overlaps it; spans that only touch overlap too.
template <typename Keep>
bool overlaps(const std::vector<model::PlanModel>& plans, const WorkModeSpan& span, std::optional<size_t> editedIndex,
              Keep keep) {
  for (size_t i = 0; i < plans.size(); ++i) {
    const model::PlanModel& plan = plans[i];
    if (i == editedIndex || !keep(plan) || !sharesWeekday(plan, span.weekdays)) continue;
    const auto s = minutesOf(plan.startTime);
    const auto e = minutesOf(plan.endTime);
    if (s && e && span.end >= *s && *e >= span.start) return true;
  }
  return false;
}

}  // namespace

std::vector<WorkModePlanOption> modeOptions(const model::DeviceModel& device) {
  std::vector<WorkModePlanOption> options;
  for (PlanType type : offeredTypes(device)) options.push_back(optionOf(type, device));
  return options;
}

QString modeName(PlanType type, const model::DeviceModel& device) {
  switch (type) {
    case PlanType::aov: return shell::trKey("AOV模式");
    case PlanType::constantPower: return constantPowerTitle(device);
    case PlanType::superPower: return shell::trKey("超级省电模式");
    case PlanType::continuousPower: return shell::trKey("持续工作模式");
    default: return shell::trKey(hasRecordButton(device) ? "超长待机模式" : "省电模式");
  }
}

std::pair<int64_t, int64_t> aovLevels(int64_t threshold) {
  if (threshold == 0) return {40, 30};
  return {threshold, threshold >= 10 ? threshold - 10 : 0};
}

int selectedAovIndex(const model::DeviceModel& device, std::optional<int64_t> interval) {
  const auto& list = device.aovIntervalList;
  if (list.empty() || !interval) return 0;
  const auto it = std::find(list.begin(), list.end(), std::to_string(*interval));
  return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

int64_t selectedAovInterval(const model::DeviceModel& device, int index) {
  const auto& list = device.aovIntervalList;
  if (list.empty()) return 5;
  if (index < 0 || static_cast<size_t>(index) >= list.size()) index = 0;
  bool ok = false;
  const int64_t value = QString::fromStdString(list[static_cast<size_t>(index)]).toLongLong(&ok);
  return ok ? value : 5;
}

WorkModePlanPayload buildPayload(const std::vector<model::PlanModel>& plans) {
  WorkModePlanPayload payload;
  for (const model::PlanModel& plan : plans) {
    payload.records.push_back(plan.sum.value_or(-1));
    payload.modeTypes.push_back(plan.modeType.value_or(1));
    payload.wakeIntervals.push_back(plan.wakeInterval.value_or(0));
  }
  payload.records = padToSlots(std::move(payload.records));
  payload.modeTypes = padToSlots(std::move(payload.modeTypes));
  payload.wakeIntervals = padToSlots(std::move(payload.wakeIntervals));
  return payload;
}

bool overlapsOtherMode(const std::vector<model::PlanModel>& plans, const WorkModeSpan& span,
                       std::optional<size_t> editedIndex) {
  return overlaps(plans, span, editedIndex, [&](const model::PlanModel& p) { return p.modeType != span.modeType; });
}

bool overlapsAovWithOtherInterval(const std::vector<model::PlanModel>& plans, const WorkModeSpan& span,
                                  std::optional<size_t> editedIndex) {
  return overlaps(plans, span, editedIndex, [&](const model::PlanModel& p) {
    return p.modeType == span.modeType && p.wakeInterval != span.interval;
  });
}

}  // namespace pages::plans::WorkModePlanUtils
