// kq_printf, the threshold, the FILE-level callback and the hex dump, through the
// exports of the shared library.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "kq_log/kq_log.h"
#include "stdout_capture.h"
#include "test_files.h"

namespace {

// Ten characters of date, a space, eight of time, a dot and three of milliseconds.
constexpr size_t kTimeLength = 23;  // "YYYY-MM-DD hh:mm:ss.mmm"
const char* const kTimePattern = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3})";

class KqPrintfTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Threshold and callback are process-wide. Clearing the callback also matters because tests
  // register contexts on their own stack, which are gone when the test returns.
  static void Reset() {
    kq_print_set_level(0);
    kq_print_set_file(nullptr, nullptr);
  }
};

struct Received {
  std::vector<std::string> lines;
};

// Copies the line, since the pointer refers to a buffer that ends with the kq_printf call.
void Collect(void* context, const char* line) { static_cast<Received*>(context)->lines.emplace_back(line); }

// Global, because the test that uses it passes a null context and so has no other way to count
// calls.
std::atomic<int> g_context_free_calls{0};
void CountWithoutContext(void*, const char*) { ++g_context_free_calls; }

// The clock the log lines read. std::time() reads a coarser clock that can lag it by a
// few milliseconds, which across a second's edge put a line "after" the test's end.
time_t realtimeSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

TEST_F(KqPrintfTest, LineShowsUtcTimeLevelPositionFunctionTagAndMessage) {
  const char* previous_zone = std::getenv("TZ");
  // A copy is needed: the setenv call below may invalidate the pointer that getenv returned.
  const std::string saved_zone = previous_zone != nullptr ? previous_zone : "";
  setenv("TZ", "XST-8", 1);  // local time 8 hours ahead: a local stamp would be caught
  tzset();

  // The line shows whole seconds once its milliseconds are left out, so readings before and after
  // the call bracket it exactly.
  const time_t before = realtimeSeconds();
  StdoutCapture capture;
  kq_printf(2, "PLAY", "player.cpp", 42, "Start", "value=%d name=%s", 7, "cam");
  const std::string out = capture.finish();
  const time_t after = realtimeSeconds();

  // The zone is restored before the first assertion, so a failing one cannot leave the changed
  // zone to later tests.
  if (previous_zone != nullptr) {
    setenv("TZ", saved_zone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();

  const std::regex shape(
      R"(^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})\.\d{3} \[ WARN\] \[player\.cpp:42\] Start :\[PLAY\] value=7 name=cam\n$)");
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(out, parts, shape)) << out;
  tm stamp{};
  // tm counts years from 1900 and months from zero, so 2024-03 becomes 124 and 2.
  stamp.tm_year = std::stoi(parts[1]) - 1900;
  stamp.tm_mon = std::stoi(parts[2]) - 1;
  stamp.tm_mday = std::stoi(parts[3]);
  stamp.tm_hour = std::stoi(parts[4]);
  stamp.tm_min = std::stoi(parts[5]);
  stamp.tm_sec = std::stoi(parts[6]);
  // timegm reads the fields as UTC whatever the zone; a local stamp would come out 28800 seconds
  // late and fail the upper bound.
  const time_t logged = timegm(&stamp);
  EXPECT_GE(logged, before);
  EXPECT_LE(logged, after);
}

TEST_F(KqPrintfTest, PercentSignsInTheHeadArePrintedAsTheyStand) {
  StdoutCapture capture;
  kq_printf(0, "T%n%s", "f%x.cpp", 1, "fn%d", "done %d%%", 5);
  const std::string out = capture.finish();
  ASSERT_GT(out.size(), kTimeLength);
  // Only the caller's format is expanded: "%d%%" with 5 gives "5%", while the signs in file,
  // function and tag stay.
  EXPECT_EQ(out.substr(kTimeLength), " [ INFO] [f%x.cpp:1] fn%d :[T%n%s] done 5%\n");
}

struct LevelCase {
  int32_t threshold;
  int32_t level;
  const char* name;  // null: the line is dropped
};

TEST_F(KqPrintfTest, ThresholdComparesLevelNumbersAndUnknownLevelsShowNoName) {
  // The comparison is plain and signed: -1 is dropped at threshold 0 but printed at -2, with an
  // empty name. Level 4 is dropped at 5 here because no callback is set.
  const LevelCase cases[] = {
      {0, -1, nullptr}, {0, 0, " INFO"}, {0, 1, "DEBUG"},  {0, 2, " WARN"}, {0, 3, "ERROR"},
      {0, 4, " FILE"},  {0, 5, ""},      {0, 99, ""},      {1, 0, nullptr}, {1, 1, "DEBUG"},
      {3, 2, nullptr},  {3, 3, "ERROR"}, {3, 4, " FILE"},  {5, 4, nullptr}, {5, 6, ""},
      {-2, -1, ""},     {-2, -3, nullptr},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE("threshold " + std::to_string(c.threshold) + ", level " + std::to_string(c.level));
    kq_print_set_level(c.threshold);
    StdoutCapture capture;
    kq_printf(c.level, "LV", "lv.cpp", 7, "Level", "x");
    const std::string out = capture.finish();
    if (c.name == nullptr) {
      EXPECT_EQ(out, "");
    } else {
      // Stops the test before substr, which throws when its start lies beyond the end of the text.
      ASSERT_GT(out.size(), kTimeLength);
      EXPECT_EQ(out.substr(kTimeLength), std::string(" [") + c.name + "] [lv.cpp:7] Level :[LV] x\n");
    }
  }
}

TEST_F(KqPrintfTest, FileLevelReachesTheCallbackWhateverTheThreshold) {
  Received received;
  kq_print_set_file(&received, Collect);

  // One above the FILE level, so that nothing is printed and the callback is the only receiver.
  kq_print_set_level(5);
  {
    StdoutCapture capture;
    kq_printf(4, "F", "f.cpp", 1, "fn", "below %d", 1);
    kq_printf(3, "F", "f.cpp", 2, "fn", "not a file line");
    EXPECT_EQ(capture.finish(), "");
  }
  // The level 3 line did not arrive: being above or below the threshold makes no difference to the
  // callback, only level 4 does.
  ASSERT_EQ(received.lines.size(), 1u);
  EXPECT_THAT(received.lines[0], ::testing::EndsWith(" [ FILE] [f.cpp:1] fn :[F] below 1\n"));

  kq_print_set_level(3);
  StdoutCapture capture;
  kq_printf(4, "F", "f.cpp", 3, "fn", "at");
  const std::string out = capture.finish();
  ASSERT_EQ(received.lines.size(), 2u);
  // The text is formatted once for both receivers, so even the milliseconds agree.
  EXPECT_EQ(received.lines[1], out);
}

TEST_F(KqPrintfTest, CallbackNeedsBothContextAndFunction) {
  kq_print_set_level(5);
  g_context_free_calls = 0;
  // A function without a context lets the line be formatted, but the function is not called.
  kq_print_set_file(nullptr, CountWithoutContext);
  Received received;
  StdoutCapture capture;
  kq_printf(4, "F", "f.cpp", 1, "fn", "goes nowhere");
  // The reverse case: without a function the call returns before formatting.
  kq_print_set_file(&received, nullptr);
  kq_printf(4, "F", "f.cpp", 1, "fn", "goes nowhere either");
  EXPECT_EQ(capture.finish(), "");
  EXPECT_EQ(g_context_free_calls.load(), 0);
  EXPECT_TRUE(received.lines.empty());
}

TEST_F(KqPrintfTest, LongLinesAreCutAndLoseTheirLineFeed) {
  const std::string message(5000, 'm');
  StdoutCapture capture;
  kq_printf(0, "T", "f.cpp", 1, "fn", "%s", message.c_str());
  const std::string out = capture.finish();
  // The buffer of 4096 bytes keeps one for the terminator. The line feed stood after the message,
  // so it falls to the cut.
  EXPECT_EQ(out.size(), 4095u);
  EXPECT_EQ(out.back(), 'm');
}

TEST_F(KqPrintfTest, FormatCutInsideAConversionLeavesNoHalfConversion) {
  std::string head;
  {
    StdoutCapture capture;
    kq_printf(0, "T", "f.cpp", 1, "fn", "X");
    // The head is measured from a real line. Its length holds for the next call with the same tag,
    // file, line and function, since the stamp has a fixed width.
    head = capture.finish();
    head.resize(head.size() - 2);  // drop "X\n"
  }
  // The line's format keeps 1023 characters: the cut falls right after the "%" of "%5d".
  const std::string padding(1022 - head.size(), 'p');
  const std::string format = padding + "%5d and more";
  StdoutCapture capture;
  kq_printf(0, "T", "f.cpp", 1, "fn", format.c_str(), 12345);
  const std::string out = capture.finish();
  ASSERT_GE(out.size(), head.size());
  // The lone "%" is removed, the rest of the format and the line feed no longer fit, and 12345 is
  // not used.
  EXPECT_EQ(out.substr(head.size()), padding);
}

TEST_F(KqPrintfTest, HeadCutInsideItsPercentSignsStaysLiteral) {
  // Each "%" takes two characters in the format, so 1200 of them overflow its 1023 and the cut
  // falls inside the head.
  const std::string function(1200, '%');
  StdoutCapture capture;
  kq_printf(0, "T", "f.cpp", 1, function.c_str(), "never reached %d", 1);
  const std::string out = capture.finish();
  const std::string prefix = " [ INFO] [f.cpp:1] ";
  ASSERT_GT(out.size(), kTimeLength + prefix.size());
  EXPECT_EQ(out.substr(kTimeLength, prefix.size()), prefix);
  const std::string rest = out.substr(kTimeLength + prefix.size());
  EXPECT_EQ(rest, std::string(rest.size(), '%'));
  // 1023 - 23 - 19 leaves 981 characters, room for 490 whole pairs, each printed as one "%". The
  // odd character left over must not show up as half a pair.
  EXPECT_EQ(rest.size(), (1023 - kTimeLength - prefix.size()) / 2);
}

TEST_F(KqPrintfTest, LinesOfConcurrentCallersDoNotMix) {
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 200;
  const std::string filler(200, 'x');
  StdoutCapture capture;
  {
    // The threads join when the vector leaves this scope, so all lines are written before the
    // capture is finished.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t, &filler] {
        for (int i = 0; i < kLinesEach; ++i) kq_printf(1, "MT", "mt.cpp", 9, "worker", "t%d i%d %s", t, i, filler.c_str());
      });
    }
  }
  const std::vector<std::string> lines = SplitLines(capture.finish());
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach));
  // The expression is anchored at both ends, so a line with a piece of another inside it fails.
  // One digit is enough for the thread number, which runs from 0 to 7.
  const std::regex shape(std::string("^") + kTimePattern + R"( \[DEBUG\] \[mt\.cpp:9\] worker :\[MT\] t\d i\d+ x{200}$)");
  for (const std::string& line : lines) ASSERT_TRUE(std::regex_match(line, shape)) << line;
}

// Each context names the function it belongs to; a line must never reach a
// function together with the other setting's context.
struct PairedContext {
  int id;
};
// Atomic, because the callbacks run on the four logging threads. Counting replaces assertions in
// the callback, and the total is checked once at the end.
std::atomic<int> g_mismatched_calls{0};
void ExpectFirst(void* context, const char*) {
  if (static_cast<PairedContext*>(context)->id != 1) ++g_mismatched_calls;
}
void ExpectSecond(void* context, const char*) {
  if (static_cast<PairedContext*>(context)->id != 2) ++g_mismatched_calls;
}

TEST_F(KqPrintfTest, CallbackContextAndFunctionChangeTogether) {
  kq_print_set_level(5);  // FILE lines go to the callback only
  // Both contexts are declared before the threads and so outlive them. That is required, as a
  // logger may still call with a setting that has just been replaced.
  PairedContext first{1};
  PairedContext second{2};
  g_mismatched_calls = 0;
  std::atomic<bool> done{false};
  // Swaps the two settings without a pause until the loggers are done, so that their 8000 calls
  // meet many changes.
  std::jthread setter([&] {
    while (!done) {
      kq_print_set_file(&first, ExpectFirst);
      kq_print_set_file(&second, ExpectSecond);
    }
  });
  {
    std::vector<std::jthread> loggers;
    for (int t = 0; t < 4; ++t) {
      loggers.emplace_back([] {
        for (int i = 0; i < 2000; ++i) kq_printf(4, "CB", "cb.cpp", 1, "log", "%d", i);
      });
    }
  }
  // Reached only after the loggers have joined. Without it the setter would loop forever and join
  // would not return.
  done = true;
  setter.join();
  EXPECT_EQ(g_mismatched_calls.load(), 0);
}

struct HexCase {
  size_t count;
  std::vector<size_t> bytes_per_line;
};

TEST_F(KqPrintfTest, HexDumpPrintsSixteenBytesALineWhateverTheThreshold) {
  // Far above INFO: kq_printf would drop such a line, but the dump does not consult the threshold.
  kq_print_set_level(9);
  // The edges of the line width: 16 bytes must not start a second line, 17 must, and 40 split into
  // 16, 16 and 8.
  const HexCase cases[] = {{0, {}}, {1, {1}}, {16, {16}}, {17, {16, 1}}, {40, {16, 16, 8}}};
  const std::regex shape(std::string("^(") + kTimePattern +
                         R"() \[ INFO\] \[kq_print_hex\.cpp:\d+\] kq_print_hex :\[HEX\] ((?:0x[0-9A-F]{2} )+)$)");
  for (const HexCase& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count));
    std::vector<unsigned char> data(c.count);
    std::string expected_bytes;
    for (size_t i = 0; i < c.count; ++i) {
      // The values run 10, 47, 84 and wrap at 256, so the eighth is 13. No two of the 40 are
      // equal, and a lost or swapped byte shows.
      data[i] = static_cast<unsigned char>(i * 37 + 10);
      char text[8];
      std::snprintf(text, sizeof text, "0x%02X ", data[i]);
      expected_bytes += text;
    }
    StdoutCapture capture;
    kq_print_hex("HEX", data.data(), data.size());
    const std::string out = capture.finish();
    // Nothing is printed for no bytes, not even a line feed; the checks below need at least one
    // character.
    if (c.count == 0) {
      EXPECT_EQ(out, "");
      continue;
    }
    EXPECT_EQ(out.back(), '\n');
    const std::vector<std::string> lines = SplitLines(out);
    ASSERT_EQ(lines.size(), c.bytes_per_line.size());
    std::string printed_bytes;
    for (size_t l = 0; l < lines.size(); ++l) {
      std::smatch parts;
      ASSERT_TRUE(std::regex_match(lines[l], parts, shape)) << lines[l];
      // A byte takes five characters with its trailing space, as in "0x0A ", so a full line has
      // 80.
      EXPECT_EQ(parts[2].length(), static_cast<long>(c.bytes_per_line[l] * 5));
      EXPECT_EQ(parts[1], lines[0].substr(0, kTimeLength));  // one stamp serves the whole dump
      printed_bytes += parts[2];
    }
    // Joined over all lines, the bytes must come out complete and in order, also across line
    // breaks.
    EXPECT_EQ(printed_bytes, expected_bytes);
  }

  StdoutCapture capture;
  // Null data with a count of 8 must return before the first byte is read.
  kq_print_hex("HEX", nullptr, 8);
  EXPECT_EQ(capture.finish(), "");
}

}  // namespace
