#include <QCoreApplication>
#include <gtest/gtest.h>

#include "crash_report.h"
#include "process_temp_folder.h"

int main(int argc, char** argv) {
  testsupport::reportCrashes();
  testsupport::useProcessTempFolder();
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
