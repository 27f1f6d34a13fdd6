// Which picture the tray shows, by edition (the package's app name) and language: a
// list of asset paths, the first whose file exists in the engine's asset folder wins,
// else the row's fallback; "Faldor" takes its one path untested.
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace services {

struct TrayIconRow {
  const char* appName;  // empty: any other edition
  enum class Locale { any, chinese, other } locale;
  std::vector<const char*> candidates;
  const char* fallback;  // null: the first candidate is used without a test
};

const std::vector<TrayIconRow>& trayIconTable();

// The asset path of the edition's tray icon, in the form the table gives it.
std::string trayIconPath(const std::string& appName, bool chinese, const QString& assetFolder);
// The tooltip: the trimmed app name; "Corvane Durud" when it is empty or "Unknown".
QString trayToolTip(const std::string& appName);

}  // namespace services
