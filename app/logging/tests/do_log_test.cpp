#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "logging/do_log.h"
#include "file_text.h"
#include "stdout_capture.h"

namespace {

namespace fs = std::filesystem;

TEST(DOLog, PlainLinesReachConsoleAndFileWhichRestartsPastTheLimit) {
  QTemporaryDir dir;
  const fs::path file = fs::path(dir.path().toStdString()) / "dos.log";
  StdoutCapture console;

  DOLog::fileByBehavior("before any file");
  DOLog::initBehaviorPrint(file, 10);
  DOLog::fileByBehavior("12345");
  DOLog::fileByBehavior("67890");
  EXPECT_EQ(DOLog::logFileSize(), 10);
  // A file that cannot be opened keeps the current one in use.
  DOLog::initBehaviorPrint(file.parent_path() / "missing" / "dos.log", 10);
  DOLog::fileByBehavior("x");
  EXPECT_EQ(DOLog::logFileSize(), 0);
  EXPECT_EQ(readFileText(file), "");
  DOLog::fileByBehavior("y");
  EXPECT_EQ(console.text(), "before any file\n12345\n67890\nx\ny\n");

  // Every init opens the file again and counts what is on disk.
  DOLog::initBehaviorPrint(file, 10);
  EXPECT_EQ(DOLog::logFileSize(), 2);
  DOLog::fileByBehavior("z");
  DOLog::initBehaviorPrint(file, 10);
  EXPECT_EQ(readFileText(file), "y\nz\n");
}

}  // namespace
