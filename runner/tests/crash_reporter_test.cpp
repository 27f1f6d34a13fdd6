// The crash reporter: its formatting and pruning in this process, and real crashes of
// a small program that links it.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "crash/crash_folder.h"
#include "crash/crash_reporter.h"
#include "crash/crash_text.h"
#include "crash/process_map.h"
#include "crash/zone_offsets.h"
#include "core/scoped_time_zone.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(CrashTextTest, FormatsNumbersAndDatesWithoutTheCLibrary) {
  char buffer[128];
  runner::crash::CrashText text(buffer, sizeof buffer);
  text.AddHex(0x10, 16).AddChar(' ').AddHex(0xC0000005, 8).AddChar(' ').AddDec(-42).AddChar(' ').AddDec(7, 2);
  EXPECT_STREQ(text.data(), "0000000000000010 C0000005 -42 07");

  struct Row {
    std::int64_t seconds;
    int year, month, day, hour, minute, second;
  };
  // 1741338341 is 20154 whole days plus 32741 seconds, which is 09:05:41. For -1 the day has to
  // round down to -1, leaving second 86399, or 23:59:59; rounding toward zero would leave day 0
  // with a negative time.
  for (const Row& row : {Row{0, 1970, 1, 1, 0, 0, 0}, Row{951782400, 2000, 2, 29, 0, 0, 0},
                         Row{1741338341, 2025, 3, 7, 9, 5, 41}, Row{-1, 1969, 12, 31, 23, 59, 59}}) {
    const auto time = runner::crash::CivilTimeFromEpoch(row.seconds);
    EXPECT_EQ((std::vector<int>{time.year, time.month, time.day, time.hour, time.minute, time.second}),
              (std::vector<int>{row.year, row.month, row.day, row.hour, row.minute, row.second}))
        << row.seconds;
  }
}

TEST(CrashTextTest, CutsAtTheBufferEnd) {
  char buffer[8];
  runner::crash::CrashText text(buffer, sizeof buffer);
  text.Add("0123456789");
  // Eight bytes hold seven characters and the closing zero, so the digits 7, 8 and 9 are dropped
  // and the text stays a valid C string.
  EXPECT_STREQ(text.data(), "0123456");
  EXPECT_TRUE(text.truncated());
}

TEST(ProcessMapTest, MergesAFilesMappingsIntoOneModuleAndFindsGuards) {
  const std::string maps =
      "55550000-55551000 r--p 00000000 08:01 10 /opt/app/app_corvane_desktop\n"
      "55551000-55553000 r-xp 00001000 08:01 10 /opt/app/app_corvane_desktop\n"
      "7f000000-7f001000 ---p 00000000 00:00 0 \n"
      "7f001000-7f002000 rw-p 00000000 00:00 0 [stack]\n"
      "7f100000-7f180000 r-xp 00000000 08:01 11 /opt/app/data/libapp.so\n";
  static runner::crash::ProcessMap map;
  ASSERT_TRUE(map.ReadText(maps.data(), maps.size()));
  // Five mappings give two modules: the two of the app are joined into 0x55550000 to 0x55553000,
  // libapp.so is the second, and neither the nameless mapping nor [stack] counts.
  ASSERT_EQ(map.module_count(), 2);
  EXPECT_EQ(map.module(0).base, 0x55550000u);
  EXPECT_EQ(map.module(0).end, 0x55553000u);
  EXPECT_STREQ(map.module(0).ShortName(), "app_corvane_desktop");
  ASSERT_NE(map.FindModule(0x7f100010), nullptr);
  EXPECT_STREQ(map.FindModule(0x7f100010)->ShortName(), "libapp.so");
  EXPECT_EQ(map.FindModule(0x7f001010), nullptr);
  // 0x7f000010 lies in the mapping with no access rights (---p) and 0x10 lies in no mapping; both
  // count. 0x7f001010 is in readable stack memory, so it does not, though it belongs to no module
  // either.
  EXPECT_TRUE(map.IsUnmappedOrGuard(0x7f000010));
  EXPECT_TRUE(map.IsUnmappedOrGuard(0x10));
  EXPECT_FALSE(map.IsUnmappedOrGuard(0x7f001010));
}

TEST(CrashReporterTest, NamesTheCodesOfItsTable) {
  EXPECT_STREQ(runner::crash::ExceptionCodeName(0xC0000005), "EXCEPTION_ACCESS_VIOLATION");
  EXPECT_STREQ(runner::crash::ExceptionCodeName(0xE0000003), "APPLICATION_ABORT_SIGNAL");
  EXPECT_STREQ(runner::crash::ExceptionCodeName(0x12345678), "UNKNOWN_EXCEPTION");
}

class CrashFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/crash-folder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Crash files with modification times one minute apart, oldest first.
  void MakeCrashFiles(int count) {
    for (int i = 0; i < count; ++i) {
      const fs::path file = folder_ / ("Crash_2025-01-01_00-00-00_1_" + std::to_string(i) + ".txt");
      std::ofstream(file) << "old";
      // File 0 gets 1700000000, file 1 gets 1700000060 and so on. The names all carry the same
      // date, so the modification time is what tells the files' ages apart.
      const timespec times[2] = {{1700000000 + i * 60, 0}, {1700000000 + i * 60, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }
  }
  int CountFiles() const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder_)) count += entry.is_regular_file() ? 1 : 0;
    return count;
  }

  // Root of the test's files. TearDown deletes it, so a test that points it elsewhere has to
  // restore it.
  fs::path folder_;
};

TEST_F(CrashFolderTest, KeepsTheNewestFortyAndLeavesFoldersAndOtherFiles) {
  struct Row {
    int before;
    int after;
  };
  // 40 files are within the limit, 41 loses one and 45 loses five. Of the 45, files 0 to 4 have to
  // go; sorting by name would pick 0, 1, 10, 11 and 12 instead.
  for (const Row row : {Row{40, 40}, Row{41, 40}, Row{45, 40}}) {
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    MakeCrashFiles(row.before);
    fs::create_directory(folder_ / "Crash_folder.txt");
    std::ofstream(folder_ / "notes.txt") << "not a crash file";
    std::ofstream(folder_ / "Crash_without_dot") << "not a crash file";
    runner::crash::PruneOldCrashFiles(folder_.c_str());
    // The two extra are notes.txt and Crash_without_dot, which are regular files but do not have
    // the name of a crash file.
    EXPECT_EQ(CountFiles(), row.after + 2) << row.before;
    EXPECT_TRUE(fs::is_directory(folder_ / "Crash_folder.txt"));
    // The oldest went first.
    for (int i = 0; i < row.before - row.after; ++i) {
      EXPECT_FALSE(fs::exists(folder_ / ("Crash_2025-01-01_00-00-00_1_" + std::to_string(i) + ".txt"))) << i;
    }
    EXPECT_TRUE(fs::exists(folder_ / ("Crash_2025-01-01_00-00-00_1_" + std::to_string(row.before - 1) + ".txt")));
  }
}

// What one Run observed. The reports are in order of modification time, newest last, and sent_at
// stays 0 unless the test itself sent a signal.
struct CrashRun {
  int signal = 0;      // the signal that ended the program, 0 when it exited
  std::string stderr_text;
  std::vector<fs::path> reports;
  std::string report;  // the newest report's text
  std::time_t sent_at = 0;  // when the signal was sent
};

// Crashes a child process instead of this one, which a real crash would end along with the other
// tests. The temporary folder serves as the child's data home.
class CrashProgramTest : public CrashFolderTest {
 protected:
  fs::path CrashFolder() const { return folder_ / "crash_test_program" / "KQLog" / "CrashDumps"; }

  // Runs the program with the data home in the test's folder; with `send` the test
  // sends that signal once the program says it is ready.
  CrashRun Run(const std::string& mode, int send = 0, const std::function<void()>& when_ready = {}) {
    CrashRun run;
    int out_pipe[2];
    int err_pipe[2];
    EXPECT_EQ(pipe(out_pipe), 0);
    EXPECT_EQ(pipe(err_pipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
      // The inherited entry is left out so that the list holds one XDG_DATA_HOME; with two, a
      // lookup could find the wrong one.
      if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0) env_text.emplace_back(*e);
    }
    env_text.push_back("XDG_DATA_HOME=" + folder_.string());
    std::vector<char*> env;
    // The pointers refer into env_text, so this runs after its last push_back: growing the vector
    // could move the strings and leave the pointers dangling. The closing null marks the end for
    // posix_spawn.
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::string program = CRASH_TEST_PROGRAM;
    std::string mode_arg = mode;
    char* argv[] = {program.data(), mode_arg.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copies of the write ends have to be closed; while one is open, the read of
    // stderr below would never reach end of file.
    close(out_pipe[1]);
    close(err_pipe[1]);
    // The program says on stdout when it is ready; a signal sent earlier could arrive before its
    // handlers are installed and end it without a report.
    if (send != 0) {
      char ready[6] = {};
      EXPECT_EQ(read(out_pipe[0], ready, 6), 6);
      EXPECT_EQ(std::string(ready, 6), "ready\n");
      if (when_ready) when_ready();
      run.sent_at = std::time(nullptr);
      kill(pid, send);
    }
    char chunk[4096];
    // Reads until the child's end of the pipe closes, and before waitpid: a child blocked on a
    // full pipe would never exit.
    for (ssize_t got; (got = read(err_pipe[0], chunk, sizeof chunk)) > 0;) run.stderr_text.append(chunk, got);
    close(out_pipe[0]);
    close(err_pipe[0]);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (fs::exists(CrashFolder())) {
      for (const auto& entry : fs::directory_iterator(CrashFolder())) {
        if (entry.is_regular_file()) run.reports.push_back(entry.path());
      }
    }
    std::sort(run.reports.begin(), run.reports.end(),
              [](const fs::path& a, const fs::path& b) { return fs::last_write_time(a) < fs::last_write_time(b); });
    if (!run.reports.empty()) {
      std::ifstream in(run.reports.back(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      run.report = text.str();
    }
    return run;
  }
};

TEST_F(CrashProgramTest, ASegvSentByAnotherProcessEndsByTheSignalWithAFullReport) {
  const CrashRun run = Run("wait", SIGSEGV);
  EXPECT_EQ(run.signal, SIGSEGV);
  ASSERT_EQ(run.reports.size(), 1u);
  const std::string name = run.reports[0].filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(Crash_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_\d+_\d+\.txt)"))) << name;
  const std::string& text = run.report;
  EXPECT_EQ(text.rfind("Native crash report\r\n===================\r\nApplication: ", 0), 0u);
  for (const char* line : {"Version: ", "Timestamp: ", "Process ID: ", "Thread ID: ", "Executable: ", "Report: ",
                           "Minidump: ", "Fault module: ", "Symbol path: ",
                           "Exception code: 0xC0000005 (EXCEPTION_ACCESS_VIOLATION)\r\n", "Runtime details:\r\n",
                           "Signal: 11 (SIGSEGV)\r\n", "Registers:\r\nRIP=", "Crash thread stack:\r\n",
                           "Frame Address           Module!Symbol\r\n#00 ", "Loaded modules:\r\n"}) {
    EXPECT_THAT(text, HasSubstr(line));
  }
  EXPECT_THAT(text, HasSubstr(".dmp (failed)\r\n"));
  // Run sends the signal with kill from this process, so the sender is the test's own process ID.
  EXPECT_THAT(text, HasSubstr("Sender process: " + std::to_string(getpid()) + "\r\n"));
  EXPECT_TRUE(std::regex_search(text, std::regex("RIP=[0-9A-F]{16} RSP=[0-9A-F]{16} RBP=[0-9A-F]{16}\r\n")));
  EXPECT_TRUE(std::regex_search(text, std::regex("RAX=[0-9A-F]{16} RBX=[0-9A-F]{16} RCX=[0-9A-F]{16} RDX=[0-9A-F]{16}\r\n")));
  EXPECT_TRUE(std::regex_search(text, std::regex("RSI=[0-9A-F]{16} RDI=[0-9A-F]{16} R8 =[0-9A-F]{16} R9 =[0-9A-F]{16}\r\n")));
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(#01 [0-9A-F]{16}  [^\r\n!]+!)")));
  EXPECT_TRUE(std::regex_search(text, std::regex(R"([0-9A-F]{16}    [0-9A-F]{16}    [0-9A-F]{8}  /\S*crash_test_program\r\n)")));
  // A signal sent with kill has no faulting address, so the report must not claim a read or write.
  EXPECT_THAT(text, Not(HasSubstr("Access violation:")));
  // Every line ends with CR LF.
  EXPECT_EQ(std::regex_search(text, std::regex("[^\r]\n")), false);
  EXPECT_THAT(run.stderr_text, HasSubstr("[CrashReporter] crash report written: " + run.reports[0].string()));
}

TEST_F(CrashProgramTest, AWriteToAddressTenNamesTheWriteAndTheFaultingFunction) {
  const CrashRun run = Run("write10");
  EXPECT_EQ(run.signal, SIGSEGV);
  ASSERT_EQ(run.reports.size(), 1u);
  EXPECT_THAT(run.report, HasSubstr("Exception code: 0xC0000005 (EXCEPTION_ACCESS_VIOLATION)\r\n"));
  // Here the fault is real: the address 0x10 is printed with 16 digits, and the Sender process
  // line of a sent signal is absent.
  EXPECT_THAT(run.report, HasSubstr("Access violation: attempted to write 0x0000000000000010\r\n"));
  EXPECT_TRUE(std::regex_search(run.report, std::regex(R"(#00 [0-9A-F]{16}  crash_test_program!CrashTestWriteToAddress\+0x)")))
      << run.report;
  EXPECT_THAT(run.report, HasSubstr("Fault module: " + fs::canonical(CRASH_TEST_PROGRAM).string() + "\r\n"));
  EXPECT_THAT(run.report, Not(HasSubstr("Sender process:")));
}

TEST_F(CrashProgramTest, AbortAndPureVirtualCallsReportTheirOwnCodes) {
  const CrashRun aborted = Run("abort");
  EXPECT_EQ(aborted.signal, SIGABRT);
  ASSERT_EQ(aborted.reports.size(), 1u);
  EXPECT_THAT(aborted.report, HasSubstr("Exception code: 0xE0000003 (APPLICATION_ABORT_SIGNAL)\r\n"));
  EXPECT_THAT(aborted.report, HasSubstr("Failure source: SIGABRT\r\n"));
  EXPECT_THAT(aborted.report, HasSubstr("Signal: 6 (SIGABRT)\r\n"));

  // Both runs use the same data home; without this the first report would still be there and the
  // size check below would see 2.
  fs::remove_all(CrashFolder());
  const CrashRun pure = Run("pure");
  // The pure virtual call also ends in SIGABRT, so the abort that follows must not lead to another
  // report for the same crash.
  EXPECT_EQ(pure.signal, SIGABRT);
  ASSERT_EQ(pure.reports.size(), 1u) << "one report, not a second one for the abort that ends it";
  EXPECT_THAT(pure.report, HasSubstr("Exception code: 0xE0000001 (APPLICATION_PURE_VIRTUAL_CALL)\r\n"));
  EXPECT_THAT(pure.report, HasSubstr("Failure source: Pure virtual function call\r\n"));
  EXPECT_THAT(pure.report, Not(HasSubstr("Runtime details:")));
}

TEST_F(CrashProgramTest, AHandlerInstalledInBetweenRunsAfterTheReport) {
  const CrashRun run = Run("chain-wait", SIGSEGV);
  EXPECT_EQ(run.signal, SIGSEGV);
  EXPECT_EQ(run.reports.size(), 1u);
  const auto written = run.stderr_text.find("crash report written");
  const auto previous = run.stderr_text.find("previous handler ran");
  ASSERT_NE(previous, std::string::npos) << run.stderr_text;
  // If the report message is missing, written is npos, the largest value, and this comparison
  // fails as well.
  EXPECT_LT(written, previous);
}

// With 40 old files all stay and the new report makes 41; with 41 the oldest goes and the total is
// again 41. The limit of 40 thus applies to the older files, not counting the new report.
TEST_F(CrashProgramTest, ACrashWithFortyOlderFilesKeepsThemAndWithFortyOneDeletesTheOldest) {
  for (const int before : {40, 41}) {
    fs::remove_all(CrashFolder());
    fs::create_directories(CrashFolder());
    const fs::path saved = folder_;
    // MakeCrashFiles writes into folder_, so it is redirected for that one call. CrashFolder
    // builds its path from folder_ and needs the old value back before its next use.
    folder_ = CrashFolder();
    MakeCrashFiles(before);
    folder_ = saved;
    fs::create_directory(CrashFolder() / "Crash_folder.txt");
    const CrashRun run = Run("write10");
    EXPECT_EQ(run.reports.size(), 41u) << before;
    EXPECT_EQ(fs::exists(CrashFolder() / "Crash_2025-01-01_00-00-00_1_0.txt"), before == 40) << before;
    EXPECT_TRUE(fs::is_directory(CrashFolder() / "Crash_folder.txt"));
  }
}

// "2025-03-07_09-05-41" and "2025-03-07 09:05:41" of a moment in this process's zone.
std::pair<std::string, std::string> LocalStamps(std::time_t moment) {
  std::tm local {};
  localtime_r(&moment, &local);
  char name[32], line[32];
  std::strftime(name, sizeof name, "%Y-%m-%d_%H-%M-%S", &local);
  std::strftime(line, sizeof line, "%Y-%m-%d %H:%M:%S", &local);
  return {name, line};
}

// A report's name and "Timestamp:" line give the local time of the crash (a signal
// sent at `sent_at`, handled within two seconds).
void ExpectLocalStamp(const CrashRun& run) {
  ASSERT_EQ(run.reports.size(), 1u);
  const std::string name = run.reports[0].filename().string();
  bool matched = false;
  // Tries the second of sending and the two after it: a signal sent at 09:05:41 may be reported as
  // 09:05:42. The name and the Timestamp line have to agree on the same second.
  for (std::time_t at = run.sent_at; at <= run.sent_at + 2 && !matched; ++at) {
    const auto [in_name, in_line] = LocalStamps(at);
    matched = name.rfind("Crash_" + in_name + "_", 0) == 0 && run.report.find("Timestamp: " + in_line + "\r\n") != std::string::npos;
  }
  EXPECT_TRUE(matched) << name << " for " << LocalStamps(run.sent_at).first;
}

// The offset table against the C library's local time, on and around both change days.
class ZoneOffsetsTest : public testsupport::ZoneTest {};

TEST_P(ZoneOffsetsTest, GivesTheOffsetOfEachMomentOfALongRun) {
  const auto local_offset = [](std::time_t moment) {
    std::tm local {};
    localtime_r(&moment, &local);
    return local.tm_gmtoff;
  };
  runner::crash::ZoneOffsets zone;
  const std::time_t start = QDate(2024, 1, 1).startOfDay().toSecsSinceEpoch();
  zone.Prepare(start);
  EXPECT_EQ(zone.changes() > 0, std::string(GetParam().name) != "UTC");
  for (const QDate change : {GetParam().springForward, GetParam().fallBack}) {
    const std::time_t day = change.startOfDay().toSecsSinceEpoch();
    // Steps by a minute from one hour before local midnight to 26 hours after it, 1621 moments,
    // which covers even a day of 25 hours. ASSERT stops at the first mismatch instead of printing
    // hundreds.
    for (std::time_t at = day - 3600; at <= day + 26 * 3600; at += 60)
      ASSERT_EQ(zone.OffsetAt(at), local_offset(at)) << QDateTime::fromSecsSinceEpoch(at).toString().toStdString();
  }
  const std::time_t later = QDate(2034, 7, 1).startOfDay().toSecsSinceEpoch();
  EXPECT_EQ(zone.OffsetAt(later), local_offset(later)) << "ten years on";
  EXPECT_EQ(zone.OffsetAt(start - 7 * 24 * 3600), local_offset(start - 24 * 3600)) << "before the table: its first";
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneOffsetsTest, ::testing::ValuesIn(testsupport::daylightSavingZones()),
                         testsupport::zoneTestName);

// A crash report's name and timestamp in UTC and two zones with daylight saving.
class CrashStampTest : public CrashProgramTest, public ::testing::WithParamInterface<testsupport::TestZone> {
 private:
  // As a member it lives from before SetUp until after TearDown, so the child started by Run and
  // the stamps computed here for comparison both fall within its lifetime.
  testsupport::ScopedTimeZone zone_{GetParam().name};
};

TEST_P(CrashStampTest, NamesTheLocalTimeOfTheCrash) { ExpectLocalStamp(Run("wait", SIGSEGV)); }

INSTANTIATE_TEST_SUITE_P(Zones, CrashStampTest, ::testing::ValuesIn(testsupport::daylightSavingZones()),
                         testsupport::zoneTestName);

// A run that outlives a change of the offset: the clocks go forward an hour two seconds
// after the program starts, and its report a second later names the new local time.
TEST_F(CrashProgramTest, AReportAfterAChangeOfTheOffsetNamesTheNewLocalTime) {
  const std::time_t change = std::time(nullptr) + 2;
  std::tm utc {};
  gmtime_r(&change, &utc);
  if (utc.tm_hour == 23 && utc.tm_min == 59) GTEST_SKIP() << "the rule's change time would pass midnight";
  // A zone of UTC in winter and UTC+1 in summer, whose summer begins at `change` and
  // ends a hundred days on (POSIX rules: zero-based day of the year, leap days counted).
  char rule[96];
  // POSIX zone strings count offsets west of Greenwich, so XDT-1 is UTC+1. For a change at
  // 2025-03-07 09:05:41 UTC the day is 65 and the rule reads XST0XDT-1,65/09:05:41,165/0. The UTC
  // fields fit as they are, because the start is given in standard time, here equal to UTC.
  std::snprintf(rule, sizeof rule, "XST0XDT-1,%d/%02d:%02d:%02d,%d/0", utc.tm_yday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                (utc.tm_yday + 100) % 365);
  testsupport::ScopedTimeZone zone(rule);
  // Run calls this once the program is ready and before it sends the signal. The wait ends at
  // change + 1 at the earliest, so sent_at is past the change. A failing ASSERT_LT leaves just
  // this lambda; the run itself goes on.
  const CrashRun run = Run("wait", SIGSEGV, [change] {
    ASSERT_LT(std::time(nullptr), change) << "the program started after the change";
    while (std::time(nullptr) < change + 1) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  EXPECT_EQ(run.signal, SIGSEGV);
  std::tm local {};
  localtime_r(&run.sent_at, &local);
  // Without this check a rule that had no effect could pass: the report and LocalStamps would
  // agree on the old offset.
  EXPECT_EQ(local.tm_gmtoff, 3600) << "the rule took effect";
  ExpectLocalStamp(run);
}

}  // namespace
