/*
 * Formats and compares date-times, pads numbers and recognises cached HTTP answers, all without
 * state.
 */
#include "model/providers/services/app_extension.h"

#include "cloud_api/http/response_cache.h"

namespace model::services::app_extension {

std::string toShortString(const QDateTime& moment) {
  return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

bool isSameDay(const QDateTime& a, const QDateTime& b) { return a.date() == b.date(); }

// The date is read in the moment's own zone, then placed at local midnight: 23:30 UTC on 5 March
// gives local 5 March, even where it is already the 6th.
QDateTime dateOnly(const QDateTime& moment) { return QDateTime(moment.date(), QTime(0, 0), Qt::LocalTime); }

// 7 at width 2 gives "07"; 123 at width 2 stays "123", as nothing is cut.
std::string toStringDigits(int64_t value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  return text;
}

bool useCache(const cloud_api::http::HttpResponse& response) {
  return response.header(cloud_api::http::kDataSourceHeader) == std::string(cloud_api::http::kFromCache);
}

}  // namespace model::services::app_extension
