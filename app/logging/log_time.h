// Local date and time as the log lines and the log file names print them.
#pragma once

#include <chrono>
#include <string>

struct LogDateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int microsecond = 0;  // millisecond * 1000 + microsecond, 0 to 999999
};

// The local calendar time of a point in time.
LogDateTime localDateTime(std::chrono::system_clock::time_point when);

// "yyyy-MM-dd HH:mm:ss.ffffff": every field zero-padded to its width (a year above
// 9999 printed whole), the fraction always six digits.
std::string formatLogDateTime(const LogDateTime& time);

// The start stamp of a log file name: "yyyy-MM-dd_HH-mm-ss", the year as a plain number.
std::string formatLogFileStamp(const LogDateTime& time);
