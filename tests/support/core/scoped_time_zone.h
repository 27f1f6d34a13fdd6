// Day logic under local time zones whose days are 23 or 25 hours long twice a year.
// A test installs a zone with `ScopedTimeZone` (the TZ variable, read again by the C
// library and by Qt's local time) and puts the previous one back when it ends; a suite
// parameterised over `daylightSavingZones()` runs each row in UTC and in two zones with
// daylight saving, on and around their change days.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QtGlobal>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
    qputenv("TZ", zone);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (had_)
      qputenv("TZ", old_);
    else
      qunsetenv("TZ");
    ::tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  bool had_;
  QByteArray old_;
};

// A zone and its change days of 2024: the day the clocks go forward (23 hours long) and
// the day they go back (25 hours). UTC takes the northern zone's days, where they are
// ordinary days of 24 hours.
struct TestZone {
  const char* name;
  QDate springForward;
  QDate fallBack;
};

// UTC; Europe/Berlin, forward at 02:00 on 31 March 2024 (a 23-hour day that ends its
// month) and back at 03:00 on 27 October; Australia/Sydney in the southern hemisphere,
// back at 03:00 on 7 April and forward at 02:00 on 6 October.
inline std::vector<TestZone> daylightSavingZones() {
  return {{"UTC", QDate(2024, 3, 31), QDate(2024, 10, 27)},
          {"Europe/Berlin", QDate(2024, 3, 31), QDate(2024, 10, 27)},
          {"Australia/Sydney", QDate(2024, 10, 6), QDate(2024, 4, 7)}};
}

// "Europe_Berlin": a test name part.
inline std::string zoneTestName(const ::testing::TestParamInfo<TestZone>& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

// A suite whose every test runs in its parameter's zone.
class ZoneTest : public ::testing::TestWithParam<TestZone> {
 protected:
  const TestZone& zone() const { return GetParam(); }

 private:
  ScopedTimeZone installed_{GetParam().name};
};

inline void PrintTo(const TestZone& zone, std::ostream* out) { *out << zone.name; }

}  // namespace testsupport
