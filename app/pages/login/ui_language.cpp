/*
 * Answers afresh on each call, with the app's own locale taking precedence over the system's.
 */
#include "pages/login/ui_language.h"

#include <QLocale>

#include "translations/app_translation_service.h"
#include "translations/ui_locale.h"

namespace pages {

bool uiIsChinese() {
  if (const auto locale = shell::AppTranslationService::currentLocale())
    return QString::fromStdString(shell::canonicalLanguage(locale->language)).toLower().startsWith(QStringLiteral("zh"));
  // A system name of zh_CN is cut to zh and matches.
  return QLocale::system().name().section(QLatin1Char('_'), 0, 0).toLower().startsWith(QStringLiteral("zh"));
}

}  // namespace pages
