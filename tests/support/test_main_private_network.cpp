// The main of test binaries whose cases start processes that listen on fixed ports (the
// client's lock port, the demo backend's): the process takes a network namespace of its
// own first, while it has one thread, then runs the cases as the core main does. Without
// one (no user namespaces) the cases run on the shared loopback, or skip where they need
// it (privateNetworkError()).
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "crash_report.h"
#include "private_network.h"
#include "process_temp_folder.h"

int main(int argc, char** argv) {
  testsupport::enterPrivateNetwork();
  testsupport::reportCrashes();
  testsupport::useProcessTempFolder();
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
