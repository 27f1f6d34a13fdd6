#include "utc_time_text.h"

#include <cstdio>
#include <ctime>

namespace kq_log {

namespace {
// Keeps a field within its printed width (the compiler then knows the text fits).
unsigned Digits(long value, unsigned limit) { return static_cast<unsigned>(value) % limit; }
}  // namespace

void FormatUtcNow(char (&out)[kTimeTextCapacity]) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm utc{};
  gmtime_r(&now.tv_sec, &utc);
  std::snprintf(out, sizeof out, "%04u-%02u-%02u %02u:%02u:%02u.%03u", Digits(utc.tm_year + 1900L, 10000),
                Digits(utc.tm_mon + 1, 100), Digits(utc.tm_mday, 100), Digits(utc.tm_hour, 100),
                Digits(utc.tm_min, 100), Digits(utc.tm_sec, 100), Digits(now.tv_nsec / 1000000, 1000));
}

}  // namespace kq_log
