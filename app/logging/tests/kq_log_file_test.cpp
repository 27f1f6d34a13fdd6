#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <regex>
#include <sstream>

#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "logging/log_coder.h"
#include "logging/log_time.h"
#include "file_text.h"
#include "stdout_capture.h"

namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

const system_clock::time_point kStart = sys_days{2024y / 3 / 5} + 8h + 9min + 10s;

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What a line must look like after the date; the date itself is checked by the regex.
std::string lineTail(std::string_view level, std::string_view tag, std::string_view message) {
  return " [" + std::string(level) + "] [kq_log_file_test.cpp:" + "#" + "] TestBody :[" + std::string(tag) + "] " +
         std::string(message);
}

// The line with its date checked and taken off, and its line number replaced by "#".
std::string checkedTail(const std::string& line) {
  static const std::regex shape(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{6}( \[.{5}\] \[[^:\]]+:)(\d+)(\] .*)$)");
  std::smatch m;
  if (!std::regex_match(line, m, shape)) return "bad shape: " + line;
  return m[1].str() + "#" + m[3].str();
}

class KQLogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    KQLog::setVlog(false);
  }
  void TearDown() override {
    KQLog::shutdown();
    KQLog::setVlog(false);
  }

  fs::path folder() const { return fs::path(dir_.path().toStdString()); }
  fs::path expectedFile() const { return folder() / ("KQLog-" + formatLogFileStamp(localDateTime(kStart)) + ".log"); }
  void start(int64_t maxFileSize = kKQLogMaxFileSize) {
    KQLog::init({.folder = folder(), .prefix = "KQLog-", .start = kStart, .maxFileSize = maxFileSize});
  }
  std::vector<std::string> decodedLines() const {
    std::vector<std::string> lines;
    for (const auto& line : splitLines(readFileText(KQLog::logFile()))) {
      const auto decoded = logDecode(line);
      lines.push_back(decoded ? *decoded : "undecodable: " + line);
    }
    return lines;
  }

  QTemporaryDir dir_;
};

TEST_F(KQLogFileTest, WritesOneDatedPrivateFileOfEncodedLines) {
  start();
  EXPECT_EQ(fs::path(KQLog::logFile()), expectedFile());
  EXPECT_TRUE(std::regex_match(fs::path(KQLog::logFile()).filename().string(),
                               std::regex(R"(KQLog-\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}\.log)")));
  EXPECT_EQ(fs::status(fs::path(KQLog::logFile())).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  KQLog::info("hello");
  const int infoLine = __LINE__ - 1;
  KQLog::warn("careful", "P2P");
  KQLog::file("kept");
  KQLog::file("sent now", "UPLOAD", true);
  KQLog::debug("hidden");
  KQLog::info("");
  KQLog::info(QString::fromUtf8("中文 message"));
  KQLog::error(std::string("boom"));
  KQLog::flush();

  const std::string raw = readFileText(KQLog::logFile());
  EXPECT_EQ(raw.find("hello"), std::string::npos);
  const auto lines = decodedLines();
  const std::vector<std::string> expected = {
      lineTail(" INFO", "APP", "hello"), lineTail(" WARN", "P2P", "careful"),      lineTail(" FILE", "APP", "kept"),
      lineTail(" INFO", "APP", ""),      lineTail(" INFO", "APP", "中文 message"), lineTail("ERROR", "APP", "boom"),
  };
  ASSERT_EQ(lines.size(), expected.size()) << raw;
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(checkedTail(lines[i]), expected[i]);
  EXPECT_NE(lines[0].find("kq_log_file_test.cpp:" + std::to_string(infoLine) + "]"), std::string::npos);

  // The size count is the encoded text without line ends.
  EXPECT_EQ(KQLog::logFileSize(), static_cast<int64_t>(raw.size() - lines.size()));
}

TEST_F(KQLogFileTest, ConsoleFollowsTheFlagAndDebugNeverReachesTheFile) {
  start();
  StdoutCapture console;
  KQLog::info("quiet");
  EXPECT_EQ(console.text(), "");

  KQLog::setVlog(true);
  KQLog::debug("loud", "UI");
  KQLog::file("upload only", "APP", true);
  const auto echoed = splitLines(console.text());
  ASSERT_EQ(echoed.size(), 2u);
  EXPECT_EQ(checkedTail(echoed[0]), lineTail("DEBUG", "UI", "loud"));
  EXPECT_EQ(checkedTail(echoed[1]), lineTail(" FILE", "APP", "upload only"));

  KQLog::flush();
  const auto filed = decodedLines();
  ASSERT_EQ(filed.size(), 1u);
  EXPECT_EQ(checkedTail(filed[0]), lineTail(" INFO", "APP", "quiet"));
}

TEST_F(KQLogFileTest, ErrorLineIsOnDiskWhenErrorReturns) {
  start();
  KQLog::info("before");
  KQLog::error("failed");
  // Read beside the open logger, without flushing or closing it.
  const auto lines = decodedLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(checkedTail(lines[1]), lineTail("ERROR", "APP", "failed"));
}

TEST_F(KQLogFileTest, FileStartsAgainEmptyOnlyAfterPassingTheLimit) {
  // Three-byte native lines encode to four characters each.
  start(8);
  const std::string lines[] = {"abc", "def", "ghi", "jkl"};
  KQLog::nativeLog(&lines[0]);
  KQLog::nativeLog(&lines[1]);
  EXPECT_EQ(KQLog::logFileSize(), 8);
  KQLog::flush();
  EXPECT_EQ(decodedLines(), (std::vector<std::string>{"abc", "def"}));

  KQLog::nativeLog(&lines[2]);
  EXPECT_EQ(KQLog::logFileSize(), 0);
  EXPECT_EQ(readFileText(KQLog::logFile()), "");
  KQLog::nativeLog(&lines[3]);
  KQLog::flush();
  EXPECT_EQ(decodedLines(), (std::vector<std::string>{"jkl"}));
  EXPECT_EQ(KQLog::logFileSize(), 4);
}

TEST_F(KQLogFileTest, NativeLinesAreFiledAsTheyComeWithoutCredentials) {
  start();
  StdoutCapture console;
  KQLog::setVlog(true);
  const std::string line = "12:00:00.000 [P2P] fetch https://user:pw@cloud.example/x";
  KQLog::nativeLog(nullptr);
  KQLog::nativeLog(&line);
  KQLog::flush();
  EXPECT_EQ(decodedLines(), (std::vector<std::string>{"12:00:00.000 [P2P] fetch https://***@cloud.example/x"}));
  EXPECT_EQ(console.text(), "");
}

TEST_F(KQLogFileTest, AppendsToAnExistingFileAndKeepsItAcrossInit) {
  { std::ofstream(expectedFile()) << "previous\n"; }
  start();
  EXPECT_EQ(KQLog::logFileSize(), 9);
  KQLog::init({.folder = folder() / "elsewhere", .prefix = "KQLogSub-", .start = kStart + 1h});
  EXPECT_EQ(fs::path(KQLog::logFile()), expectedFile());
  KQLog::info("next");
  KQLog::flush();
  const auto lines = splitLines(readFileText(expectedFile()));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "previous");
  EXPECT_EQ(checkedTail(logDecode(lines[1]).value_or("")), lineTail(" INFO", "APP", "next"));
}

TEST_F(KQLogFileTest, WithoutAFileLinesStillReachTheConsole) {
  KQLog::init({.folder = folder() / "missing", .start = kStart});
  StdoutCapture console;
  KQLog::setVlog(true);
  KQLog::error("no file");
  EXPECT_EQ(KQLog::logFileSize(), 0);
  EXPECT_FALSE(fs::exists(folder() / "missing"));
  EXPECT_EQ(checkedTail(splitLines(console.text()).at(0)), lineTail("ERROR", "APP", "no file"));
}

TEST_F(KQLogFileTest, PrefixCannotLeaveTheFolder) {
  EXPECT_TRUE(kqLogFilePath(folder(), "../KQLog-", kStart).empty());
  EXPECT_TRUE(kqLogFilePath(folder(), "KQLogLiveExtension-a/b-", kStart).empty());
  EXPECT_EQ(kqLogFilePath(folder(), "KQLogLiveExtension-7-", kStart).parent_path(), folder());
  KQLog::init({.folder = folder(), .prefix = "sub/KQLog-", .start = kStart});
  KQLog::error("nowhere");
  EXPECT_TRUE(KQLog::logFile().empty());
  EXPECT_TRUE(fs::is_empty(folder()));
}

TEST_F(KQLogFileTest, DecodeLogScriptPrintsTheWrittenLines) {
  start();
  KQLog::info("first");
  KQLog::warn(QString::fromUtf8("第二 line with = and / signs"), "PLAY");
  KQLog::error("");
  const auto written = decodedLines();
  ASSERT_EQ(written.size(), 3u);

  const QString script = QStringLiteral(CORVANE_SOURCE_DIR "/scripts/decode-log");
  const QString file = QString::fromStdString(KQLog::logFile());
  QProcess decoder;
  decoder.start(QStringLiteral("python3"), {script, file});
  ASSERT_TRUE(decoder.waitForFinished(30000));
  EXPECT_EQ(decoder.exitCode(), 0) << decoder.readAllStandardError().toStdString();
  EXPECT_EQ(splitLines(decoder.readAllStandardOutput().toStdString()), written);

  // A damaged line is reported with its number; the good lines still come out.
  { std::ofstream(KQLog::logFile(), std::ios::app) << "not*encoded\n"; }
  decoder.start(QStringLiteral("python3"), {script, file});
  ASSERT_TRUE(decoder.waitForFinished(30000));
  EXPECT_NE(decoder.exitCode(), 0);
  EXPECT_TRUE(decoder.readAllStandardError().contains("line 4"));
  EXPECT_EQ(splitLines(decoder.readAllStandardOutput().toStdString()), written);
}

}  // namespace
