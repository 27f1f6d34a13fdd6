#include "shell/regions/country_name_utils.h"

#include <map>
#include <string_view>

#include "translations/app_translation_service.h"
#include "translations/ui_locale.h"

namespace shell {
namespace {

struct NameRow {
  std::string_view code;
  const char* name;
};

constexpr NameRow kAlpha2Names[] = {
#define COUNTRY_ALPHA2(code, name) {code, name},
#include "shell/regions/country_alpha2_names.def"
};

constexpr NameRow kNumericNames[] = {
#define COUNTRY_NUMERIC(code, name) {code, name},
#include "shell/regions/country_numeric_names.def"
};

template <size_t N>
std::optional<QString> lookUp(const NameRow (&table)[N], const QString& code) {
  const std::string key = code.toStdString();
  for (const NameRow& row : table)
    if (row.code == key) return QString::fromLatin1(row.name);
  return std::nullopt;
}

QString initialOf(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("#");
  const QChar first = trimmed.front().toUpper();
  return first >= QLatin1Char('A') && first <= QLatin1Char('Z') ? QString(first) : QStringLiteral("#");
}

}  // namespace

bool CountryNameUtils::shouldUseEnglishCountryName() {
  const auto locale = AppTranslationService::currentLocale();
  return !locale || canonicalLanguage(locale->language) != "zh";
}

std::optional<QString> CountryNameUtils::englishNameOf(const std::optional<QString>& alpha2,
                                                       const std::optional<QString>& numericCode) {
  const QString letters = alpha2.value_or(QString()).trimmed().toUpper();
  if (!letters.isEmpty()) {
    if (auto name = lookUp(kAlpha2Names, letters)) return name;
  }
  const QString digits = numericCode.value_or(QString()).trimmed();
  if (digits.isEmpty()) return std::nullopt;
  if (auto name = lookUp(kNumericNames, digits)) return name;
  // The table writes three digits ("036"); a code sent without its leading zeros is the same code.
  bool numeric = false;
  const int value = digits.toInt(&numeric);
  if (numeric && value >= 0 && value < 1000) return lookUp(kNumericNames, QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0')));
  return std::nullopt;
}

QString CountryNameUtils::displayName(const std::optional<QString>& alpha2, const std::optional<QString>& name,
                                      const std::optional<QString>& numericCode) {
  const QString given = name.value_or(QString());
  if (!shouldUseEnglishCountryName()) return given;
  if (auto english = englishNameOf(alpha2, numericCode)) return *english;
  return QString::fromStdString(AppTranslationService::translate(given.toStdString()));
}

std::optional<QString> CountryNameUtils::alpha2CodeOfNumericCode(const std::vector<PhoneCountryCodeData>& regions,
                                                                 const QString& numericCode) {
  if (numericCode.isEmpty()) return std::nullopt;
  for (const PhoneCountryCodeData& group : regions)
    for (const PhoneCountryCodeDataListdata& entry : group.listData)
      if (entry.code == numericCode && entry.city_code) return entry.city_code;
  return std::nullopt;
}

QString CountryNameUtils::selectedDisplayName(const std::vector<PhoneCountryCodeData>& regions, const QString& name,
                                              const QString& numericCode) {
  return displayName(alpha2CodeOfNumericCode(regions, numericCode), name, numericCode);
}

std::vector<PhoneCountryCodeData> CountryNameUtils::normalizeRegionDataForDisplay(
    const std::vector<PhoneCountryCodeData>& groups) {
  if (!shouldUseEnglishCountryName()) return groups;
  std::map<QString, std::vector<PhoneCountryCodeDataListdata>> byInitial;  // plain character order: "#" before "A"
  for (const PhoneCountryCodeData& group : groups) {
    for (const PhoneCountryCodeDataListdata& entry : group.listData) {
      PhoneCountryCodeDataListdata copy = entry;
      copy.name = displayName(entry.city_code, entry.name, entry.code);
      byInitial[initialOf(*copy.name)].push_back(std::move(copy));
    }
  }
  std::vector<PhoneCountryCodeData> result;
  for (auto& [initial, entries] : byInitial) result.push_back({std::move(entries), initial});
  return result;
}

}  // namespace shell
