// The demo end-to-end binary's main: the process takes a network namespace of its own
// first, while it has one thread, then runs the cases as the suite's core main does.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "crash_report.h"
#include "private_network.h"
#include "process_temp_folder.h"

int main(int argc, char** argv) {
  demo_e2e::enterPrivateNetwork();
  testsupport::reportCrashes();
  testsupport::useProcessTempFolder();
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
