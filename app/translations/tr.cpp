/*
 * Bridges Qt's strings and the translation service, which works in std::string: parameter values
 * are converted to UTF-8 on the way in, and the translated text comes back as a QString.
 */
#include "translations/tr.h"

#include "translations/app_translation_service.h"

namespace shell {

QString trKey(std::string_view key) { return QString::fromStdString(AppTranslationService::translate(key)); }

QString trParams(std::string_view key, std::initializer_list<std::pair<std::string_view, QString>> params) {
  AppTranslationService::Params converted;
  converted.reserve(params.size());
  for (const auto& [name, value] : params) converted.emplace_back(std::string(name), value.toStdString());
  return QString::fromStdString(AppTranslationService::translate(key, converted));
}

}  // namespace shell
