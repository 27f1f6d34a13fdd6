// The gui main inside a network namespace of the process's own (private_network.h), for
// binaries whose cases listen where only one may at a time on a machine (the page-share
// LAN host's announcement): two copies of the suite then never meet.
#include <QApplication>
#include <gtest/gtest.h>

#include "crash_report.h"
#include "private_network.h"
#include "process_temp_folder.h"

int main(int argc, char** argv) {
  testsupport::enterPrivateNetwork();
  testsupport::reportCrashes();
  testsupport::useProcessTempFolder();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
