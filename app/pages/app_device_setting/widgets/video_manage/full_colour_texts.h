// The texts of timed full colour: the timed row's status, the two periods of the timing
// sheet, the hour items of the wheels, and the installation-tips picture by language
// and theme.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace pages {

// "20:00 - " + "次日" when the start is not earlier than the end + "08:00"; `twoDigits`
// writes the hours with two digits, `lineBreak` ends the first part with a new line.
QString lightPeriodText(int64_t start, int64_t end, bool twoDigits, bool lineBreak = false);
// The timed row's status: "仅夜间亮灯" for the camera's own night, "未设置" for an empty
// custom period, else the period on two lines; nothing for any other timing value.
QString timedStatusText(int64_t timingDefault, int64_t start, int64_t end);
// The sheet's night-only line: the camera's night, hours without leading zero, "灯光常亮".
QString nightOnlyText(int64_t startHw, int64_t endHw);
// The sheet's custom line: the wheels' period, else the stored one, else "未设置".
QString customPeriodText(int64_t startHour, int64_t endHour, int64_t storedStart, int64_t storedEnd);
// A wheel item: the hour with two digits, three blanks, "00".
QString hourItemText(int hour);
// The installation-tips picture for an interface language ("zh", "en", ...) and theme.
std::string nightModeTipPicture(const std::string& language, bool dark);

}  // namespace pages
