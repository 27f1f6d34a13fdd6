#include "pages/app_device_plan_common/plan_form.h"

#include <QStringList>
#include <algorithm>

namespace pages::plans {

namespace {

std::pair<int, int> hourAndMinute(const std::string& time) {
  const QStringList parts = QString::fromStdString(time).split(QLatin1Char(':'));
  return {parts.value(0).toInt(), parts.value(1).toInt()};
}

}  // namespace

PlanTimes timesOf(const model::PlanModel& plan) {
  const auto [startHour, startMinute] = hourAndMinute(plan.startTime);
  const auto [endHour, endMinute] = hourAndMinute(plan.endTime);
  return {startHour, startMinute, endHour, endMinute};
}

std::vector<QString> weekLabelsOf(const model::PlanModel& plan, const std::vector<QString>& normalWeeks) {
  std::vector<QString> labels;
  for (const QString& day : QString::fromStdString(plan.weekData).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const int n = day.toInt();
    if (n == 7) labels.push_back(normalWeeks[0]);
    else if (n >= 1 && n <= 6) labels.push_back(normalWeeks[static_cast<size_t>(n)]);
  }
  return labels;
}

std::vector<int64_t> weekdayNumbersOf(const std::vector<QString>& chosen, const std::vector<QString>& normalWeeks) {
  std::vector<int64_t> days;
  for (const QString& label : chosen) {
    const auto it = std::find(normalWeeks.begin(), normalWeeks.end(), label);
    if (it == normalWeeks.end()) continue;
    const auto index = it - normalWeeks.begin();
    days.push_back(index == 0 ? 7 : index);
  }
  return days;
}

void toggleLabel(core::RxList<QString>& chosen, const QString& label) {
  const auto& labels = chosen.value();
  const auto it = std::find(labels.begin(), labels.end(), label);
  if (it == labels.end()) chosen.add(label);
  else chosen.removeAt(static_cast<size_t>(it - labels.begin()));
}

}  // namespace pages::plans
