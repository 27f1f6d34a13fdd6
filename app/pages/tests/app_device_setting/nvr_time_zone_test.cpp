// The NVR time-zone texts and the selection sheets' opening offset.
#include <gtest/gtest.h>

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/nvr_time_zone_logic.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages::nvr_time_zone_test {
namespace {

QString titled(const char* offset, const char* zone) { return QString(offset) + shell::trKey(zone); }

// The zone cell for what the NVR reported: a code, or seconds west of UTC from a heart.
TEST(NvrTimeZoneRules, TheZoneCellShowsTheRowOfTheCodeOrItsBareOffset) {
  widgets::AppDeviceManageState manage;
  AppDeviceSettingState state{manage};
  NvrTimeZoneLogic logic{state};
  auto host = std::make_shared<model::DeviceModel>("N", nullptr);
  manage.deviceModel.set(std::make_shared<model::DeviceDesktop>(host));
  const std::pair<std::optional<int64_t>, QString> rows[] = {
      {0, titled("(GMT-12:00)", "Pacific/Kwajalein")},   // 0 is twelve hours west, not UTC
      {720, titled("(GMT+0:00)", "Europe/London")},
      {1200, titled("(GMT+8:00)", "Asia/Shanghai")},
      {1065, titled("(GMT+5:45)", "Asia/Katmandu")},
      {450, titled("(GMT-4:30)", "America/Caracas")},
      {-28800, titled("(GMT+8:00)", "Asia/Shanghai")},  // a heart's seconds west
      {18000, titled("(GMT-5:00)", "America/Bogota")},
      {1230, "GMT+8:30"},                                 // no row has it
      {std::nullopt, "--"},
  };
  for (const auto& [reported, shown] : rows) {
    host->nvrTimeZone.set(reported);
    EXPECT_EQ(logic.currentTimeZoneText(), shown) << reported.value_or(-1);
  }
  EXPECT_EQ(normalizeNvrSettingTimezone(1501), std::optional<int>(695)) << "1501 s west rounds to 25 min west";
  EXPECT_EQ(normalizeNvrSettingTimezone(-30), std::optional<int>(721)) << "half a minute rounds away from zero";

  const auto items = timezoneItems();
  ASSERT_EQ(items.size(), 34u);
  EXPECT_EQ(items.front().name, "Europe/London");
  EXPECT_EQ(items[20].name, "Pacific/Kwajalein");
  EXPECT_EQ(timezoneIndexOf(items, 1200), std::optional<size_t>(13));
  EXPECT_EQ(timezoneIndexOf(items, 1230), std::nullopt);
}

// A right-to-left name: the offset is isolated as a left-to-right run, so its closing
// parenthesis is not drawn mirrored ("(GMT+0:00(") and the row reads as an Arabic line,
// the offset first. Left-to-right names get no isolate.
TEST(NvrTimeZoneRules, ARightToLeftZoneNameKeepsTheOffsetsParentheses) {
  struct LocaleBack {
    std::optional<shell::UiLocale> saved = shell::AppTranslationService::currentLocale();
    ~LocaleBack() { shell::AppTranslationService::setCurrentLocale(saved); }
  } localeBack;
  const NvrTimeZoneItem london{"Europe/London", 720};
  const QString isolated = QChar(0x2066) + QStringLiteral("(GMT+0:00)") + QChar(0x2069);
  for (const char* language : {"ar", "he", "fa"}) {
    shell::AppTranslationService::setCurrentLocale(shell::UiLocale{language, "", ""});
    const QString name = shell::trKey("Europe/London");
    ASSERT_TRUE(name.isRightToLeft()) << language;
    EXPECT_EQ(formatTimezoneTitle(london), isolated + name) << language;
  }
  for (const char* language : {"de", "ja", "en"}) {
    shell::AppTranslationService::setCurrentLocale(shell::UiLocale{language, "", ""});
    EXPECT_EQ(formatTimezoneTitle(london), "(GMT+0:00)" + shell::trKey("Europe/London")) << language;
  }
}

TEST(NvrTimeZoneRules, ASheetOpensWithTheMarkedRowInTheMiddle) {
  struct Case {
    int count;
    int selected;
    double height;
    double offset;
  } cases[] = {
      {34, 13, 420, 584.5},  // Asia/Shanghai in the zone sheet
      {34, 0, 420, 0},       // the first row
      {34, -1, 420, 0},      // none marked
      {34, 33, 420, 1553},   // the last row: the largest offset
      {14, 5, 300, 196.5},   // a channel sheet
      {3, 2, 300, 0},        // the rows fit
      {0, 2, 300, 0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(initialNvrSelectOffset(c.count, c.selected, c.height), c.offset) << c.count << " " << c.selected;
}

}  // namespace
}  // namespace pages::nvr_time_zone_test
