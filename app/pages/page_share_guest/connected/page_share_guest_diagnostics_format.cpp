/*
 * Turns optional statistics into short display strings, giving one shared placeholder for whatever
 * is absent or unusable, so callers need no checks of their own.
 */
#include "pages/page_share_guest/connected/page_share_guest_diagnostics_format.h"

#include <cmath>

namespace pages {
namespace {

const QString kAbsent = QStringLiteral("--");
constexpr int64_t kMegabyte = 1048576;

}  // namespace

QString formatDiagnosticInt(std::optional<int64_t> value) { return value ? QString::number(*value) : kAbsent; }

QString formatDiagnosticDouble(std::optional<double> value, const QString& unit) {
  if (!value || !std::isfinite(*value)) return kAbsent;
  return QString::number(*value, 'f', 1) + QLatin1Char(' ') + unit;
}

QString formatDiagnosticBytes(std::optional<int64_t> bytes) {
  if (!bytes) return kAbsent;
  // 1536 bytes give "1.5 KB". The unit is chosen before rounding, so 1048575 bytes still read
  // "1024.0 KB" and one byte more reads "1.0 MB".
  if (*bytes < kMegabyte) return QString::number(double(*bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
  return QString::number(double(*bytes) / double(kMegabyte), 'f', 1) + QStringLiteral(" MB");
}

QString formatDiagnosticTime(const std::optional<QDateTime>& time) {
  if (!time || !time->isValid()) return kAbsent;
  return time->toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace pages
