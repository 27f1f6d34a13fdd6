// The main of the demo's end-to-end and backend binaries: the process takes a network
// namespace of its own first, while it has one thread, then runs the cases as the suite's
// core main does. Without one (no user namespaces) the backend's cases run on the shared
// loopback; the end-to-end cases skip (demo_e2e_fixture.h).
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
