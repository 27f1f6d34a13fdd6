#include "services/tray/tray_icon_table.h"

#include <QDir>
#include <QFileInfo>

namespace services {

const std::vector<TrayIconRow>& trayIconTable() {
  using Locale = TrayIconRow::Locale;
  static const std::vector<TrayIconRow> table = {
      {"Corvane Durud", Locale::chinese,
       {"../../Assets/DesktopShortcut.ico", "windows/runner/resources/logo_corvane.ico"},
       "windows/runner/resources/logo_corvane.ico"},
      {"Corvane Durud", Locale::other,
       {"../../Assets/DesktopShortcut.en.ico", "windows/runner/resources/logo_corvane_en.ico"},
       "windows/runner/resources/logo_corvane_en.ico"},
      {"Pexo", Locale::any, {"../../Assets/DesktopShortcut.ico", "windows/runner/resources/pexo.ico"},
       "windows/runner/resources/pexo.ico"},
      {"Tebrano", Locale::any, {"../../tebrano.ico", "icons/tebrano/tebrano.ico"}, "icons/tebrano/tebrano.ico"},
      {"Faldor", Locale::any, {"icons/faldor/faldor.ico"}, nullptr},
      {"Zelmora", Locale::any, {"../../zelmora.ico", "windows/runner/resources/zelmora.ico"},
       "windows/runner/resources/zelmora.ico"},
      {"", Locale::any,
       {"../../ic_logos3x.ico", "windows/runner/resources/logo_ruvo3x.ico", "windows/runner/resources/app_icon.ico"},
       "windows/runner/resources/app_icon.ico"},
  };
  return table;
}

std::string trayIconPath(const std::string& appName, bool chinese, const QString& assetFolder) {
  using Locale = TrayIconRow::Locale;
  for (const auto& row : trayIconTable()) {
    const bool edition = row.appName[0] == '\0' || appName == row.appName;
    const bool language = row.locale == Locale::any || (row.locale == Locale::chinese) == chinese;
    if (!edition || !language) continue;
    if (!row.fallback) return row.candidates.front();
    for (const char* candidate : row.candidates)
      if (QFileInfo(QDir(assetFolder).filePath(QString::fromUtf8(candidate))).isFile()) return candidate;
    return row.fallback;
  }
  return trayIconTable().back().fallback;
}

QString trayToolTip(const std::string& appName) {
  const QString name = QString::fromStdString(appName).trimmed();
  return name.isEmpty() || name == QLatin1String("Unknown") ? QStringLiteral("Corvane Durud") : name;
}

}  // namespace services
