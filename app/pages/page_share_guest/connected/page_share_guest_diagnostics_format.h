// How the media diagnostics panel writes its values: "--" for an absent value, integers
// in plain decimal, numbers with one decimal and their unit, byte counts in KB below
// 1048576 and in MB from there, and a sample's time of day.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace pages {

QString formatDiagnosticInt(std::optional<int64_t> value);
// "12.3 ms" for (12.34, "ms"); a number that is not finite counts as absent.
QString formatDiagnosticDouble(std::optional<double> value, const QString& unit);
QString formatDiagnosticBytes(std::optional<int64_t> bytes);
// Local time as "hh:mm:ss".
QString formatDiagnosticTime(const std::optional<QDateTime>& time);

}  // namespace pages
