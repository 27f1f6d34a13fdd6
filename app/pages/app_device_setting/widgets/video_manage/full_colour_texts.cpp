/*
 * Turns hours and timing values into the display texts of timed full colour and picks the tips
 * picture. The period texts share one formatter, so the next-day rule is the same in all of them.
 */
#include "pages/app_device_setting/widgets/video_manage/full_colour_texts.h"

#include "translations/tr.h"

namespace pages {

namespace {

// Pads with a zero to two places when asked: 8 becomes "08", otherwise "8".
QString hour(int64_t value, bool twoDigits) {
  return twoDigits ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')) : QString::number(value);
}

}  // namespace

QString lightPeriodText(int64_t start, int64_t end, bool twoDigits, bool lineBreak) {
  QString text = hour(start, twoDigits) + (lineBreak ? QStringLiteral(":00 - \n") : QStringLiteral(":00 - "));
  // Equal hours count as a full day: 8 to 8 ends on the next day. Callers that treat equal hours
  // as unset test for that first.
  if (start >= end) text += shell::trKey("次日");
  return text + hour(end, twoDigits) + QStringLiteral(":00");
}

QString timedStatusText(int64_t timingDefault, int64_t start, int64_t end) {
  if (timingDefault == 1) return shell::trKey("仅夜间亮灯");
  if (timingDefault != 0) return {};
  if (start == end) return shell::trKey("未设置");
  return lightPeriodText(start, end, true, true);
}

QString nightOnlyText(int64_t startHw, int64_t endHw) {
  return lightPeriodText(startHw, endHw, false) + shell::trKey("灯光常亮");
}

QString customPeriodText(int64_t startHour, int64_t endHour, int64_t storedStart, int64_t storedEnd) {
  // Wheels at 20 and 20 with a stored 22 to 6 give "22:00 - 次日06:00".
  if (startHour != endHour) return lightPeriodText(startHour, endHour, true);
  if (storedStart != storedEnd) return lightPeriodText(storedStart, storedEnd, true);
  return shell::trKey("未设置");
}

QString hourItemText(int hourOfDay) { return hour(hourOfDay, true) + QStringLiteral("   00"); }

std::string nightModeTipPicture(const std::string& language, bool dark) {
  // The Vietnamese and Polish pictures ignore the theme; languages not named here get the English
  // ones.
  if (language == "vi") return "icons/night_mode_tip_vi.png";
  if (language == "pl") return "icons/night_mode_tip_pl.png";
  if (language == "zh") return dark ? "icons/night_mode_tip_cn_dark_mode.png" : "icons/night_mode_tip_cn.png";
  return dark ? "icons/night_mode_tip_en_dark_mode.png" : "icons/night_mode_tip_en.png";
}

}  // namespace pages
