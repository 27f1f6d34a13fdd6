#include <gtest/gtest.h>

#include "logging/kq_log_level.h"
#include "logging/log_line.h"
#include "logging/log_mask.h"
#include "logging/log_time.h"

TEST(LogTime, FieldsArePaddedAndTheFractionHasSixDigits) {
  struct Case {
    LogDateTime time;
    std::string line;
    std::string stamp;
  };
  const Case cases[] = {
      {{2024, 3, 5, 8, 9, 10, 42}, "2024-03-05 08:09:10.000042", "2024-03-05_08-09-10"},
      {{2024, 12, 31, 23, 59, 59, 999999}, "2024-12-31 23:59:59.999999", "2024-12-31_23-59-59"},
      {{987, 1, 1, 0, 0, 0, 0}, "0987-01-01 00:00:00.000000", "987-01-01_00-00-00"},
      {{12345, 6, 7, 1, 2, 3, 123456}, "12345-06-07 01:02:03.123456", "12345-06-07_01-02-03"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatLogDateTime(c.time), c.line);
    EXPECT_EQ(formatLogFileStamp(c.time), c.stamp);
  }
}

TEST(LogTime, LocalTimeKeepsTheMicroseconds) {
  using namespace std::chrono;
  const auto when = sys_days{2024y / 3 / 5} + 8h + 9min + 10s + 42us;
  const LogDateTime local = localDateTime(when);
  EXPECT_EQ(local.microsecond, 42);
  EXPECT_EQ(local.second, 10);
}

TEST(LogLevel, PrintedNamesAndTexts) {
  EXPECT_EQ(printedLevelName(KQLogLevel::INFO), " INFO");
  EXPECT_EQ(printedLevelName(KQLogLevel::DEBUG), "DEBUG");
  EXPECT_EQ(printedLevelName(KQLogLevel::WARN), " WARN");
  EXPECT_EQ(printedLevelName(KQLogLevel::ERROR), "ERROR");
  EXPECT_EQ(printedLevelName(KQLogLevel::FILE), " FILE");
  EXPECT_EQ(printedLevelName(KQLogLevel::NONE), " NONE");
  EXPECT_EQ(printedLevelName(9), " NONE");
  EXPECT_EQ(levelText(KQLogLevel::WARN), "KQLogLevel.WARN");
}

TEST(LogLine, FunctionNameIsTheBareNameOfTheSignature) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"void ns::DeviceProvider::connectDevice(int)", "connectDevice"},
      {"int main()", "main"},
      {"ns::Page::build()::<lambda()>", "build"},
      {"T pick(T) [with T = int]", "pick"},
      {"", ""},
  };
  for (const auto& [signature, name] : cases) EXPECT_EQ(bareFunctionName(signature), name) << signature;
}

TEST(LogLine, ComposesTheFixedShape) {
  const LogDateTime time{2024, 3, 5, 8, 9, 10, 42};
  KQLogStackTraceInfo position;
  EXPECT_EQ(composeLogLine(time, KQLogLevel::WARN, position, "P2P", "lost"),
            "2024-03-05 08:09:10.000042 [ WARN] [Unknown:0] Unknown :[P2P] lost");
  position = KQLogStackTraceInfo::fromLocation(LogCallSite::current());
  const std::string line = std::to_string(__LINE__ - 1);
  EXPECT_EQ(composeLogLine(time, KQLogLevel::ERROR, position, "APP", ""),
            "2024-03-05 08:09:10.000042 [ERROR] [log_line_test.cpp:" + line + "] TestBody :[APP] ");
}

TEST(LogMask, UrlCredentialsAreMasked) {
  const std::pair<std::string, std::string> cases[] = {
      {"get https://user:secret@host.example/a?b=c done", "get https://***@host.example/a?b=c done"},
      {"rtsp://admin@10.0.0.2:554/live and http://u:p@h", "rtsp://***@10.0.0.2:554/live and http://***@h"},
      {"mail me@host, see https://host/path@v2", "mail me@host, see https://host/path@v2"},
      {"no url here", "no url here"},
      {"://@", "://***@"},
  };
  for (const auto& [input, output] : cases) EXPECT_EQ(maskUrlCredentials(input), output);
}
