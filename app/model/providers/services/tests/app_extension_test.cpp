// The provider package's extensions and the language code sent to the cloud.
#include <gtest/gtest.h>

#include "model/interface/i_language_provider.h"
#include "model/providers/services/app_extension.h"

namespace model::services {
namespace {

// The sample time is a second before midnight with 750 ms, which shows that milliseconds are cut,
// not rounded. Same day means same calendar date: the 18th at 00:00 is about a second away and
// differs, the 17th at 00:00 is almost a day away and matches. The digit count is a minimum, so
// 123 is not shortened to two.
TEST(AppExtensionTest, DatesAndDigits) {
  const QDateTime late(QDate(2026, 12, 17), QTime(23, 59, 58, 750));
  EXPECT_EQ(app_extension::toShortString(late), "2026-12-17 23:59:58");
  EXPECT_FALSE(app_extension::isSameDay(late, QDateTime(QDate(2026, 12, 18), QTime(0, 0))));
  EXPECT_TRUE(app_extension::isSameDay(late, QDateTime(QDate(2026, 12, 17), QTime(0, 0))));
  EXPECT_EQ(app_extension::dateOnly(late), QDateTime(QDate(2026, 12, 17), QTime(0, 0)));
  EXPECT_EQ(app_extension::toStringDigits(7, 2), "07");
  EXPECT_EQ(app_extension::toStringDigits(12, 2), "12");
  EXPECT_EQ(app_extension::toStringDigits(123, 2), "123");
}

TEST(AppExtensionTest, CachedAnswersCarryTheDataSource) {
  cloud_api::http::HttpResponse served;
  EXPECT_FALSE(app_extension::useCache(served));
  served.headers.push_back({"data-source", {"from_cache"}});
  EXPECT_TRUE(app_extension::useCache(served));
}

// For zh the country matters beside the script: Hans with SG gives zh_FT, Hans with CN gives zh.
// The old code iw becomes he, and no locale at all gives zh.
TEST(WebLanguageTest, ChineseScriptsAndCountriesAndDeprecatedCodes) {
  const struct {
    std::optional<shell::UiLocale> locale;
    const char* expected;
  } cases[] = {
      {shell::UiLocale{"zh", "Hans", "SG"}, "zh_FT"}, {shell::UiLocale{"zh", "Hans", "CN"}, "zh"},
      {shell::UiLocale{"zh", "", ""}, "zh"},         {shell::UiLocale{"zh", "Hant", ""}, "zh_FT"},
      {shell::UiLocale{"zh", "", "TW"}, "zh_FT"},    {shell::UiLocale{"iw", "", ""}, "he"},
      {shell::UiLocale{"en", "", "US"}, "en"},       {std::nullopt, "zh"},
  };
  for (const auto& c : cases) EXPECT_EQ(webLanguageFor(c.locale), c.expected);
}

}  // namespace
}  // namespace model::services
