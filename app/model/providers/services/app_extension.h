// Small extensions of the provider package on date-times, integers and HTTP answers.
#pragma once

#include <QDateTime>
#include <string>

#include "cloud_api/http/http_types.h"

namespace model::services::app_extension {

// "yyyy-MM-dd HH:mm:ss": the standard text form without fractions.
std::string toShortString(const QDateTime& moment);
// Year, month and day equal, each read in its own time zone.
bool isSameDay(const QDateTime& a, const QDateTime& b);
// Local midnight of the same year, month and day.
QDateTime dateOnly(const QDateTime& moment);
// The decimal text padded on the left with "0" up to `width`.
std::string toStringDigits(int64_t value, int width);
// The answer was served by the main API's POST response cache.
bool useCache(const cloud_api::http::HttpResponse& response);

}  // namespace model::services::app_extension
