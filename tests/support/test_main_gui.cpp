#include <QApplication>
#include <gtest/gtest.h>

#include "crash_report.h"
#include "process_temp_folder.h"

int main(int argc, char** argv) {
  testsupport::reportCrashes();
  testsupport::useProcessTempFolder();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
