#include "pages/app_device_plan_common/plan_cards.h"

#include <QStringList>

#include "translations/app_translation_service.h"

namespace pages::plans {

bool isShowNextDay(const model::PlanModel& plan) {
  const QStringList start = QString::fromStdString(plan.startTime).split(QLatin1Char(':'));
  const QStringList end = QString::fromStdString(plan.endTime).split(QLatin1Char(':'));
  if (start.size() != 2 || end.size() != 2) return false;
  const int startHour = start[0].toInt(), startMinute = start[1].toInt();
  const int endHour = end[0].toInt(), endMinute = end[1].toInt();
  return startHour > endHour || (startHour == endHour && startMinute >= endMinute);
}

bool isWeekChipLit(const std::string& weeksStr, const QString& chip, const std::string& languageCode) {
  const QString text = QString::fromStdString(weeksStr);
  if (weeksStr == shell::AppTranslationService::translate("每天")) return true;
  if (languageCode == "ko") return text.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(chip);
  return text.contains(chip);
}

}  // namespace pages::plans
