#include "logging/log_time.h"

#include <cstdio>
#include <ctime>

LogDateTime localDateTime(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto seconds = floor<std::chrono::seconds>(when);
  const std::time_t t = system_clock::to_time_t(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  LogDateTime out;
  out.year = local.tm_year + 1900;
  out.month = local.tm_mon + 1;
  out.day = local.tm_mday;
  out.hour = local.tm_hour;
  out.minute = local.tm_min;
  out.second = local.tm_sec;
  out.microsecond = static_cast<int>(duration_cast<microseconds>(when - seconds).count());
  return out;
}

std::string formatLogDateTime(const LogDateTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.microsecond);
  return text;
}

std::string formatLogFileStamp(const LogDateTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%d-%02d-%02d_%02d-%02d-%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}
