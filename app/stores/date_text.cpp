/*
 * Turns stored text into Qt date and time values by trying a fixed list of formats until one is
 * valid, and measures the day distance between two moments. Text that matches no format comes back
 * as none, so callers must treat unreadable text like a missing value.
 */
#include "stores/date_text.h"

#include <QString>
#include <array>

namespace stores {

std::optional<QDateTime> parseDateTimeText(std::string_view text) {
  const QString trimmed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
  if (parsed.isValid()) return parsed;
  static const std::array<const char*, 3> kFormats = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"};
  for (const char* format : kFormats) {
    parsed = QDateTime::fromString(trimmed, QString::fromLatin1(format));
    if (parsed.isValid()) return parsed;
  }
  return std::nullopt;
}

std::optional<QTime> parseTimeOfDay(std::string_view text) {
  const QString trimmed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
  // The last format admits a single-digit hour, such as "7:05".
  for (const char* format : {"HH:mm:ss", "HH:mm", "H:mm"}) {
    const QTime time = QTime::fromString(trimmed, QString::fromLatin1(format));
    if (time.isValid()) return time;
  }
  return std::nullopt;
}

int64_t wholeDaysBetween(const QDateTime& from, const QDateTime& to) {
  const QDateTime start = from.toLocalTime();
  const QDateTime end = to.toLocalTime();
  int64_t days = start.date().daysTo(end.date());
  // The calendar difference counts a day that is not yet full, so it is taken back. From Monday
  // 18:00 to Wednesday 09:00 the dates differ by 2, but Monday plus 2 days is Wednesday 18:00,
  // past the end, which leaves 1. The next line mirrors this for negative spans.
  if (days > 0 && start.addDays(days) > end) --days;
  if (days < 0 && start.addDays(days) < end) ++days;
  return days;
}

}  // namespace stores
