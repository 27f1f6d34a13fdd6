/*
 * Filters the cloud's JSON summary down to the days each requested device may show. For each
 * record, readDays asks the caller's callback for the device's window, then turns every entry into
 * a date and a count through dateOf and countOf and drops what lies outside the window. Malformed
 * records and entries are skipped one by one, so the rest of the answer still counts.
 */
#include "widgets/device_list/message_days.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace widgets::message_days {
namespace {

// Retention beyond this many days is no limit (and keeps the date in range).
constexpr int64_t kLongestRetentionDays = 1000000;

std::string upper(const std::string& text) { return QString::fromStdString(text).toUpper().toStdString(); }

}  // namespace

// 2.9 gives 2 and the text " 7 " gives 7, but the text "2.9" gives none because it is not a whole
// number.
std::optional<int64_t> countOf(const nlohmann::ordered_json& value) {
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // The cast to int64_t is undefined for NaN, infinity and values out of range; the bound lies
    // just below the type's limit of about 9.22e18.
    if (!std::isfinite(number) || std::fabs(number) >= 9.0e18) return std::nullopt;
    return static_cast<int64_t>(number);
  }
  if (value.is_string()) {
    bool ok = false;
    const qlonglong parsed = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok, 10);
    if (ok) return parsed;
  }
  return std::nullopt;
}

std::optional<QDateTime> dateOf(const nlohmann::ordered_json& value) {
  if (!value.is_string()) return std::nullopt;
  const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
  QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!parsed.isValid()) parsed = QDateTime::fromString(text, Qt::ISODate);
  if (!parsed.isValid()) {
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid()) parsed = day.startOfDay();
  }
  if (!parsed.isValid()) return std::nullopt;
  // A time with an offset may change its day here: 23:00 UTC on 5 March becomes 6 March in UTC+8.
  return parsed.toLocalTime();
}

void readDays(const nlohmann::ordered_json& data, const std::set<std::string>& ids, const QDateTime& today,
              const WindowOf& windowOf, DaysByDevice& result) {
  for (const auto& id : ids) result.try_emplace(id);
  if (!data.is_array()) return;
  for (const auto& device : data) {
    if (!device.is_object()) continue;
    const auto did = device.find("did");
    const auto summary = device.find("summary");
    if (did == device.end() || !did->is_string() || summary == device.end() || !summary->is_array()) continue;
    const std::string key = upper(did->get<std::string>());
    if (!ids.contains(key)) continue;
    const auto window = windowOf(key);
    if (!window) continue;
    const QDateTime startDay = window->startDay.startOfDay();
    // The limit itself is excluded below: with 7 valid days and today 10 March it is 3 March, so 4
    // to 10 March remain. Clamping before the negation also keeps the smallest int64_t from
    // overflowing.
    const QDateTime keptFrom = today.addDays(-std::clamp(window->validDays, -kLongestRetentionDays, kLongestRetentionDays));
    const QDateTime tomorrow = today.addDays(1);
    DateList days;
    for (const auto& entry : *summary) {
      if (!entry.is_object()) continue;
      const auto date = entry.find("date");
      const auto count = entry.find("count");
      if (date == entry.end() || !date->is_string()) continue;
      const auto day = dateOf(*date);
      const auto number = count == entry.end() ? std::nullopt : countOf(*count);
      if (!day || !number || *number < 1) continue;
      // Days are calendar days: a day of 23 or 25 hours is still one day.
      if (*day >= tomorrow) continue;
      if (*day <= keptFrom) continue;
      // An update at 15:00 on 3 March keeps 3 March; one at 00:00 on 4 March or later drops it.
      if (window->updateTime && *window->updateTime >= day->addDays(1)) continue;
      if (*day < startDay) continue;
      if (std::find(days.begin(), days.end(), *day) != days.end()) continue;
      days.push_back(*day);
    }
    std::sort(days.begin(), days.end(), std::greater<>());
    // A later record with the same id replaces this list; the two are not merged.
    result[key] = std::move(days);
  }
}

}  // namespace widgets::message_days
