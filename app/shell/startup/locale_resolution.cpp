/*
 * Chooses the UI locale from the device locale, the stored language code and the account's list of
 * unsupported languages. resolveUiLocale gathers these, lets decideUiLocale judge them from its
 * arguments alone, and then stores and applies the outcome. The device's candidates matter only
 * while no code is stored. English stands in both for an unsupported language and for an empty
 * candidate list, but only the first case asks for "en" to be stored.
 */
#include "shell/startup/locale_resolution.h"

#include <QString>
#include <algorithm>

#include "core/service_locator.h"
#include "platform/user_manager.h"
#include "shell/startup/console.h"
#include "shell/startup/language_provider.h"
#include "shell/startup/startup_locale.h"
#include "translations/app_translation_service.h"

namespace shell {
namespace {

constexpr const char* kUnsupportedLanguagesKey = "unSupport";
const UiLocale kEnglish{"en", "", ""};

// Applies a filter only if something passes it, so a list that had entries is never emptied. A
// device with zh, Hant and TW is narrowed by script to zh Hant HK; no entry left has the country
// TW, so zh Hant HK stays.
template <typename Keep>
void narrow(std::vector<UiLocale>& candidates, Keep keep) {
  std::vector<UiLocale> kept;
  std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(kept), keep);
  if (!kept.empty()) candidates = std::move(kept);
}

QString describe(const std::optional<UiLocale>& locale) {
  return locale ? QString::fromStdString(localeText(*locale)) : QStringLiteral("none");
}

}  // namespace

// The order carries meaning, because decideUiLocale takes the first candidate. Bare "zh" comes
// before its variants, so a zh device without script or country gets bare "zh".
const std::vector<UiLocale>& supportedLocales() {
  static const std::vector<UiLocale> locales{
      {"zh", "", ""},   {"zh", "Hans", "CN"}, {"zh", "Hant", "HK"}, {"zh", "", "CN"}, {"zh", "", "TW"},
      {"zh", "", "HK"}, {"en", "", ""},       {"ja", "", ""},       {"ko", "", ""},   {"es", "", ""},
      {"it", "", ""},   {"fr", "", ""},       {"de", "", ""},       {"ru", "", ""},   {"pl", "", ""},
      {"pt", "", ""},   {"th", "", ""},       {"vi", "", ""},       {"hu", "", ""},   {"tr", "", ""},
      {"id", "", ""},   {"fa", "", ""},       {"bg", "", ""},       {"ar", "", ""},   {"el", "", ""}};
  return locales;
}

std::vector<UiLocale> localeCandidates(const UiLocale& device, const std::vector<UiLocale>& supported) {
  const std::string language = canonicalLanguage(device.language);
  std::vector<UiLocale> candidates;
  // Language and country are compared in canonical form on both sides, the script exactly as
  // written. A language without a supported entry gives an empty list.
  std::copy_if(supported.begin(), supported.end(), std::back_inserter(candidates),
               [&](const UiLocale& l) { return canonicalLanguage(l.language) == language; });
  if (!device.script.empty()) narrow(candidates, [&](const UiLocale& l) { return l.script == device.script; });
  if (!device.country.empty()) {
    const std::string country = canonicalCountry(device.country);
    narrow(candidates, [&](const UiLocale& l) { return canonicalCountry(l.country) == country; });
  }
  return candidates;
}

// {"zh","","TW"} gives "zh_TW": an empty part adds no separator. The codes are used as they are,
// not made canonical.
std::string localeText(const UiLocale& locale) {
  std::string text = locale.language;
  for (const std::string* part : {&locale.script, &locale.country}) {
    if (!part->empty()) text += "_" + *part;
  }
  return text;
}

LocaleDecision decideUiLocale(const std::optional<std::string>& storedCode, const std::vector<UiLocale>& candidates,
                              const std::vector<std::string>& unsupported) {
  // A blank entry would match every code; it names no language.
  auto isUnsupported = [&](auto&& matches) {
    return std::any_of(unsupported.begin(), unsupported.end(),
                       [&](const std::string& entry) { return !entry.empty() && matches(entry); });
  };
  if (!storedCode) {
    const UiLocale chosen = candidates.empty() ? kEnglish : candidates.front();
    // Here an entry must equal the whole text: the entry "zh" does not reject the candidate
    // "zh_TW".
    if (isUnsupported([&](const std::string& entry) { return entry == localeText(chosen); }))
      return {kEnglish, true};
    return {chosen, false};
  }
  const QStringList parts = QString::fromStdString(*storedCode).split(QLatin1Char(','));
  // "a,b,c" has three parts and gives no locale, with nothing to store.
  if (parts.size() > 2) return {std::nullopt, false};
  // Returns before the list of unsupported languages is consulted, so that list has no effect on a
  // two-part code.
  if (parts.size() == 2) return {buildLocaleFromLanguageCode(*storedCode), false};
  // Here the entry only has to occur within the stored code, unlike the exact match above. The
  // entry "zh_TW" does not reject the stored code "zh", because the search does not run the other
  // way.
  if (isUnsupported([&](const std::string& entry) { return storedCode->find(entry) != std::string::npos; }))
    return {kEnglish, true};
  // A stored "zh" becomes zh Hans CN, whereas bare "zh" taken from the candidates stays without
  // script and country.
  if (*storedCode == "zh") return {UiLocale{"zh", "Hans", "CN"}, false};
  return {UiLocale{*storedCode, "", ""}, false};
}

void resolveUiLocale(const UiLocale& device) {
  const std::vector<UiLocale> candidates = localeCandidates(device, supportedLocales());
  ILanguageProvider* provider = core::tryFind<ILanguageProvider>();
  // Without a registered provider the code counts as not stored, so the device's candidates
  // decide.
  const std::optional<std::string> stored = provider ? provider->getCurrentLanguageCode() : std::nullopt;
  const std::vector<std::string> unsupported =
      platform::UserManager::getInstance().getCustomLan(kUnsupportedLanguagesKey);
  consolePrint(QStringLiteral("locale resolution: device=") + describe(device) + QStringLiteral(" candidates=") +
               QString::number(candidates.size()) + QStringLiteral(" stored=") +
               QString::fromStdString(stored.value_or("none")));

  const LocaleDecision decision = decideUiLocale(stored, candidates, unsupported);
  // Replaces the unsupported code, so the next resolution finds "en" stored and no longer looks at
  // the device's candidates.
  if (decision.storeEnglish && provider) provider->setCurrentLanguageCode(std::string("en"));
  AppTranslationService::setCurrentLocale(decision.locale);
  // Prints the service's locale beside the decision, since the decision may be none.
  consolePrint(QStringLiteral("locale resolution: decided=") + describe(decision.locale) +
               QStringLiteral(" ui locale=") + describe(AppTranslationService::currentLocale()));
}

}  // namespace shell
