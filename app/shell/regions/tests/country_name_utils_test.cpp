#include <gtest/gtest.h>

#include "shell/regions/country_name_utils.h"
#include "translations/app_translation_service.h"

namespace shell {
namespace country_names_test {

// Sets the UI locale for the life of the object.
struct ScopedUiLocale {
  std::optional<UiLocale> previous = AppTranslationService::currentLocale();
  explicit ScopedUiLocale(std::optional<UiLocale> locale) { AppTranslationService::setCurrentLocale(std::move(locale)); }
  ~ScopedUiLocale() { AppTranslationService::setCurrentLocale(previous); }
};

PhoneCountryCodeDataListdata entry(std::optional<QString> code, QString name, std::optional<QString> alpha2) {
  return {std::move(code), std::move(name), 1, QStringLiteral("g"), std::move(alpha2), QStringLiteral("+1")};
}

const std::vector<PhoneCountryCodeData> kRegions{
    {{entry(QStringLiteral("276"), QStringLiteral("德国"), QStringLiteral("de")),
      entry(QStringLiteral("158"), QStringLiteral("中国台湾"), std::nullopt)},
     QStringLiteral("D")},
    {{entry(QStringLiteral("999"), QStringLiteral("火星"), std::nullopt),
      entry(QStringLiteral("36"), QStringLiteral("澳大利亚"), std::nullopt)},
     QStringLiteral("H")},
};

TEST(CountryNameUtils, EnglishNamesAndGroupsOutsideChinese) {
  ScopedUiLocale english(UiLocale{"en", "", ""});
  EXPECT_TRUE(CountryNameUtils::shouldUseEnglishCountryName());
  const auto groups = CountryNameUtils::normalizeRegionDataForDisplay(kRegions);
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].name, "#");
  EXPECT_EQ(groups[0].listData.at(0).name, "火星") << "no English form, no translation";
  EXPECT_EQ(groups[1].name, "A");
  EXPECT_EQ(groups[1].listData.at(0).name, "Australia") << "a code without its leading zero";
  EXPECT_EQ(groups[2].name, "G");
  EXPECT_EQ(groups[2].listData.at(0).name, "Germany");
  EXPECT_EQ(groups[2].listData.at(0).city_code, "de") << "the other fields are kept";
  EXPECT_EQ(groups[3].name, "T");
  EXPECT_EQ(groups[3].listData.at(0).name, "Taiwan");
}

TEST(CountryNameUtils, ChineseUiKeepsTheList) {
  ScopedUiLocale chinese(UiLocale{"zh", "Hans", "CN"});
  EXPECT_FALSE(CountryNameUtils::shouldUseEnglishCountryName());
  EXPECT_EQ(CountryNameUtils::normalizeRegionDataForDisplay(kRegions), kRegions);
  EXPECT_EQ(CountryNameUtils::selectedDisplayName(kRegions, QStringLiteral("德国"), QStringLiteral("276")), "德国");
}

TEST(CountryNameUtils, LookUps) {
  ScopedUiLocale none(std::nullopt);
  struct Case {
    std::optional<QString> alpha2;
    std::optional<QString> numeric;
    std::optional<QString> name;
  };
  const std::vector<Case> cases{
      {QStringLiteral(" gb "), std::nullopt, QStringLiteral("United Kingdom")},
      {QStringLiteral("zz"), QStringLiteral("840"), QStringLiteral("United States")},
      {std::nullopt, QStringLiteral(" 158 "), QStringLiteral("Taiwan")},
      {std::nullopt, QStringLiteral("4"), std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CountryNameUtils::englishNameOf(c.alpha2, c.numeric), c.name);
  EXPECT_EQ(CountryNameUtils::alpha2CodeOfNumericCode(kRegions, QStringLiteral("276")), "de");
  EXPECT_FALSE(CountryNameUtils::alpha2CodeOfNumericCode(kRegions, QString()));
  EXPECT_FALSE(CountryNameUtils::alpha2CodeOfNumericCode(kRegions, QStringLiteral("158"))) << "no alpha-2 code";
  EXPECT_EQ(CountryNameUtils::selectedDisplayName(kRegions, QStringLiteral("德国"), QStringLiteral("276")), "Germany");
  EXPECT_EQ(CountryNameUtils::displayName(std::nullopt, std::nullopt, std::nullopt), "") << "a missing name is empty";
}

}  // namespace country_names_test
}  // namespace shell
